#include "ParvexCmdLoadPreset.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CommandPattern.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"
#include "zolt/ZoltDialog.h"
#include "zolt/ZoltSceneHelpers.h"
#include "zolt/ZoltTempFiles.h"

namespace {

const char* const kSource = "ParvexCmdLoadPreset::cmd_Execute";

enum PresetChoice : std::int64_t {
    LoadChoice = 0,
    SaveChoice = 1,
    FirstPresetChoice = 2,
};

// Flushes an open file or folder to the disk; false with errno set when that fails.
bool syncToDisk(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The folder part of a path ("." for a bare file name).
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::map<std::string, PresetSelection> ParvexCmdLoadPreset::mPresetRegistry;

ParvexCmdLoadPreset::ParvexCmdLoadPreset()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("preset", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdLoadPreset::init_Type()
{
    registerParvexCommand<ParvexCmdLoadPreset>("parvex.loadpreset");
}

bool ParvexCmdLoadPreset::parse()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = mItem.GetIdentity();
    if (mParvexName.empty())
        return false;
    CZtUser_ChannelRead read;
    if (read.from(mItem))
        read.GetString(mItem, "pvxName", mParvexName);
    mSelection = &mPresetRegistry[mParvexName];
    return true;
}

void ParvexCmdLoadPreset::fail(const std::string& reason)
{
    basic_Message().SetCode(ZTRC_FAILED);
    ParvexLog().Error(reason, kSource);
}

void ParvexCmdLoadPreset::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parse()) {
        refuseArguments(basic_Message());
        return;
    }

    const std::int64_t choice = dyna_Int(1, 0);
    if (choice != LoadChoice && choice != SaveChoice && !holdsPreset(choice - FirstPresetChoice)) {
        // A choice that names no preset is no choice: the last one stays.
        refuseArguments(basic_Message());
        ParvexLog().Error(noPresetReason(choice), kSource);
        return;
    }
    mSelection->mSelected = choice;
    if (choice == LoadChoice)
        load();
    else if (choice == SaveChoice)
        save();
    else
        applyPreset(choice - FirstPresetChoice);
}

bool ParvexCmdLoadPreset::holdsPreset(std::int64_t index) const
{
    return index >= 0 && index < static_cast<std::int64_t>(mSelection->mPresets.size());
}

std::string ParvexCmdLoadPreset::noPresetReason(std::int64_t choice) const
{
    const size_t count = mSelection->mPresets.size();
    if (count == 0)
        return "no preset " + std::to_string(choice)
            + ": no presets file was read for the item (choice 0 reads one)";
    return "no preset " + std::to_string(choice) + ": the presets file read last gives choices 2 to "
        + std::to_string(count + FirstPresetChoice - 1);
}

void ParvexCmdLoadPreset::load()
{
    const std::string path = ZoltDialog::fileOpenDialog("Load a parvex preset", "Parvex Preset", "pvxprs");
    if (path.empty())
        return;
    std::string reason;
    if (!loadPresets(path, mSelection->mPresets, reason)) {
        fail(reason);
        return;
    }
    applyPreset(0);
}

void ParvexCmdLoadPreset::save()
{
    Parvora::GraphInstance* graph = ParvexRegistry::getInstance()->getParvexFromName(mParvexName);
    if (!graph) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    Parvora::vector<Parvora::Preset> presets(1);
    presets[0].fill(*graph);
    if (presets[0].mInputValues.empty())
        return;

    std::ostringstream document;
    document << presets;
    std::string reason;
    if (!saveToFile(document.str(), reason))
        fail(reason);
}

void ParvexCmdLoadPreset::applyPreset(std::int64_t index)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    Parvora::GraphInstance* graph = registry->getParvexFromName(mParvexName);
    if (!graph || !holdsPreset(index))
        return;
    mSelection->mPresets[static_cast<size_t>(index)].apply(*graph, Parvora::Preset::KeepOthers);
    registry->syncTweaks(mParvexName);
    refreshParvexItem(mItem);
}

bool ParvexCmdLoadPreset::loadPresets(const std::string& path, Parvora::vector<Parvora::Preset>& presets,
    std::string& reason)
{
    std::vector<std::uint8_t> bytes = loadFile(path);
    if (bytes.empty()) {
        reason = "cannot read the presets file " + path;
        return false;
    }
    // The parser reads a zero-terminated text.
    bytes.push_back(0);
    Parvora::vector<Parvora::Preset> read;
    if (!Parvora::parsePresets(read, reinterpret_cast<const char*>(bytes.data()))) {
        reason = "no preset could be read from " + path;
        return false;
    }
    presets = std::move(read);
    return true;
}

bool ParvexCmdLoadPreset::saveToFile(const std::string& text, std::string& reason)
{
    const std::string path = ZoltDialog::saveFileDialog("Save a parvex preset", "Parvex Preset", "pvxprs");
    if (path.empty())
        return true;

    // A file replaced keeps its mode; a new one is an ordinary user file.
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // A name of its own beside the file, removed when the host is stopped half-way.
    std::string temporary;
    const int fd = CreateTempFileIn(folderOf(path), "pvxprs", temporary);
    FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file) {
        reason = "cannot write the presets file " + path + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
            DeleteTempFile(temporary.c_str());
        }
        return false;
    }
    // The new file is private until it has the mode; best effort, as some file systems
    // refuse a change of mode.
    ::fchmod(fd, mode);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The bytes reach the disk before the rename, so a power cut leaves the old or the new file whole.
    written = written && std::fflush(file) == 0 && syncToDisk(::fileno(file));
    int writeError = errno;
    // A failed close (the data not reaching the disk) reports its own reason.
    if (std::fclose(file) != 0 && written) {
        writeError = errno;
        written = false;
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = "cannot write the presets file " + path + ": " + std::strerror(written ? errno : writeError);
        DeleteTempFile(temporary.c_str());
        return false;
    }
    TempFileRenamed(temporary);
    // The rename itself reaches the disk with its folder.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        syncToDisk(folder);
        ::close(folder);
    }
    return true;
}

ZtResult ParvexCmdLoadPreset::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parse())
        return ParvexArgumentsRefused;
    return answerQueryInt(vaQuery, static_cast<int>(mSelection->mSelected));
}

unsigned ParvexCmdLoadPreset::basic_CmdFlags()
{
    return ParvexCmdFlagsModel;
}

bool ParvexCmdLoadPreset::basic_ButtonName(std::string& name)
{
    name = "Parvex Presets";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdLoadPreset::atrui_UIValue(unsigned index)
{
    if (index != 1 || !parse())
        return nullptr;
    return new PresetPopup(&mSelection->mPresets);
}

void ParvexCmdLoadPreset::PresetPopup::UpdateLists()
{
    mUserNames.push_back("Load presets...");
    mUserNames.push_back("Save presets...");
    for (const Parvora::Preset& preset : *mPresets)
        mUserNames.push_back(preset.mLabel.c_str());
}
