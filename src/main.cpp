// The plug-in module's entry: the SDK's `_IZtModule_Create` runs `initialize` on its
// first call, which registers every server of the plug-in in a fixed order, and the
// module's unload, which releases what the plug-in holds for the process.

#include <cstdlib>
#include <ctime>

#include "ParvexData.h"
#include "ParvexImageFilter.h"
#include "ParvexItemPackage.h"
#include "ParvexMaterial.h"
#include "ParvexOutput.h"
#include "ParvexRegistry.h"
#include "commands/ParvexCmdAbout.h"
#include "commands/ParvexCmdActivateOutput.h"
#include "commands/ParvexCmdBakeToDisk.h"
#include "commands/ParvexCmdClipSelect.h"
#include "commands/ParvexCmdCreate.h"
#include "commands/ParvexCmdLoadPreset.h"
#include "commands/ParvexCmdLoadPvxar.h"
#include "commands/ParvexCmdReset.h"
#include "commands/ParvexCmdSelectGraph.h"
#include "commands/ParvexCmdSwitchEngine.h"
#include "commands/ParvexCmdSwitchShadingMode.h"
#include "commands/ParvexCmdTextureSize.h"
#include "commands/ParvexCmdUpgradePvx.h"
#include "commands/ParvexInput_ComboBox.h"
#include "commands/ParvexParamsAsFormControls.h"
#include "zolt/ZoltTempFiles.h"
#include "zolt/server/Registration.h"

namespace {

// The module's unload: the registry goes with its entries (and their temporary Targa
// files) and its renderer, whose render thread and engine workers are joined.
void unload()
{
    ParvexRegistry::destroyInstance();
    RemoveLeftTempFiles();
}

} // namespace

// Registers the servers; a registration the SDK refuses throws and ends the module's
// load. Seeds the random generator of the refresh values last.
void initialize()
{
    ParvexCmdAbout::init_Type();
    ParvexItemPackage::init_Type();
    ParvexMaterial::init_Type();
    ParvexImageFilter::init_Type();
    ParvexOutputItemPackage::init_Type();
    ParvexOutputItemInstance::init_Type();
    ParvexData::init_Type();

    ParvexParamsAsFormControls::init_Type();
    ParvexCmdCreate::init_Type();
    ParvexCmdLoadPvxar::init_Type();
    ParvexCmdReset::init_Type();
    ParvexCmdLoadPreset::init_Type();
    ParvexCmdSelectGraph::init_Type();
    ParvexCmdActivateOutput::init_Type();
    ParvexCmdTextureSize::init_Type();
    ParvexCmdClipSelect::init_Type();
    ParvexCmdBakeToDisk::init_Type();
    ParvexCmdUpgradePvx::init_Type();
    ParvexCmdSwitchEngine::init_Type();
    ParvexCmdSwitchShadingMode::init_Type();
    ParvexInput_ComboBox::init_Type();
    zt::AddUnloadHook(unload);
    // A host stopped by a signal ends the process without unloading the module.
    zt::AddInterruptHook(StopTempFiles);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
}
