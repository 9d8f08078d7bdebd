#pragma once

#include "InputSlot.h"
#include "PatternRows.h"
#include "PixelCodec.h"
#include "WorkerPool.h"
#include "pvx/format/EngineBinary.h"

#include <cstdint>
#include <map>
#include <memory>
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

// Computes the pixels of one output of an engine binary from input values, a row at a time:
// parameters are decoded and the pixel encoder chosen once, then bands of rows are shared out
// over the workers. Every row is computed on its own, so the bytes do not depend on how many
// workers there are.
class OutputComputation
{
public:
    OutputComputation(const format::EngineBinary& binary, const format::BinaryOutput& output,
                      const std::vector<InputSlot>& values);

    // 2^n per axis from the output's "$outputsize" input, n clamped to 0..12; 256 without one.
    OutputSize size() const;
    // Fills width x height tightly packed pixels in the output's format on up to `workers`
    // workers of the pool. The first image input the output reads stays locked during the pass
    // and is read in place; any other is locked, copied at its own size and unlocked before,
    // so that two images are never locked at once. Lock and unlock run on the calling thread.
    void run(ImageLocker& images, uint8_t* pixels, WorkerPool& pool, uint32_t workers);

private:
    PreparedRecipe prepare(const format::Recipe& recipe) const;
    void collectImages(const format::Recipe& recipe, std::vector<uint32_t>& inputs) const;
    void copyImage(ImageLocker& images, uint32_t input);
    void computeRows(uint8_t* pixels, WorkerPool& pool, uint32_t workers);

    const format::EngineBinary& mBinary;
    const format::BinaryOutput& mOutput;
    const std::vector<InputSlot>& mValues;
    OutputSize mSize;
    std::map<uint32_t, ImageSource> mImages;    // readable images by input index
    std::vector<std::vector<uint8_t>> mCopies; // pixels of the images that are not read in place
};

} // namespace pvx::render
