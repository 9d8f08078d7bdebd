// "parvex.loadpreset": presets saved as well-formed documents, loaded back and applied,
// lists kept per item, and files that cannot be read or written.

#include <tinyxml.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "KeptAccess.h"
#include "MaterialCommandFixture.h"
#include "ReachableFolder.h"
#include "RefusedTargets.h"

using Strings = std::vector<std::string>;

namespace {

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace

TEST_F(MaterialCommandFixture, PresetsAreSavedLoadedAndApplied)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    const std::string presets = "parvex.loadpreset " + id;
    const std::string octaves = "parvex.combobox " + id + " octave_mode Octaves ";
    EXPECT_EQ(popup(presets + " preset:?", 1), (Strings{"Load presets...", "Save presets..."}));
    EXPECT_EQ(queryInt(presets + " preset:?"), 0);

    ASSERT_EQ(run(octaves + "2"), ZT_OK); // "Six": 6 differs from the default 3
    const std::string path = folder + "/six octaves.pvxprs";
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
    EXPECT_EQ(run(presets + " 1"), ZT_OK);
    EXPECT_EQ(queryInt(presets + " preset:?"), 1);
    EXPECT_EQ(host->dialogs().shown().back().title, "Save a parvex preset");

    // A well-formed document of one preset holding the changed input.
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path.c_str())) << document.ErrorDesc();
    TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "pvxpresets");
    EXPECT_STREQ(root->Attribute("formatversion"), "1.1");
    TiXmlElement* preset = root->FirstChildElement("pvxpreset");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->NextSiblingElement("pvxpreset"), nullptr);
    bool found = false;
    for (TiXmlElement* input = preset->FirstChildElement("presetinput"); input;
         input = input->NextSiblingElement("presetinput")) {
        if (std::string(input->Attribute("identifier")) == "octave_mode") {
            found = true;
            EXPECT_STREQ(input->Attribute("value"), "6");
        }
    }
    EXPECT_TRUE(found);

    // Loading applies the first preset; the query answers 0 all the same.
    ASSERT_EQ(run(octaves + "0"), ZT_OK);
    ASSERT_EQ(intChannel(material, "octave_mode"), 1);
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
    EXPECT_EQ(run(presets + " 0"), ZT_OK);
    EXPECT_EQ(intChannel(material, "octave_mode"), 6);
    EXPECT_EQ(queryInt(presets + " preset:?"), 0);
    EXPECT_EQ(popup(presets + " preset:?", 1), (Strings{"Load presets...", "Save presets...", ""}));

    // Applying preset 0 by its entry.
    ASSERT_EQ(run(octaves + "1"), ZT_OK);
    EXPECT_EQ(run(presets + " 2"), ZT_OK);
    EXPECT_EQ(intChannel(material, "octave_mode"), 6);
    EXPECT_EQ(queryInt(presets + " preset:?"), 2);

    // Choices that name no preset (past the list, below 0) are refused with the reason,
    // change nothing, and the last choice stays.
    ASSERT_EQ(run(octaves + "1"), ZT_OK);
    for (int value : {3, 1000, -1, -5}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(run(presets + " " + std::to_string(value)), ZTRC_INVALIDARG);
        EXPECT_EQ(lastLogMessage(),
            "no preset " + std::to_string(value) + ": the presets file read last gives choices 2 to 2");
        EXPECT_EQ(intChannel(material, "octave_mode"), 3);
        EXPECT_EQ(queryInt(presets + " preset:?"), 2);
    }

    // Another item keeps a list of its own: before it reads a presets file, no choice of a
    // preset is taken.
    CZtUser_Item other = loaded("showcase.pvxar");
    const std::string otherPresets = "parvex.loadpreset " + other.GetIdentity();
    EXPECT_EQ(popup(otherPresets + " preset:?", 1), (Strings{"Load presets...", "Save presets..."}));
    EXPECT_EQ(queryInt(otherPresets + " preset:?"), 0);
    ASSERT_EQ(run("parvex.combobox " + other.GetIdentity() + " octave_mode Octaves 1"), ZT_OK);
    for (int value : {2, 3}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(run(otherPresets + " " + std::to_string(value)), ZTRC_INVALIDARG);
        EXPECT_EQ(lastLogMessage(), "no preset " + std::to_string(value)
                                        + ": no presets file was read for the item (choice 0 reads one)");
        EXPECT_EQ(intChannel(other, "octave_mode"), 3);
        EXPECT_EQ(queryInt(otherPresets + " preset:?"), 0);
    }
}

