#include "MaterialFixture.h"

#include "zolt/core/ValueArray.h"
#include "zolt/server/UIValueView.h"

std::string MaterialFixture::sample(const std::string& name)
{
    return std::string(PARVEX_SAMPLES_DIR) + "/" + name;
}

std::string MaterialFixture::fixture(const std::string& name)
{
    return std::string(PARVEX_TEST_DATA_DIR) + "/" + name;
}

CZtUser_Item MaterialFixture::created()
{
    CZtUser_Scene sc(scene.get());
    CZtUser_Item shader;
    EXPECT_TRUE(sc.GetItem(CZtUser_SceneService().ItemType("defaultShader"), 0, shader));
    select({shader});
    const unsigned before = count("Parvex");
    EXPECT_EQ(run("parvex.create"), ZT_OK);
    CZtUser_Item item;
    EXPECT_TRUE(sc.GetItem(CZtUser_SceneService().ItemType("Parvex"), before, item));
    return item;
}

CZtUser_Item MaterialFixture::loaded(const std::string& path)
{
    CZtUser_Item item = created();
    EXPECT_EQ(load(item, path), ZT_OK) << path;
    return item;
}

ZtResult MaterialFixture::run(const std::string& text)
{
    return host->commandService().execute(text);
}

ZtResult MaterialFixture::load(const CZtUser_Item& item, const std::string& path)
{
    return run("parvex.load " + item.GetIdentity() + " " + zt::Quote(path));
}

void MaterialFixture::select(const std::vector<CZtUser_Item>& items)
{
    CZtUser_SelectionService selection;
    CZtUser_ItemPacketTranslation packets;
    ASSERT_TRUE(packets.autoInit());
    const unsigned type = selection.LookupType("item");
    selection.Clear(type);
    for (const CZtUser_Item& item : items)
        selection.Select(type, packets.Packet(item));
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
    EXPECT_GE(item.ChannelIndex(channel), 0) << channel;
    CZtUser_ChannelRead read;
    EXPECT_TRUE(read.from(item));
    return read.FValue(item, channel);
}

void MaterialFixture::set(const CZtUser_Item& item, const std::string& channel, double value)
{
    CZtUser_ChannelWrite write;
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
        if (record.kind == zolt::CommandRecord::Kind::Execute && zt::ParseCommand(record.text, parsed)
            && parsed.name == name)
            ++n;
    }
    return n;
}

unsigned MaterialFixture::count(const char* typeName)
{
    return CZtUser_Scene(scene.get()).ItemCount(CZtUser_SceneService().ItemType(typeName));
}
