/*
 * Turns one output of an engine binary into packed pixels. The constructor fixes the size from the
 * size input. run then locks image inputs through the ImageLocker, copying all but the first so
 * that only one stays locked. computeRows prepares each distinct recipe once as a row pattern and
 * fills rows either as one repeated row or in bands over the worker pool. Each row is mixed from
 * the recipes' rows with level remapping and encoded in the output format.
 */
#include "OutputComputation.h"

#include "pvx/format/PixelFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pvx::render {

namespace {

// Below this many pixels an output is computed by the calling thread alone.
constexpr uint64_t kParallelMinPixels = 32768;
// Bands of rows per worker: enough to even out patterns of uneven cost.
constexpr uint32_t kBandsPerWorker = 8;

// The raw word is read as signed so a huge value clamps to 0; e.g. 10 gives 1024, 20 gives 4096
// and 0xFFFFFFFF gives 1.
uint32_t sideFromExponent(uint32_t raw)
{
    int32_t exponent = std::clamp(int32_t(raw), 0, 12);
    return 1u << exponent;
}

// Unlocks an image on every way out of the pass.
class LockedImage
{
public:
    LockedImage(ImageLocker& images, uint32_t input, const ParvexTextureInput_* pushed)
        : mImages(images), mInput(input), mRecord(images.lock(input, pushed))
    {
    }
    ~LockedImage() { mImages.unlock(mInput, mRecord); }
    LockedImage(const LockedImage&) = delete;
    LockedImage& operator=(const LockedImage&) = delete;
    const ParvexTextureInput_* record() const { return mRecord; }

private:
    ImageLocker& mImages;
    uint32_t mInput;
    const ParvexTextureInput_* mRecord;
};

} // namespace

OutputComputation::OutputComputation(const format::EngineBinary& binary, const format::BinaryOutput& output,
                                     const std::vector<InputSlot>& values)
    : mBinary(binary), mOutput(output), mValues(values), mSize{256, 256}
{
    // A negative sizeInput means the output has none, keeping 256 x 256.
    if (output.sizeInput >= 0)
    {
        const format::InputValue& value = values[size_t(output.sizeInput)].value;
        mSize = {sideFromExponent(value.raw[0]), sideFromExponent(value.raw[1])};
    }
}

OutputSize OutputComputation::size() const { return mSize; }

void OutputComputation::collectImages(const format::Recipe& recipe, std::vector<uint32_t>& inputs) const
{
    format::forEachInputParam(recipe, [&](const format::ParamSource& param, const format::ParamInfo& info) {
        // Each image input appears once, in first-use order, so run's first entry is the first
        // image the output reads.
        if (info.kind == format::ParamKind::Image && std::find(inputs.begin(), inputs.end(), param.input) == inputs.end())
            inputs.push_back(param.input);
    });
}

PreparedRecipe OutputComputation::prepare(const format::Recipe& recipe) const
{
    PreparedRecipe prepared;
    prepared.pattern = recipe.pattern;
    const format::PatternInfo* info = format::findPattern(uint32_t(recipe.pattern));
    for (size_t i = 0; i < recipe.params.size(); ++i)
    {
        const format::ParamSource& param = recipe.params[i];
        if (param.kind == format::ParamSource::Kind::Constant)
        {
            prepared.params.push_back(param.value);
            continue;
        }
        // The image pointer refers into mImages, so run must fill mImages before computeRows
        // prepares recipes; an image that could not be read gives null.
        if (info->params[i].kind == format::ParamKind::Image)
        {
            auto found = mImages.find(param.input);
            prepared.image = found != mImages.end() ? &found->second : nullptr;
            prepared.params.push_back(param.value);
            continue;
        }
        Float4 value = format::valueAsFloat4(mBinary.inputs[param.input].type, mValues[param.input].value);
        for (float& component : value)
            component *= param.scale;
        prepared.params.push_back(value);
    }
    if (recipe.height)
        prepared.height = std::make_unique<PreparedRecipe>(prepare(*recipe.height));
    return prepared;
}

void OutputComputation::copyImage(ImageLocker& images, uint32_t input)
{
    LockedImage locked(images, input, mValues[input].image);
    ImageSource source;
    if (!locked.record() || !makeImageSource(*locked.record(), mSize.width, mSize.height, source))
        return;
    const uint8_t* begin = source.pixels;
    // The pixels are copied so the image can be unlocked when this returns; the copy is sized by
    // the source's own width, height and pixel size.
    mCopies.emplace_back(begin, begin + size_t(source.width) * source.height * source.bytesPerPixel);
    source.pixels = mCopies.back().data();
    mImages[input] = source;
}

void OutputComputation::run(ImageLocker& images, uint8_t* pixels, WorkerPool& pool, uint32_t workers)
{
    std::vector<uint32_t> imageInputs;
    for (const format::ComponentSource& component : mOutput.components)
        if (component.recipe >= 0)
            collectImages(mBinary.recipes[size_t(component.recipe)], imageInputs);
    if (imageInputs.empty())
    {
        computeRows(pixels, pool, workers);
        return;
    }
    for (size_t i = 1; i < imageInputs.size(); ++i)
        copyImage(images, imageInputs[i]);
    uint32_t first = imageInputs[0];
    // locked lives until run returns, so the first image stays locked and is read in place for the
    // whole of computeRows.
    LockedImage locked(images, first, mValues[first].image);
    ImageSource source;
    if (locked.record() && makeImageSource(*locked.record(), mSize.width, mSize.height, source))
        mImages[first] = source;
    computeRows(pixels, pool, workers);
}

