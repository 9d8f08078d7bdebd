// The material item as the host makes it: its fixed channels, static tags, the
// interfaces of its instance, and the form a material item serves.

#include "ParvexModuleFixture.h"
#include "zolt/server/Package.h"
#include "zolt/server/PackageInstance.h"
#include "zolt/server/UIValueHints.h"
#include "zolt/server/StreamIO.h"
#include "zolt/server/UIValueView.h"
#include "zolt/core/ByteBlock.h"

using Strings = std::vector<std::string>;

TEST_F(ParvexModuleFixture, NewMaterialItemHasTheFiveFixedInternalChannels)
{
    // Checks the five fixed channels: their type, value type, storage type and the internal flag.
    CZtUser_Item material = make("Parvex");
    struct Row {
        const char* name;
        zolt::ChannelType type;
        const char* valueType;
        const char* storage; // the storage type, recorded by the host and kept in scene files
    };
    const Row rows[] = {
        {"Vdl.InternalData", zolt::ChannelType::Object, "+Vdl.DataSrv", "+Vdl.DataSrv"},
        {"Vdl.Refresh", zolt::ChannelType::Integer, "integer", ""},
        {"pvxName", zolt::ChannelType::String, "string", ""},
        {"pvxPath", zolt::ChannelType::String, "string", ""},
        {"pvxShadingMode", zolt::ChannelType::Integer, "integer", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int index = material.ChannelIndex(row.name);
        ASSERT_GE(index, 0);
        // The raw channel is read for its definition, which the user wrappers do not expose.
        const zolt::Channel* channel = material.raw()->channel(index);
        EXPECT_EQ(channel->def().type, row.type);
        EXPECT_EQ(channel->def().valueType, row.valueType);
        EXPECT_EQ(channel->def().storage, row.storage);
        EXPECT_TRUE(channel->def().internal);
    }
    // The super type's channel, and none of the per-archive ones.
    EXPECT_GE(material.ChannelIndex("reflSpec"), 0);
    EXPECT_LT(material.ChannelIndex("Autoexport.Enabled"), 0);
    // Starting from "unread" proves that GetString overwrote the value with an empty key.
    std::string key = "unread";
    CZtUser_ChannelRead read;
    ASSERT_TRUE(read.from(material));
    EXPECT_TRUE(read.GetString(material, "pvxName", key));
    EXPECT_EQ(key, "");
}

TEST_F(ParvexModuleFixture, PackageServesItsTagsAndTellsTheInstanceInterfaces)
{
    zt::ServerFactory* package = module().server("Parvex");
    ASSERT_NE(package, nullptr);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Vector equality compares in order, so the tags must come in exactly this order.
    EXPECT_EQ(package->StaticTags(),
        (Pairs{{"super", "advancedMaterial"}, {"isMaskItem", "."}, {"server.username", "Parvex"},
            {"server.logsubsystem", "vdl-pvx"}, {"shaderContext", "render"}, {"pkg.graphs", "parvexgraph+t"},
            {"pkg.createCmd", "parvex.create"}}));
    // The ParvexMaterial server has only the three shared tags, with no super type or package
    // tags.
    EXPECT_EQ(module().server("ParvexMaterial")->StaticTags(),
        (Pairs{{"isMaskItem", "."}, {"server.username", "Parvex"}, {"server.logsubsystem", "vdl-pvx"}}));

    zolt::Ref<zt::ServerObject> object = package->NewObject();
    ASSERT_TRUE(object);
    auto* pkg = object->Query<IZtPackage>();
    ASSERT_NE(pkg, nullptr);
    // The instance answers the instance and value-hints interfaces; asking for the package
    // interface gives ZT_FALSE rather than a failure code.
    EXPECT_EQ(pkg->TestInterface(IZtPackageInstance::GUID), ZT_OK);
    EXPECT_EQ(pkg->TestInterface(IZtUIValueHints::GUID), ZT_OK);
    EXPECT_EQ(pkg->TestInterface(IZtPackage::GUID), ZT_FALSE);
}

TEST_F(ParvexModuleFixture, FormOfAnEmptyItemIsTheLoadAndShadingModeLines)
{
    CZtUser_Item material = make("Parvex");
    const std::string id = material.GetIdentity();
    zt::UIValueView form{zolt::Ref<zolt::RefObject>(material.raw())};
    ASSERT_TRUE(form.test());
    // With no material there are no controls: count 0, and tooltips at index 0 or 5 both answer
    // "**OOB**".
    EXPECT_EQ(form.flags(), 0x20u);
    EXPECT_EQ(form.count(), 0u);
    EXPECT_EQ(form.toolTip(0), "**OOB**");
    EXPECT_EQ(form.toolTip(5), "**OOB**");
    EXPECT_EQ(form.formCommands(), (Strings{"parvex.load {" + id + "} {}", "parvex.shadingmode {" + id + "} ?"}));
}

namespace {

IZtPackageInstance* instanceOf(const CZtUser_Item& item)
{
    // The raw item's instance, queried for the package-instance interface; null when the instance
    // lacks it.
    return zt::UnkQuery<IZtPackageInstance>(item.raw()->instance().get());
}

} // namespace

TEST_F(ParvexModuleFixture, AfterLoadRegistersTheStoredArchiveUnderTheStoredKey)
{
    CZtUser_Item material = make("Parvex");
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(material));
    // Sets the channels as a loaded scene would leave them. A refresh of -1 shows that AfterLoad
    // writes a new, non-negative value.
    ASSERT_TRUE(write.Set(material, "pvxPath", std::string(PARVEX_SAMPLES_DIR) + "/bricks.pvxar"));
    ASSERT_TRUE(write.Set(material, "pvxName", std::string("restored-key")));
    ASSERT_TRUE(write.Set(material, "Vdl.Refresh", -1));
    IZtPackageInstance* instance = instanceOf(material);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->AfterLoad(), ZT_OK);

    CZtUser_ChannelRead read;
    ASSERT_TRUE(read.from(material));
    EXPECT_GE(read.IValue(material, "Vdl.Refresh"), 0);
    // The key holds the bricks material now: another archive under it is refused.
    const std::string id = material.GetIdentity();
    // The stored key is now registered to bricks, so loading showcase under it fails and shows a
    // dialog.
    EXPECT_EQ(host->commandService().execute(
                  "parvex.load " + id + " " + zt::Quote(std::string(PARVEX_SAMPLES_DIR) + "/showcase.pvxar")),
        ZTRC_FAILED);
    EXPECT_EQ(host->dialogs().shown().back().id, 1001u);
}

