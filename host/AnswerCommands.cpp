// host.answer: answers for the dialogs and messages to come.

#include "HostCall.h"

#include "zolt/core/Host.h"

namespace zolt::headless {

// host.answer files PATH... | folder PATH | cancel | choice N: queues the answer of the
// next dialog or message, in the order they are shown. With no answer queued, file and
// folder dialogs are cancelled and messages answer 0.
ZtResult Answer(HostCall& call)
{
    const std::vector<std::string>& a = call.args.positional();
    const std::string kind = a.empty() ? "" : a[0];
    int number = 0;
    if (kind == "files" && a.size() >= 2)
        call.host.dialogs().queueAnswer(DialogAnswer::files({a.begin() + 1, a.end()}));
    else if (kind == "folder" && a.size() == 2)
        call.host.dialogs().queueAnswer(DialogAnswer::folder(a[1]));
    else if (kind == "cancel" && a.size() == 1)
        call.host.dialogs().queueAnswer(DialogAnswer::cancel());
    else if (kind == "choice" && a.size() == 2 && Arguments::toInt(a[1], number))
        call.host.dialogs().queueAnswer(DialogAnswer::choice(number));
    else
        return call.fail(ZTRC_INVALIDARG, "usage: host.answer files PATH... | folder PATH | cancel | choice N");
    return ZT_OK;
}

} // namespace zolt::headless