void OutputComputation::computeRows(uint8_t* pixels, WorkerPool& pool, uint32_t workers)
{
    const uint32_t width = mSize.width, height = mSize.height;
    const float du = 1.0f / float(width), dv = 1.0f / float(height);

    // The distinct recipes this output reads (slots), and the slot feeding each component.
    std::vector<int32_t> recipes;
    // E.g. component recipes 3, 3, 5, -1 give slots 3, 5, -1 and slotOf 0, 0, 1, 2.
    std::array<size_t, 4> slotOf{};
    for (size_t c = 0; c < 4; ++c)
    {
        int32_t recipe = mOutput.components[c].recipe;
        auto found = std::find(recipes.begin(), recipes.end(), recipe);
        slotOf[c] = size_t(found - recipes.begin());
        if (found == recipes.end())
            recipes.push_back(recipe);
    }
    std::vector<float> columns(width);
    for (uint32_t x = 0; x < width; ++x)
        columns[x] = (float(x) + 0.5f) * du;
    std::vector<PreparedRecipe> prepared;
    std::vector<std::unique_ptr<RowPattern>> patterns; // null for "no recipe": the slot stays 0
    bool uniform = true;
    size_t scratchRows = 0;
    for (int32_t recipe : recipes)
    {
        if (recipe < 0)
        {
            // A slot without a recipe is never written, so its zero-filled buffer rows read as 0.
            patterns.emplace_back();
            continue;
        }
        prepared.push_back(prepare(mBinary.recipes[size_t(recipe)]));
        patterns.push_back(makeRowPattern(prepared.back(), columns, du, dv));
        uniform = uniform && patterns.back()->uniform();
        scratchRows = std::max<size_t>(scratchRows, patterns.back()->scratchRows());
    }
    // Components taken as they are from one recipe need no mixing.
    bool direct = true;
    for (size_t c = 0; c < 4; ++c)
    {
        const format::ComponentSource& source = mOutput.components[c];
        // The output is direct only when the four components are slot 0's components 0 to 3
        // unscaled, so the slot-0 row already is the output row.
        direct = direct && source.recipe >= 0 && slotOf[c] == 0 && source.component == c && source.levelMin == 0.0f &&
                 source.levelMax == 1.0f;
    }
    RowEncoder encode = rowEncoderFor(mOutput.format);
    const size_t rowBytes = size_t(width) * format::bytesPerPixel(mOutput.format);

    // Per worker: one row per slot, the patterns' scratch rows and the mixed row.
    const size_t rowsPerWorker = recipes.size() + scratchRows + 1;
    auto computeRow = [&](uint32_t y, Float4* buffer) {
        float v = (float(y) + 0.5f) * dv;
        // Buffer layout per worker: recipes.size() slot rows, then scratchRows rows for the
        // patterns, then one mixed row, each width pixels long.
        Float4* scratch = buffer + recipes.size() * width;
        Float4* mixed = scratch + scratchRows * width;
        for (size_t s = 0; s < patterns.size(); ++s)
            if (patterns[s])
                patterns[s]->row(v, buffer + s * width, scratch);
        uint8_t* destination = pixels + y * rowBytes;
        if (direct)
        {
            encode(buffer, width, destination);
            return;
        }
        for (uint32_t x = 0; x < width; ++x)
            for (size_t c = 0; c < 4; ++c)
            {
                const format::ComponentSource& source = mOutput.components[c];
                float value = buffer[slotOf[c] * width + x][source.component];
                // Maps the value into the level range; e.g. 0.5 with levels 0.2 to 0.6 gives 0.4.
                mixed[x][c] = source.levelMin + value * (source.levelMax - source.levelMin);
            }
        encode(mixed, width, destination);
    };

    if (uniform)
    {
        // One colour everywhere: compute the first row and repeat its bytes.
        std::vector<Float4> buffer(rowsPerWorker * width, Float4{0, 0, 0, 0});
        computeRow(0, buffer.data());
        for (uint32_t y = 1; y < height; ++y)
            std::memcpy(pixels + y * rowBytes, pixels, rowBytes);
        return;
    }

    // Outputs under 32768 pixels, e.g. 128 x 128 = 16384, are computed on the calling thread.
    if (uint64_t(width) * height < kParallelMinPixels)
        workers = 1;
    workers = std::max(1u, std::min(workers, height));
    // E.g. 1024 rows on 4 workers give 32 bands of 32 rows; a single worker gets a single band.
    uint32_t bands = workers == 1 ? 1 : std::min(height, workers * kBandsPerWorker);
    // Each worker index has its own buffer, so rows computed at the same time never share scratch
    // space.
    std::vector<std::vector<Float4>> buffers(workers, std::vector<Float4>(rowsPerWorker * width, Float4{0, 0, 0, 0}));
    pool.run(workers, bands, [&](uint32_t band, uint32_t worker) {
        // Band bounds are computed in 64 bits and cover rows 0 to height exactly once, even when
        // height is not a multiple of bands.
        uint32_t begin = uint32_t(uint64_t(height) * band / bands), end = uint32_t(uint64_t(height) * (band + 1) / bands);
        for (uint32_t y = begin; y < end; ++y)
            computeRow(y, buffers[worker].data());
    });
}

} // namespace pvx::render