TEST_F(MaterialCommandFixture, PresetFilesThatCannotBeReadOrWrittenAreReported)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string id = material.GetIdentity();
    const std::string presets = "parvex.loadpreset " + id;

    // A list to keep.
    const std::string good = folder + "/good.pvxprs";
    writeText(good,
        "<pvxpresets formatversion=\"1.1\"><pvxpreset label=\"Many cells\" pkgurl=\"x\">"
        "<presetinput identifier=\"cells\" uid=\"105\" type=\"4\" value=\"40\"/></pvxpreset></pvxpresets>");
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({good}));
    ASSERT_EQ(run(presets + " 0"), ZT_OK);
    ASSERT_EQ(intChannel(material, "cells"), 40);
    const Strings list{"Load presets...", "Save presets...", "Many cells"};
    ASSERT_EQ(popup(presets + " preset:?", 1), list);

    // Missing, unreadable, empty, malformed or preset-less files fail, each with its
    // reason, and keep the list.
    const std::string missing = folder + "/missing.pvxprs";
    const std::string locked = folder + "/locked.pvxprs";
    const std::string broken = folder + "/broken.pvxprs";
    const std::string empty = folder + "/empty.pvxprs";
    const std::string none = folder + "/none.pvxprs";
    writeText(locked, "<pvxpresets formatversion=\"1.1\"/>");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    writeText(broken, "<pvxpresets formatversion=\"1.1\"><pvxpreset label=\"cut");
    writeText(empty, "");
    writeText(none, "<pvxpresets formatversion=\"1.1\"/>");
    const std::string socket = folder + "/socket.pvxprs";
    ASSERT_TRUE(makeSocketFile(folder, "socket.pvxprs"));
    const std::string unreadable = "cannot read the presets file ";
    const struct {
        std::string path;
        std::string logged;
    } refused[] = {
        {missing, unreadable + missing + ": " + std::strerror(ENOENT)},
        {locked, unreadable + locked + ": " + std::strerror(EACCES)},
        {empty, unreadable + empty + ": the file is empty"},
        {folder, unreadable + folder + ": " + std::strerror(EISDIR)},
        {"/dev/null", unreadable + "/dev/null: it is not a regular file"},
        {socket, unreadable + socket + ": it is not a regular file"},
        {broken, "no preset could be read from " + broken},
        {none, "no preset could be read from " + none},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        // The superuser reads a file whatever its mode.
        if (r.path == locked && ::geteuid() == 0)
            continue;
        host->dialogs().queueAnswer(zolt::DialogAnswer::files({r.path}));
        EXPECT_EQ(run(presets + " 0"), ZTRC_FAILED);
        EXPECT_EQ(lastCommandMessage(), 0u);
        EXPECT_EQ(lastLogMessage(), r.logged);
        EXPECT_EQ(popup(presets + " preset:?", 1), list);
    }

    // A cancelled choice changes nothing and is no failure.
    host->dialogs().queueAnswer(zolt::DialogAnswer::cancel());
    EXPECT_EQ(run(presets + " 0"), ZT_OK);
    EXPECT_EQ(popup(presets + " preset:?", 1), list);

    // Paths that cannot be written: the failure is reported and nothing is left behind.
    const std::string directory = folder + "/taken.pvxprs";
    std::filesystem::create_directory(directory);
    for (const std::string& path : {folder + "/no/such/folder.pvxprs", directory}) {
        SCOPED_TRACE(path);
        host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
        EXPECT_EQ(run(presets + " 1"), ZTRC_FAILED);
    }
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 5u) << "only the five files the test wrote";
}

