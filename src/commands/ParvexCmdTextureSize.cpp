/*
 * Registers "parvex.texturesize", which requires an item with a non-empty registry key. Execution
 * also requires that the registry holds a material for that key. It then range-checks the popup
 * position against sizeCount, turns it into a base-2 logarithm, writes both size channels, and
 * writes a random refresh value. The query reverses this through positionOfSize. sizeCount,
 * outOfRangeReason, positionOfSize and the popup each ask the registry for isGPU when they run, so
 * they agree only while the engine stays the same.
 */
#include "ParvexCmdTextureSize.h"

#include "CommandPattern.h"
#include "ItemChoiceMenus.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ParvexRegistry.h"

namespace {

// The logarithm of the smallest size, 32 pixels.
const int kSmallestLog = 5;

} // namespace

ParvexCmdTextureSize::ParvexCmdTextureSize()
{
    dyna_Add("Parvex", "&item");
    dyna_Add("Value", "integer");
    basic_SetFlags(1, ParvexArgFlagsQuery);
}

void ParvexCmdTextureSize::init_Type()
{
    registerParvexCommand<ParvexCmdTextureSize>("parvex.texturesize");
}

int ParvexCmdTextureSize::sizeCount()
{
    // The sizes run from 2^5 up: eight sizes reach 4096 with the GPU engine, and seven stop at
    // 2048 with the CPU engine.
    return ParvexRegistry::getInstance()->isGPU() ? 8 : 7;
}

std::string ParvexCmdTextureSize::outOfRangeReason(int position)
{
    const bool gpu = ParvexRegistry::getInstance()->isGPU();
    std::string reason = "no texture size " + std::to_string(position) + ": the " + (gpu ? "GPU" : "CPU")
        + " engine offers 0 to " + std::to_string(sizeCount() - 1) + " (32 x 32 to "
        + (gpu ? "4096 x 4096)" : "2048 x 2048)");
    // For example, on the CPU position 7 gives "no texture size 7: the CPU engine offers 0 to 6
    // (32 x 32 to 2048 x 2048); 4096 x 4096 needs the GPU engine".
    if (!gpu && position == sizeCount())
        reason += "; 4096 x 4096 needs the GPU engine";
    return reason;
}

bool ParvexCmdTextureSize::parseArgs()
{
    if (!parseParvexItem(*this, mItem))
        return false;
    mParvexName = readParvexName(mItem);
    // An empty name means the item has no registry key, which the callers treat as refused
    // arguments.
    return !mParvexName.empty();
}

void ParvexCmdTextureSize::cmd_Execute(unsigned flags)
{
    (void)flags;
    if (!parseArgs()) {
        refuseArguments(basic_Message());
        return;
    }
    // The size belongs to the registered material: an item whose archive is not
    // registered has no output to size.
    if (!ParvexRegistry::getInstance()->getParvexFromName(mParvexName)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }

    // A missing value reads as 0, which is 32 x 32.
    const int position = dyna_Int(1, 0);
    if (position < 0 || position >= sizeCount()) {
        refuseArguments(basic_Message());
        // The arguments are refused first, and the reason goes to the log, not to the message.
        ParvexLog().Error(outOfRangeReason(position), "ParvexCmdTextureSize::cmd_Execute");
        return;
    }
    // For example, position 3 gives logarithm 8, which is 256 pixels per side.
    const int logarithm = position + kSmallestLog;

    CZtUser_ChannelWrite write;
    if (!write.from(mItem, 0.0)) {
        basic_Message().SetCode(ZTRC_FAILED);
        return;
    }
    // Both sides get the same logarithm, because the popup offers square sizes only.
    write.Set(mItem, "outputsize.X", logarithm);
    write.Set(mItem, "outputsize.Y", logarithm);
    // A random value is written to "Vdl.Refresh", the channel the form bridge's notifier listens
    // to, so the host redraws after the size write.
    write.Set(mItem, "Vdl.Refresh", randInt());
}

std::optional<int> ParvexCmdTextureSize::positionOfSize(int logX, int logY)
{
    // For example, logX = logY = 10 gives position 5 (1024x1024). Logarithm 4 gives -1, which has
    // no position. On the CPU, logarithm 12 gives 7, which is not below 7.
    const int position = logX - kSmallestLog;
    if (logX != logY || position < 0 || position >= sizeCount())
        return std::nullopt;
    return position;
}

ZtResult ParvexCmdTextureSize::cmd_Query(unsigned index, zolt::ValueArray* vaQuery)
{
    (void)index;
    if (!parseArgs())
        return ParvexArgumentsRefused;

    // The size channels; items of the older release carry them as "OutputSize".
    const std::string prefix = mItem.ChannelIndex("outputsize.X") >= 0 ? "outputsize" : "OutputSize";
    const int channelX = mItem.ChannelIndex(prefix + ".X");
    const int channelY = mItem.ChannelIndex(prefix + ".Y");
    if (channelX < 0 || channelY < 0)
        return ZTRC_FAILED;

    int logX = 0;
    int logY = 0;
    CZtUser_ChannelRead read;
    // If the read cannot start, both logarithms stay 0, so the position is -5 and the query
    // answers no value.
    if (read.from(mItem, 0.0)) {
        read.Integer(mItem, static_cast<unsigned>(channelX), &logX);
        read.Integer(mItem, static_cast<unsigned>(channelY), &logY);
    }
    // A size the popup does not offer has no position: the query answers no value.
    if (const std::optional<int> position = positionOfSize(logX, logY))
        return answerQueryInt(vaQuery, *position);
    return ZT_OK;
}

unsigned ParvexCmdTextureSize::basic_CmdFlags()
{
    return ParvexCmdFlagsModelUI;
}

bool ParvexCmdTextureSize::basic_ButtonName(std::string& name)
{
    name = "Output Size";
    return true;
}

CZtImpl_UIValueHints* ParvexCmdTextureSize::atrui_UIValue(unsigned index)
{
    // Argument 0 gets the item menu, and every other index gets the size popup.
    if (index == 0)
        return new ParvexItemChoiceMenu();
    return new OutSizePopup();
}

void ParvexCmdTextureSize::OutSizePopup::UpdateLists()
{
    for (const char* size : {"32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024", "2048x2048"})
        mUserNames.push_back(size);
    // The GPU check runs on every list update, so the popup follows the engine in use.
    if (ParvexRegistry::getInstance()->isGPU())
        mUserNames.push_back("4096x4096");
}