TEST_F(ParvexModuleFixture, AfterLoadWithoutAnArchiveOrWithAMissingOne)
{
    CZtUser_Item empty = make("Parvex");
    ASSERT_NE(instanceOf(empty), nullptr);
    // AfterLoad on an item with no stored archive succeeds.
    EXPECT_EQ(instanceOf(empty)->AfterLoad(), ZT_OK);

    CZtUser_Item missing = make("Parvex");
    CZtUser_ChannelWrite write;
    ASSERT_TRUE(write.from(missing));
    ASSERT_TRUE(write.Set(missing, "pvxPath", std::string("/nonexistent/gone.pvxar")));
    ASSERT_TRUE(write.Set(missing, "pvxName", std::string("gone-key")));
    // A stored path that does not exist fails AfterLoad.
    EXPECT_EQ(instanceOf(missing)->AfterLoad(), ZTRC_FAILED);
}

TEST_F(ParvexModuleFixture, LegacyValueWritesBackTheBytesItRead)
{
    zt::ServerFactory* factory = module().server("Vdl.DataSrv");
    ASSERT_NE(factory, nullptr);
    // Empty, small, and longer than one read step.
    for (size_t size : {size_t{0}, size_t{7}, size_t{4096}, size_t{10000}}) {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
        zolt::Ref<zt::ServerObject> value = factory->NewObject();
        auto* io = value->Query<IZtStreamIO>();
        ASSERT_NE(io, nullptr);
        zolt::Ref<zolt::ByteBlock> in = zolt::makeRef<zolt::ByteBlock>(bytes);
        EXPECT_EQ(io->Read(in.get()), ZT_OK);
        zolt::Ref<zolt::ByteBlock> out = zolt::makeRef<zolt::ByteBlock>();
        EXPECT_EQ(io->Write(out.get()), ZT_OK);
        // Whatever Read took in, Write must give back byte for byte.
        EXPECT_EQ(out->bytes(), bytes);
    }
}
