/*
 * Gives the material command tests their shared helpers. Each test gets its own temporary folder
 * for scene files: SetUp makes it and TearDown removes it, so save and open only work between the
 * two. SetUp also registers the plug-in's log subsystem, so the reasons for refusals can be read
 * back. The other helpers run and query commands through the host's command service, read integer
 * and text channels, and find the latest shown message or logged reason. The integer readers
 * return -12345 when a read fails, alongside a failed expectation.
 */
#include "MaterialCommandFixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "zolt/core/SceneFile.h"
#include "zolt/server/UIValueView.h"

void MaterialCommandFixture::SetUp()
{
    ParvexModuleFixture::SetUp();
    // The plug-in's log, where commands give the reasons of their refusals.
    host->log().addSubsystem("vdl-pvx");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A name of its own: the same test may run at once in another build or checkout.
    std::string pattern = (std::filesystem::temp_directory_path() /
                           ("parvex-module-" + std::string(info->test_suite_name()) + "-" + info->name() + "-XXXXXX"))
                              .string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is passed as
    // writable data and only then copied into folder.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern << ": " << std::strerror(errno);
    folder = pattern;
}

void MaterialCommandFixture::TearDown()
{
    ParvexModuleFixture::TearDown();
    std::error_code ignored;
    // The error_code overload keeps a folder that is already gone or only partly removable from
    // throwing during teardown.
    std::filesystem::remove_all(folder, ignored);
}

CZtUser_Item MaterialCommandFixture::loaded(const char* archive)
{
    CZtUser_Item item = make("Parvex");
    EXPECT_EQ(run("parvex.load " + item.GetIdentity() + " " + zt::Quote(sample(archive))), ZT_OK);
    return item;
}

zolt::Value MaterialCommandFixture::query(const std::string& text, ZtResult* result)
{
    zolt::Ref<zolt::Command> cmd = command(text);
    zolt::Ref<zolt::ValueArray> values = zolt::makeRef<zolt::ValueArray>();
    ZtResult answer = ZTRC_FAILED;
    // Only a command that parsed and names a queried argument (index 0 or more) is sent. Otherwise
    // answer stays ZTRC_FAILED and values stays empty.
    if (cmd && cmd->queriedArgument() >= 0)
        answer = host->commandService().query(*cmd, static_cast<unsigned>(cmd->queriedArgument()), *values);
    if (result)
        *result = answer;
    return values->at(0);
}

int MaterialCommandFixture::queryInt(const std::string& text)
{
    ZtResult result = ZTRC_FAILED;
    zolt::Value value = query(text, &result);
    // The sentinel also makes a failed read show up in the caller's comparison, not only in the
    // expectations here.
    int number = -12345;
    EXPECT_EQ(result, ZT_OK) << text;
    EXPECT_TRUE(value.toInteger(number)) << text;
    return number;
}

int MaterialCommandFixture::intChannel(const CZtUser_Item& item, const std::string& name)
{
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(item));
    int value = -12345;
    const int index = item.ChannelIndex(name);
    EXPECT_GE(index, 0) << name;
    // With index -1, casting it to unsigned would ask for a huge channel index, so the read is
    // skipped and the sentinel is returned.
    if (index >= 0) {
        EXPECT_EQ(read.Integer(item, static_cast<unsigned>(index), &value), ZT_OK) << name;
    }
    return value;
}

std::string MaterialCommandFixture::textChannel(const CZtUser_Item& item, const std::string& name)
{
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(item));
    std::string value;
    EXPECT_TRUE(read.GetString(item, name, value)) << name;
    return value;
}

unsigned MaterialCommandFixture::lastCommandMessage() const
{
    const auto& shown = host->dialogs().shown();
    // Searching newest first returns the latest "command" record. If there is none, the result is
    // 0.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->kind == "command")
            return it->id;
    }
    return 0;
}

std::string MaterialCommandFixture::lastLogMessage() const
{
    const std::vector<zolt::LogEntry> entries = host->log().entries("vdl-pvx");
    if (entries.empty() || entries.back().subEntries.empty())
        return {};
    return entries.back().subEntries.front().text;
}

size_t MaterialCommandFixture::openedMessages(unsigned id) const
{
    size_t count = 0;
    for (const zolt::DialogRecord& record : host->dialogs().shown())
        count += record.kind == "message" && record.id == id;
    return count;
}

std::vector<std::string> MaterialCommandFixture::popup(const std::string& text, unsigned argument)
{
    zolt::Ref<zt::ServerCommand> cmd = command(text);
    if (!cmd)
        return {};
    zt::UIValueView view = cmd->popup(argument);
    // "(no popup)" lets a test tell a command without a popup apart from an unparsed command,
    // which returns an empty list.
    return view.test() ? view.userNames() : std::vector<std::string>{"(no popup)"};
}

std::string MaterialCommandFixture::save(const std::string& name)
{
    const std::string path = folder + "/" + name;
    std::string reason;
    EXPECT_TRUE(zolt::SceneFile::save(*host->currentScene(), path, reason)) << reason;
    return path;
}

void MaterialCommandFixture::open(const std::string& path)
{
    std::string reason;
    zolt::Ref<zolt::Scene> loadedScene = zolt::SceneFile::load(*host, path, reason);
    ASSERT_TRUE(loadedScene) << reason;
    scene = loadedScene;
    host->evaluator().settle();
}
