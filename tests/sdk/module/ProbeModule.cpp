// The probe module: evaluation facilities of the SDK used the way the plug-in uses
// them. The item type "ProbeThing" (super "advancedMaterial"; channels "probeCount",
// internal integer, and "probeLabel", string), the item modifier "test.ProbeModifier"
// and the command "test.invalidate" (ProbeModifier.h), the clip type "ProbeClip" with
// its instance and filter spawners (ProbeClip.h, ProbeFilter.h). Calls are recorded
// (ModuleEvents.h).

#include "ModuleEvents.h"
#include "ProbeClip.h"
#include "ProbeFilter.h"
#include "ProbeModifier.h"

namespace testmodule {

class ProbeThingPackage : public CZtImpl_Package {
public:
    static ZtTagInfoDesc descInfo[];

    ZtResult pkg_SetupChannels(zolt::ChannelAdder* addChan) override
    {
        CZtUser_AddChannel ac(addChan);
        ac.NewChannel("probeCount", "integer");
        ac.SetInternal();
        ac.NewChannel("probeLabel", "string");
        return ZT_OK;
    }
    ZtResult pkg_Attach(zolt::RefObject** ppvObj) override
    {
        *ppvObj = nullptr;
        return ZT_OK;
    }
};

ZtTagInfoDesc ProbeThingPackage::descInfo[] = {
    {"super", "advancedMaterial"},
    {nullptr, nullptr},
};

} // namespace testmodule

void initialize()
{
    using namespace testmodule;
    auto* thing = new CZtPolymorph<ProbeThingPackage>;
    thing->AddInterface(new CZtIfc_Package<ProbeThingPackage>);
    thing->AddInterface(new CZtIfc_StaticDesc<ProbeThingPackage>);
    zt::AddServer("ProbeThing", thing);
    ProbeModifier::init_Type();
    InvalidateCommand::init_Type();
    ProbeFilter::init_Type();
    ProbeClipPackage::init_Type();
    ProbeClipInstance::init_Type();
    Record("probe initialized");
}
