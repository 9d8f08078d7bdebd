/*
 * Test helpers that drive the module through the headless host's command service. Items come from
 * `created()` and are filled by running "parvex.load" with the quoted archive path. Channels are
 * read and written through the user channel wrappers, and forms are read through a UIValueView
 * over the item. queryValues and runs both read the command service's history: queryValues takes
 * the one record its own run appends, and runs counts executed records of a name since the last
 * clearHistory.
 */
#include "MaterialFixture.h"

#include "zolt/core/ValueArray.h"
#include "zolt/server/UIValueView.h"

CZtUser_Item MaterialFixture::loaded(const std::string& path)
{
    CZtUser_Item item = created();
    // EXPECT rather than ASSERT: a failed load fails the test, but the unloaded item is still
    // returned and the test goes on.
    EXPECT_EQ(load(item, path), ZT_OK) << path;
    return item;
}

ZtResult MaterialFixture::load(const CZtUser_Item& item, const std::string& path)
{
    // Only the path is quoted, so spaces or braces in it survive command parsing.
    return run("parvex.load " + item.GetIdentity() + " " + zt::Quote(path));
}

std::string MaterialFixture::text(const CZtUser_Item& item, const std::string& channel)
{
    std::string value;
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(item));
    EXPECT_TRUE(read.GetString(item, channel, value)) << channel;
    return value;
}

double MaterialFixture::number(const CZtUser_Item& item, const std::string& channel)
{
    // Checking the index first reports a missing channel with its name, before FValue is asked for
    // it.
    EXPECT_GE(item.ChannelIndex(channel), 0) << channel;
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(item));
    return read.FValue(item, channel);
}

void MaterialFixture::set(const CZtUser_Item& item, const std::string& channel, double value)
{
    CZtUser_ChannelWrite write;
    // ASSERT inside a void helper returns only from this helper; the calling test keeps running
    // after a failure.
    ASSERT_TRUE(write.from(item));
    ASSERT_TRUE(write.Set(item, channel.c_str(), value)) << channel;
}

MaterialFixture::Strings MaterialFixture::form(const CZtUser_Item& item)
{
    zt::UIValueView view{zolt::Ref<zolt::RefObject>(item.raw())};
    EXPECT_TRUE(view.test());
    return view.formCommands();
}

MaterialFixture::Strings MaterialFixture::queryValues(const std::string& text, ZtResult* rc)
{
    // The history length before the run is the index of the record this run appends; if the run
    // appends none, the returned list stays empty.
    const size_t record = host->commandService().history().size();
    ZtResult result = run(text);
    if (rc)
        *rc = result;
    Strings out;
    const auto& history = host->commandService().history();
    if (record < history.size())
        for (const zolt::Value& value : history[record].values)
            out.push_back(value.text());
    return out;
}

int MaterialFixture::runs(const std::string& name)
{
    int n = 0;
    for (const zolt::CommandRecord& record : host->commandService().history()) {
        zt::ParsedCommand parsed;
        // Only Execute records are counted, and the text is parsed so that any arguments are
        // ignored and the bare name is compared.
        if (record.kind == zolt::CommandRecord::Kind::Execute && zt::ParseCommand(record.text, parsed)
            && parsed.name == name)
            ++n;
    }
    return n;
}
