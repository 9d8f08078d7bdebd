#pragma once
// The standard dialog service: messages opened at once as dialogs. The answer comes
// from the host's dialog queue (zolt::DialogService): a number (0 to go on, also when
// the queue is empty), or ZTRC_ABORT for a cancel.

#include "zolt/ZtResult.h"
#include "zolt/sdk/CZtUser_Message.h"

class CZtLoc_StdDialogService {
public:
    virtual ~CZtLoc_StdDialogService() = default;
    // Whether a host is there.
    bool test() const;
    // Shows a message with a title, a help address and a cookie; answers the user's
    // answer. Recorded by the dialog service.
    ZtResult MessageOpen(const CZtLoc_Message& message, const char* title, const char* help, const char* cookie);
};

class CZtUser_StdDialogService : public CZtLoc_StdDialogService {
public:
    // Makes a new, empty message.
    bool MessageAllocate(CZtUser_Message& message) const;
};
