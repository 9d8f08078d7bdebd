#pragma once

#include "InputSlot.h"
#include "PatternEvaluator.h"
#include "pvx/format/EngineBinary.h"

#include <cstdint>
#include <map>
#include <vector>

namespace pvx::render {

// Access to the pixels of image inputs, one image at a time.
class ImageLocker
{
public:
    virtual ~ImageLocker() = default;
    // The record to read for the input (null: no image); unlock follows on the same thread.
    virtual const ParvexTextureInput_* lock(uint32_t inputIndex, const ParvexTextureInput_* pushed) = 0;
    virtual void unlock(uint32_t inputIndex, const ParvexTextureInput_* record) = 0;
};

struct OutputSize
{
    uint32_t width;
    uint32_t height;
};

// Computes the pixels of one output of an engine binary from input values.
class OutputComputation
{
public:
    OutputComputation(const format::EngineBinary& binary, const format::BinaryOutput& output,
                      const std::vector<InputSlot>& values);

    // 2^n per axis from the output's "$outputsize" input, n clamped to 0..12; 256 without one.
    OutputSize size() const;
    // Fills width x height tightly packed pixels in the output's format. Each image input the
    // output reads is locked, copied and unlocked before the next one is locked.
    void run(ImageLocker& images, uint8_t* pixels);

private:
    PreparedRecipe prepare(const format::Recipe& recipe) const;
    void collectImages(const format::Recipe& recipe, std::vector<uint32_t>& inputs) const;

    const format::EngineBinary& mBinary;
    const format::BinaryOutput& mOutput;
    const std::vector<InputSlot>& mValues;
    OutputSize mSize;
    std::map<uint32_t, ImageBuffer> mImages; // by input index
};

} // namespace pvx::render
