#include "zolt/ZoltEngineSelection.h"

#include <dlfcn.h>

#include <string>

#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltSceneHelpers.h"
#include "zolt/sdk/CZtReadUserValue.h"
#include "zolt/sdk/CZtUser_FileService.h"
#include "zolt/sdk/CZtUser_Message.h"
#include "zolt/sdk/CZtUser_StdDialogService.h"

namespace {

const char* const kMessageTable = "parvex.item";
const unsigned kGpuQuestion = 1010;
const unsigned kSwitchFailed = 1005;
const ZtResult kGpuQuestionCode = 0x5000032;
const char* const kDialogTitle = "Parvex Error";
const char* const kDialogCookie = "eijipoXmsppa";
const char* const kKitAlias = "kit_ParvexPlugin:";
const char* const kGpuLibrary = "/extra64/libparvex_gpurend.dylib";
const char* const kSource = "initParvexEngine";

ZtResult openMessage(CZtUser_StdDialogService& dialogs, CZtUser_Message& message, unsigned id, ZtResult code)
{
    message.SetMsg(kMessageTable, id);
    message.SetCode(code);
    return dialogs.MessageOpen(message, kDialogTitle, "", kDialogCookie);
}

// Asks before the GPU engine is used and loads its library; null when the user declines
// or the library cannot be loaded (the choice is then set back to the CPU engine).
void* loadGpuEngine(CZtUser_StdDialogService& dialogs)
{
    if (!askForGpuEngine(dialogs)) {
        // The next run of the host starts with the CPU engine without asking.
        recordEngineChoice(0);
        ParvexLog().Error("Reverting to CPU", kSource);
        return nullptr;
    }

    std::string folder;
    CZtUser_FileService files;
    // An alias that does not resolve counts as a library that does not load: the path
    // would otherwise be taken from the root folder.
    const bool resolved = ZtSucceeded(files.ToLocalAlias(kKitAlias, folder)) && !folder.empty();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string path = (resolved ? folder : std::string()) + kGpuLibrary;
    void* library = resolved ? dlopen(path.c_str(), RTLD_LAZY) : nullptr;
    if (!library) {
        recordEngineChoice(0);
        ParvexLog().Error(formatter("Unable to find Parvex Engine\n @ %s\nReverting to CPU", path.c_str()), kSource);
    }
    return library;
}

} // namespace

void recordEngineChoice(int engine)
{
    runHostCommand(engine == 1 ? "user.value name:parvex.engine value:1" : "user.value name:parvex.engine value:0");
}

bool askForGpuEngine(CZtUser_StdDialogService& dialogs)
{
    CZtUser_Message question;
    dialogs.MessageAllocate(question);
    return openMessage(dialogs, question, kGpuQuestion, kGpuQuestionCode) == 0;
}

void initParvexEngine()
{
    CZtUser_StdDialogService dialogs;
    CZtUser_Message message;
    dialogs.MessageAllocate(message);
    void* library = nullptr;

    CZtReadUserValue value;
    const int choice = value.Query("parvex.engine") ? value.GetInt() : 0;
    if (choice == 1)
        library = loadGpuEngine(dialogs);

    if (!ParvexRegistry::getInstance()->switchEngineLibrary(library))
        openMessage(dialogs, message, kSwitchFailed, 0x80000000u);
}
