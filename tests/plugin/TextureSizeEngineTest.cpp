// The texture sizes offered by "parvex.texturesize" follow the engine in use: 4096
// pixels only with a GPU engine.

#include <dlfcn.h>

#include "HostFixture.h"
#include "ParvexRegistry.h"
#include "commands/ParvexCmdTextureSize.h"

namespace {

class TextureSizeEngineTest : public HostFixture, public testing::WithParamInterface<std::pair<const char*, bool>> {
};

TEST_P(TextureSizeEngineTest, PopupAndRangeFollowTheEngine)
{
    host->log().addSubsystem("vdl-pvx");
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    void* library = GetParam().first ? dlopen(GetParam().first, RTLD_LAZY) : nullptr;
    ASSERT_TRUE(!GetParam().first || library) << dlerror();
    ASSERT_TRUE(registry->switchEngineLibrary(library));

    const bool gpu = GetParam().second;
    ParvexCmdTextureSize::OutSizePopup popup;
    ASSERT_EQ(popup.uiv_PopCount(), gpu ? 8u : 7u);
    EXPECT_STREQ(popup.uiv_PopUserName(0), "32x32");
    EXPECT_STREQ(popup.uiv_PopUserName(6), "2048x2048");
    if (gpu) {
        EXPECT_STREQ(popup.uiv_PopUserName(7), "4096x4096");
    }
    EXPECT_EQ(ParvexCmdTextureSize::sizeCount(), gpu ? 8 : 7);
}

INSTANTIATE_TEST_SUITE_P(Engines, TextureSizeEngineTest,
    testing::Values(std::make_pair(static_cast<const char*>(nullptr), false),
        std::make_pair(PARVEX_GPU_ENGINE_PATH, true), std::make_pair(PARVEX_ENGINE_ID3_PATH, false)));

} // namespace
