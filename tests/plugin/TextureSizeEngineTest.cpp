// The texture sizes offered by "parvex.texturesize" follow the engine in use: 4096
// pixels only with a GPU engine. The query's position of a size follows the same list.

#include <dlfcn.h>

#include <optional>

#include "HostFixture.h"
#include "ParvexRegistry.h"
#include "commands/ParvexCmdTextureSize.h"

namespace {

class TextureSizeEngineTest : public HostFixture, public testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    // Makes the engine of the parameter the one in use; its GPU flag.
    bool useEngine()
    {
        void* library = GetParam().first ? dlopen(GetParam().first, RTLD_LAZY) : nullptr;
        EXPECT_TRUE(!GetParam().first || library) << dlerror();
        EXPECT_TRUE(ParvexRegistry::getInstance()->switchEngineLibrary(library));
        return GetParam().second;
    }
};

TEST_P(TextureSizeEngineTest, PopupAndRangeFollowTheEngine)
{
    host->log().addSubsystem("vdl-pvx");
    const bool gpu = useEngine();
    ASSERT_FALSE(HasFailure());
    ParvexCmdTextureSize::OutSizePopup popup;
    ASSERT_EQ(popup.uiv_PopCount(), gpu ? 8u : 7u);
    EXPECT_STREQ(popup.uiv_PopUserName(0), "32x32");
    EXPECT_STREQ(popup.uiv_PopUserName(6), "2048x2048");
    if (gpu) {
        EXPECT_STREQ(popup.uiv_PopUserName(7), "4096x4096");
    }
    EXPECT_EQ(ParvexCmdTextureSize::sizeCount(), gpu ? 8 : 7);
}

// The sizes written straight into the channels that the popup does not offer have no
// position, whatever the engine: below 32 pixels, above the largest size of the engine
// in use, or with sides that differ.
TEST_P(TextureSizeEngineTest, OnlySizesOfThePopupHaveAPosition)
{
    host->log().addSubsystem("vdl-pvx");
    const bool gpu = useEngine();
    ASSERT_FALSE(HasFailure());
    const std::optional<int> none;
    struct Row {
        int logX, logY;
        std::optional<int> cpu, gpu;
    };
    const Row rows[] = {
        {0, 0, none, none},
        {4, 4, none, none},
        {5, 5, 0, 0},
        {8, 8, 3, 3},
        {11, 11, 6, 6},
        {12, 12, none, 7},
        {13, 13, none, none},
        {-7, -7, none, none},
        {9, 4, none, none},
        {8, 9, none, none},
        {12, 11, none, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.logX) + " x " + std::to_string(row.logY));
        EXPECT_EQ(ParvexCmdTextureSize::positionOfSize(row.logX, row.logY), gpu ? row.gpu : row.cpu);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TextureSizeEngineTest,
    testing::Values(std::make_pair(static_cast<const char*>(nullptr), false),
        std::make_pair(PARVEX_GPU_ENGINE_PATH, true), std::make_pair(PARVEX_ENGINE_ID3_PATH, false)));

} // namespace