// A presets file saved over an existing one keeps its mode, a private one included; a new
// one is an ordinary file, 0666 less the umask, as the host's own saves make them.
TEST_F(MaterialCommandFixture, SavedPresetsKeepTheModeOfTheFileTheyReplace)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string presets = "parvex.loadpreset " + material.GetIdentity();
    ASSERT_EQ(run("parvex.combobox " + material.GetIdentity() + " octave_mode Octaves 2"), ZT_OK);
    const struct {
        const char* name;
        int oldMode;  // -1: no file yet
        mode_t umask;
        unsigned saved;
    } cases[] = {
        {"new.pvxprs", -1, 022, 0644},
        {"new-private.pvxprs", -1, 077, 0600},
        {"new-group.pvxprs", -1, 027, 0640},
        {"private.pvxprs", 0600, 022, 0600},
        {"group.pvxprs", 0640, 022, 0640},
        {"others-read.pvxprs", 0604, 022, 0604},
        {"shared.pvxprs", 0664, 077, 0664},
    };
    const mode_t oldUmask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        if (c.oldMode >= 0) {
            writeText(path, "old");
            std::filesystem::permissions(path, std::filesystem::perms(c.oldMode));
        }
        ::umask(c.umask);
        host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
        const ZtResult result = run(presets + " 1");
        ::umask(022);
        ASSERT_EQ(result, ZT_OK);
        const auto mode = static_cast<unsigned>(std::filesystem::status(path).permissions() & std::filesystem::perms::all);
        EXPECT_EQ(mode, c.saved) << std::oct << "saved at 0" << mode << ", expected 0" << c.saved;
        TiXmlDocument document;
        EXPECT_TRUE(document.LoadFile(path.c_str())) << document.ErrorDesc();
    }
    ::umask(oldUmask);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file();
    EXPECT_EQ(files, std::size(cases)) << "no temporary file is left";
}

// "Save presets..." over a symbolic link (to a file or to nothing), a fifo, a socket, a
// folder or a read-only file fails with the reason in the log and leaves the target as it
// was: the file a link names keeps what it holds, the read-only file its bytes and mode, and
// nothing is made beside it.
TEST_F(MaterialCommandFixture, PresetsSavedOverWhatTheyMayNotReplaceAreRefused)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string presets = "parvex.loadpreset " + material.GetIdentity();
    std::vector<RefusedTarget> targets;
    ASSERT_NO_FATAL_FAILURE(makeRefusedTargets(folder, "presets", ".pvxprs", targets));
    auto files = [&] { return namesInFolder(folder); };
    const Strings filesBefore = files();
    for (const RefusedTarget& target : targets) {
        SCOPED_TRACE(target.label);
        host->dialogs().queueAnswer(zolt::DialogAnswer::files({target.path}));
        EXPECT_EQ(run(presets + " 1"), ZTRC_FAILED);
        EXPECT_EQ(lastLogMessage(), "cannot write the presets file " + target.path + ": " + target.reason);
        expectRefusedTargetKept(target);
        EXPECT_EQ(files(), filesBefore) << "nothing made beside";
    }
}

// Presets saved over a file keep who may read and write it: its owner, group, mode and
// access list, whether the host runs as the superuser or as a user who is not. Where the new
// file could not keep them the save fails with the reason in the log and the file is left as
// it was, byte for byte.
TEST_F(MaterialCommandFixture, PresetsSavedOverAFileKeepWhoMayReadAndWriteIt)
{
    const ReachableFolder reachable(folder, keptAccessSavers());
    const std::string skip = prepareKeptAccessFolder(reachable);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string presets = "parvex.loadpreset " + material.GetIdentity();
    const std::string path = reachable.file("kept.pvxprs");
    for (const KeptAccessCase& c : keptAccessCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(path, c, "old presets"));
        const FileAccess before = fileAccessOf(path);
        const Strings names = namesInFolder(reachable.path());
        host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
        {
            const EffectiveIds saver(c.saver);
            ASSERT_TRUE(saver.taken()) << std::strerror(errno);
            EXPECT_EQ(run(presets + " 1"), c.reason.empty() ? ZT_OK : ZTRC_FAILED);
        }
        if (!c.reason.empty()) {
            EXPECT_EQ(lastLogMessage(), "cannot write the presets file " + path + ": " + c.reason);
        }
        expectKeptAccess(path, c, before);
        EXPECT_EQ(namesInFolder(reachable.path()), names) << "nothing left beside";
    }
}

