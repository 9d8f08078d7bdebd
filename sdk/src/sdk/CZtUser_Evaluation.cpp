#include "zolt/sdk/CZtUser_Evaluation.h"

// Wraps an evaluation object and registers channels and time slots on it, returning the index each
// one gets. The CZtLoc_ methods report failure as a code. The CZtUser_ versions throw the failing
// ZtResult itself, so callers must catch that type.
bool CZtLoc_Evaluation::set(zolt::Evaluation* evaluation)
{
    evaluation_ = zolt::Ref<zolt::Evaluation>(evaluation);
    return evaluation != nullptr;
}

ZtResult CZtLoc_Evaluation::AddChannelName(const CZtLoc_Item& item, const char* name, unsigned mode, unsigned* index)
{
    if (!evaluation_ || !item.test() || !name || !index)
        return ZTRC_INVALIDARG;
    int at = -1;
    ZtResult rc = evaluation_->addChannel(*item.raw(), name, mode, at);
    // The output index is written only on success; on failure it keeps the caller's value.
    if (ZtSucceeded(rc))
        *index = static_cast<unsigned>(at);
    return rc;
}

ZtResult CZtLoc_Evaluation::AddTimeIndex(unsigned* index)
{
    if (!evaluation_ || !index)
        return ZTRC_INVALIDARG;
    *index = static_cast<unsigned>(evaluation_->addTime());
    return ZT_OK;
}

unsigned CZtUser_Evaluation::AddChan(const CZtLoc_Item& item, const char* name, unsigned mode)
{
    unsigned index = 0;
    ZtResult rc = AddChannelName(item, name, mode, &index);
    // The raw result code is thrown, not an exception class, so a handler must catch ZtResult.
    if (ZtFailed(rc))
        throw rc;
    return index;
}

unsigned CZtUser_Evaluation::AddTime()
{
    unsigned index = 0;
    ZtResult rc = AddTimeIndex(&index);
    if (ZtFailed(rc))
        throw rc;
    return index;
}
