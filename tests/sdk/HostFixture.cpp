/*
 * Implements the HostFixture helpers: SetUp makes a new host current and takes a new scene from
 * it, and every helper then works through that host, using the SDK wrappers to make items, run and
 * query commands and list children, or the scene directly to read raw channel values. TearDown
 * drops the scene before the host.
 */
#include "HostFixture.h"

void HostFixture::SetUp()
{
    host = std::make_unique<zolt::Host>();
    host->makeCurrent();
    scene = host->newScene();
}

void HostFixture::TearDown()
{
    // The scene is released before the host that made it.
    scene.reset();
    host.reset();
}

CZtUser_Item HostFixture::make(const std::string& typeName)
{
    CZtUser_Item item;
    CZtUser_Scene sc(scene.get());
    EXPECT_TRUE(sc.NewItem(typeName, item)) << typeName;
    return item;
}

ZtResult HostFixture::run(const std::string& text)
{
    CZtUser_CommandService svc;
    return svc.ExecuteArgString(0xFFFFFFFFu, 0, text.c_str());
}

ZtResult HostFixture::runWhole(const std::string& text)
{
    return host->commandService().execute(text);
}

std::vector<std::string> HostFixture::query(const std::string& text, ZtResult* rc)
{
    CZtUser_CommandService svc;
    CZtUser_Command cmd;
    std::vector<std::string> out;
    // The text is parsed into a command first; when that fails its code is reported and the list
    // stays empty.
    ZtResult r = svc.NewCommand(cmd, text.c_str());
    if (ZtSucceeded(r)) {
        CZtUser_ValueArray values;
        // Queries the argument that the parsed command reports as the queried one (the argument
        // written "?").
        r = svc.QueryIndex(cmd, static_cast<unsigned>(cmd.raw()->queriedArgument()), values);
        for (unsigned i = 0; i < values.Count(); ++i) {
            std::string s;
            values.String(i, s);
            out.push_back(s);
        }
    }
    // rc is optional; it gets the parse failure or the query's own result.
    if (rc)
        *rc = r;
    return out;
}

zolt::Value HostFixture::value(const CZtUser_Item& item, const std::string& channel, zolt::ChannelLayer layer, double time)
{
    zolt::Value v;
    // An unknown channel fails the expectation and leaves the value default-constructed.
    int index = item.ChannelIndex(channel);
    EXPECT_GE(index, 0) << channel;
    if (index >= 0)
        scene->readChannel(*item.raw(), index, layer, time, v);
    return v;
}

std::vector<std::string> HostFixture::childTypes(const CZtUser_Item& parent)
{
    std::vector<std::string> out;
    CZtUser_SceneService types;
    for (unsigned i = 0; i < parent.SubCount(); ++i) {
        CZtUser_Item child;
        std::string name;
        // Children whose item or type name cannot be read are skipped, so the list can be shorter
        // than SubCount.
        if (parent.GetSubItem(i, child) && types.ItemTypeName(child.Type(), name))
            out.push_back(name);
    }
    return out;
}