// "Save presets..." of a material whose inputs all hold their defaults writes the file the
// user asked for: one preset of no values, which loads back and changes nothing.
TEST_F(MaterialCommandFixture, PresetsOfAMaterialAtItsDefaultsAreSavedAndLoadBack)
{
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string presets = "parvex.loadpreset " + material.GetIdentity();
    const int octaves = intChannel(material, "octave_mode");
    const std::string path = folder + "/defaults.pvxprs";
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
    const size_t shownBefore = host->dialogs().shown().size();
    EXPECT_EQ(run(presets + " 1"), ZT_OK);
    ASSERT_EQ(host->dialogs().shown().size(), shownBefore + 1);
    EXPECT_EQ(host->dialogs().shown().back().title, "Save a parvex preset");
    EXPECT_EQ(queryInt(presets + " preset:?"), 1);

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(path.c_str())) << document.ErrorDesc();
    TiXmlElement* preset = document.RootElement() ? document.RootElement()->FirstChildElement("pvxpreset") : nullptr;
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->NextSiblingElement("pvxpreset"), nullptr);
    EXPECT_EQ(preset->FirstChildElement("presetinput"), nullptr) << "no input differs from its default";

    // Loaded back after a change, it is listed and leaves the changed input alone.
    ASSERT_EQ(run("parvex.combobox " + material.GetIdentity() + " octave_mode Octaves 2"), ZT_OK);
    const int changed = intChannel(material, "octave_mode");
    ASSERT_NE(changed, octaves);
    host->dialogs().queueAnswer(zolt::DialogAnswer::files({path}));
    EXPECT_EQ(run(presets + " 0"), ZT_OK);
    EXPECT_EQ(popup(presets + " preset:?", 1), (Strings{"Load presets...", "Save presets...", ""}));
    EXPECT_EQ(intChannel(material, "octave_mode"), changed);
}

// A chosen path with a zero byte names no file: the system would take the path cut there,
// so that saving to {notes.txt\0.pvxprs} would replace notes.txt. It is refused with the
// reason in the log; nothing is written or read, and the item's presets stay.
TEST_F(MaterialCommandFixture, PresetPathsWithAZeroByteAreRefusedAndTouchNoFile)
{
    using namespace std::string_literals;
    CZtUser_Item material = loaded("showcase.pvxar");
    const std::string presets = "parvex.loadpreset " + material.GetIdentity();
    ASSERT_EQ(run("parvex.combobox " + material.GetIdentity() + " octave_mode Octaves 2"), ZT_OK);
    const std::string notes = folder + "/notes.txt";
    writeText(notes, "the user's notes");
    const std::string kept = folder + "/rp.pvxprs";
    writeText(kept,
        "<pvxpresets formatversion=\"1.1\"><pvxpreset label=\"Many cells\" pkgurl=\"x\">"
        "<presetinput identifier=\"cells\" uid=\"105\" type=\"4\" value=\"40\"/></pvxpreset></pvxpresets>");
    const int cells = intChannel(material, "cells");
    ASSERT_NE(cells, 40);
    auto files = [&] { return namesInFolder(folder); };
    const Strings filesBefore = files();

    const struct {
        std::string path;
        int choice;
        std::string logged;
    } cases[] = {
        {notes + "\0.pvxprs"s, 1, "cannot write the presets file " + notes + "\\0.pvxprs: the path holds a zero byte"},
        {folder + "/cut\0.pvxprs"s, 1, "cannot write the presets file " + folder + "/cut\\0.pvxprs: the path holds a zero byte"},
        {kept + "\0x"s, 0, "cannot read the presets file " + kept + "\\0x: the path holds a zero byte"},
        {kept + "\0"s, 0, "cannot read the presets file " + kept + "\\0: the path holds a zero byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        host->dialogs().queueAnswer(zolt::DialogAnswer::files({c.path}));
        EXPECT_EQ(run(presets + " " + std::to_string(c.choice)), ZTRC_INVALIDARG);
        EXPECT_EQ(lastLogMessage(), c.logged);
        EXPECT_EQ(files(), filesBefore) << "no file was written";
        std::ifstream in(notes);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's notes");
        EXPECT_EQ(intChannel(material, "cells"), cells) << "no preset was read";
        EXPECT_EQ(popup(presets + " preset:?", 1), (Strings{"Load presets...", "Save presets..."}));
    }
}
