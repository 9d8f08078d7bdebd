// The module entry, compiled into every module (object library zoltsdk_module). The
// module defines `void initialize()`; the first call of the entry runs it with the
// module's own server table as the target of registrations.

#include "zolt/server/Module.h"

// Defined by the module: registers its servers.
void initialize();

namespace {

struct EntryState {
    bool ran = false;
    ZtResult result = ZT_OK;
    zolt::Ref<zt::Module> module;
};

EntryState& state()
{
    static EntryState* s = new EntryState(); // lives as long as the loaded library
    return *s;
}

} // namespace

extern "C" __attribute__((visibility("default"))) ZtResult _IZtModule_Create(unsigned sdkVersion, zt::Module** module)
{
    if (!module)
        return ZTRC_INVALIDARG;
    *module = nullptr;
    if (sdkVersion != zt::ZT_SDK_VERSION)
        return ZTRC_FAILED;
    EntryState& s = state();
    if (!s.ran) {
        s.ran = true;
        try {
            zolt::Ref<zt::Module> made = zolt::makeRef<zt::Module>();
            {
                zt::ModuleScope scope(*made);
                initialize();
            }
            zt::Details::PublishModule(*made);
            s.module = made;
        } catch (unsigned code) {
            // A thrown code is a failure even when its value says otherwise.
            s.result = ZtFailed(code) ? code : ZTRC_FAILED;
        } catch (...) {
            s.result = ZTRC_FAILED;
        }
    }
    if (!s.module)
        return ZtFailed(s.result) ? s.result : ZTRC_FAILED;
    s.module->addRef(); // the host's reference
    *module = s.module.get();
    return ZT_OK;
}
