#include "PatternRows.h"

#include <algorithm>
#include <cmath>

namespace pvx::render {

namespace {

using format::Pattern;

constexpr float kTwoPi = 6.28318530718f;

float fract(float x) { return x - std::floor(x); }

// a + (b - a) * t per component, with b - a worked out once.
struct Mix
{
    Mix(const Float4& a, const Float4& b) : from(a), span{b[0] - a[0], b[1] - a[1], b[2] - a[2], b[3] - a[3]} {}
    Float4 at(float t) const
    {
        return {from[0] + span[0] * t, from[1] + span[1] * t, from[2] + span[2] * t, from[3] + span[3] * t};
    }
    Float4 from, span;
};

// A count parameter: rounded, at least 1 and at most 4096 (NaN counts as 1).
int positiveCount(float value)
{
    if (!(value >= 1.0f))
        return 1;
    return value > 4096.0f ? 4096 : int(std::lround(value));
}

// A parameter read as an integer, saturated; NaN reads as 0.
int32_t toInt(float value)
{
    if (!(value == value))
        return 0;
    return int32_t(std::clamp(double(value), -2147483648.0, 2147483647.0));
}

class UniformRow : public RowPattern
{
public:
    explicit UniformRow(const Float4& colour, size_t width) : mColour(colour), mWidth(width) {}
    void row(float, Float4* out, Float4*) const override { std::fill(out, out + mWidth, mColour); }
    bool uniform() const override { return true; }

private:
    Float4 mColour;
    size_t mWidth;
};

class GradientRow : public RowPattern
{
public:
    GradientRow(const std::vector<Float4>& p, const std::vector<float>& columns)
        : mMix(p[0], p[1]), mOffset(p[3][0])
    {
        float angle = p[2][0] * kTwoPi;
        mCos = std::cos(angle);
        mSin = std::sin(angle);
        for (float u : columns)
            mColumnTerm.push_back((u - 0.5f) * mCos);
    }

    void row(float v, Float4* out, Float4*) const override
    {
        float rowTerm = (v - 0.5f) * mSin;
        for (size_t x = 0; x < mColumnTerm.size(); ++x)
            out[x] = mMix.at(fract(mColumnTerm[x] + rowTerm + 0.5f + mOffset));
    }

private:
    Mix mMix;
    float mOffset, mCos, mSin;
    std::vector<float> mColumnTerm;
};

class CheckerRow : public RowPattern
{
public:
    CheckerRow(const std::vector<Float4>& p, const std::vector<float>& columns)
        : mA(p[0]), mB(p[1]), mRows(float(positiveCount(p[2][1])))
    {
        float count = float(positiveCount(p[2][0]));
        for (float u : columns)
            mColumnCell.push_back(int(std::floor(u * count)));
    }

    void row(float v, Float4* out, Float4*) const override
    {
        int cy = int(std::floor(v * mRows));
        for (size_t x = 0; x < mColumnCell.size(); ++x)
            out[x] = ((mColumnCell[x] + cy) & 1) ? mB : mA;
    }

private:
    Float4 mA, mB;
    float mRows;
    std::vector<int> mColumnCell;
};

// Running bond: every other row is shifted by half a tile; the gap is a fraction of a tile.
class TilesRow : public RowPattern
{
public:
    TilesRow(const std::vector<Float4>& p, const std::vector<float>& columns)
        : mTile(p[0]), mMortar(p[1]), mRows(float(positiveCount(p[2][1]))), mGap(p[3][0])
    {
        float count = float(positiveCount(p[2][0]));
        for (float u : columns)
            mColumnPosition.push_back(u * count);
    }

    void row(float v, Float4* out, Float4*) const override
    {
        float row = std::floor(v * mRows);
        float shift = std::fmod(row, 2.0f) != 0.0f ? 0.5f : 0.0f;
        if (fract(v * mRows) < mGap)
        {
            std::fill(out, out + mColumnPosition.size(), mMortar);
            return;
        }
        for (size_t x = 0; x < mColumnPosition.size(); ++x)
            out[x] = fract(mColumnPosition[x] + shift) < mGap ? mMortar : mTile;
    }

private:
    Float4 mTile, mMortar;
    float mRows, mGap;
    std::vector<float> mColumnPosition;
};

// Value noise on a lattice of `period << octave` cells per unit, so the texture tiles. The
// lattice corners of each column and row are wrapped once; a pixel only hashes and blends.
class NoiseRow : public RowPattern
{
public:
    NoiseRow(const std::vector<Float4>& p, const std::vector<float>& columns)
        : mMix(p[0], p[1]), mWidth(columns.size())
    {
        int period = positiveCount(p[2][0]);
        mSeed = uint32_t(toInt(p[3][0]));
        mOctaves = std::clamp(int(toInt(p[4][0])), 1, 8);
        // The noise repeats every unit, so only the fraction of an offset matters; an infinite
        // or NaN offset counts as 0 (it would reach the lattice as an out-of-range integer).
        float offsetU = std::isfinite(p[5][0]) ? fract(p[5][0]) : 0.0f;
        mOffsetV = std::isfinite(p[5][1]) ? fract(p[5][1]) : 0.0f;
        float amplitude = 1;
        mWeight = 0;
        for (int k = 0; k < mOctaves; ++k)
        {
            mAmplitudes[size_t(k)] = amplitude;
            mWeight += amplitude;
            amplitude *= 0.5f;
            mPeriods[size_t(k)] = period << k;
        }
        mColumns.resize(size_t(mOctaves) * mWidth);
        for (size_t x = 0; x < mWidth; ++x)
        {
            float u = columns[x] + offsetU;
            for (int k = 0; k < mOctaves; ++k)
            {
                Corner corner = cornerOf(u, mPeriods[size_t(k)]);
                mColumns[size_t(k) * mWidth + x] = {corner.low * kHashX, corner.high * kHashX, corner.weight,
                                                    1 - corner.weight};
            }
        }
    }

    void row(float v, Float4* out, Float4*) const override
    {
        v += mOffsetV;
        for (size_t x = 0; x < mWidth; ++x)
            out[x][0] = 0;
        for (int k = 0; k < mOctaves; ++k)
        {
            Corner corner = cornerOf(v, mPeriods[size_t(k)]);
            uint32_t seedTerm = (mSeed + uint32_t(k) * 1013u) * kHashSeed;
            uint32_t top = corner.low * kHashY ^ seedTerm, bottom = corner.high * kHashY ^ seedTerm;
            float sy = corner.weight, notSy = 1 - corner.weight;
            float amplitude = mAmplitudes[size_t(k)];
            const Column* columns = &mColumns[size_t(k) * mWidth];
            for (size_t x = 0; x < mWidth; ++x)
            {
                const Column& c = columns[x];
                float upper = lattice(c.low ^ top) * c.notWeight + lattice(c.high ^ top) * c.weight;
                float lower = lattice(c.low ^ bottom) * c.notWeight + lattice(c.high ^ bottom) * c.weight;
                out[x][0] += amplitude * (upper * notSy + lower * sy);
            }
        }
        for (size_t x = 0; x < mWidth; ++x)
            out[x] = mMix.at(out[x][0] / mWeight);
    }

private:
    static constexpr uint32_t kHashX = 0x8da6b343u, kHashY = 0xd8163841u, kHashSeed = 0xcb1ab31fu;

    struct Corner
    {
        uint32_t low, high; // wrapped lattice coordinates below and above
        float weight;       // smoothstep of the position between them
    };
    struct Column
    {
        uint32_t low, high; // wrapped coordinates already multiplied by the column hash factor
        float weight, notWeight;
    };

    static uint32_t wrap(int coordinate, int period)
    {
        int wrapped = coordinate % period;
        return uint32_t(wrapped < 0 ? wrapped + period : wrapped);
    }

    static Corner cornerOf(float position, int period)
    {
        float scaled = position * float(period);
        int cell = int(std::floor(scaled));
        float f = scaled - float(cell);
        return {wrap(cell, period), wrap(cell + 1, period), f * f * (3 - 2 * f)};
    }

    static float lattice(uint32_t h)
    {
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return float(h >> 8) * (1.0f / 16777216.0f);
    }

    Mix mMix;
    size_t mWidth;
    uint32_t mSeed;
    int mOctaves;
    float mOffsetV, mWeight;
    float mAmplitudes[8] = {};
    int mPeriods[8] = {};
    std::vector<Column> mColumns; // per octave, per column
};

// Tangent-space normal from the slope of the height recipe. Row 0 is the top of the picture
// (v grows downward), so the slope toward the top is -dh/dv. Format 0 ("OpenGL") has green up:
// a face turned to the top of the picture has green above one half; format 1 ("DirectX") has
// green down. Red is right in both.
class NormalRow : public RowPattern
{
public:
    NormalRow(const PreparedRecipe& recipe, const std::vector<float>& columns, float du, float dv)
        : mWidth(columns.size()), mStrength(recipe.params[0][0]), mFlip(toInt(recipe.params[1][0]) == 1), mDu(du),
          mDv(dv)
    {
        std::vector<float> left, right;
        for (float u : columns)
        {
            left.push_back(u - du);
            right.push_back(u + du);
        }
        mLeft = makeRowPattern(*recipe.height, left, du, dv);
        mRight = makeRowPattern(*recipe.height, right, du, dv);
        mCentre = makeRowPattern(*recipe.height, columns, du, dv);
    }

    uint32_t scratchRows() const override { return 4; }

    void row(float v, Float4* out, Float4* scratch) const override
    {
        // Height patterns never need scratch of their own.
        Float4 *right = scratch, *left = scratch + mWidth, *below = scratch + 2 * mWidth, *above = scratch + 3 * mWidth;
        mRight->row(v, right, nullptr);
        mLeft->row(v, left, nullptr);
        mCentre->row(v + mDv, below, nullptr);
        mCentre->row(v - mDv, above, nullptr);
        for (size_t x = 0; x < mWidth; ++x)
        {
            float dhdu = (height(right[x]) - height(left[x])) / (2 * mDu);
            float dhdv = (height(below[x]) - height(above[x])) / (2 * mDv);
            // Green up: ny = -strength * dh/d(up) = strength * dh/dv.
            float nx = -mStrength * dhdu, ny = mStrength * dhdv, nz = 1.0f;
            if (mFlip)
                ny = -ny;
            float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            out[x] = {nx / length * 0.5f + 0.5f, ny / length * 0.5f + 0.5f, nz / length * 0.5f + 0.5f, 1.0f};
        }
    }

private:
    static float height(const Float4& c) { return (c[0] + c[1] + c[2]) / 3.0f; }

    size_t mWidth;
    float mStrength;
    bool mFlip;
    float mDu, mDv;
    std::unique_ptr<RowPattern> mLeft, mRight, mCentre;
};

// An image input stretched over the output, read in place.
class ImageRow : public RowPattern
{
public:
    ImageRow(const ImageSource& image, const std::vector<float>& columns) : mImage(image)
    {
        for (float u : columns)
            mColumnOffset.push_back(image.columnOffset(uint32_t(fract(u) * float(image.gridWidth)) % image.gridWidth));
    }

    void row(float v, Float4* out, Float4*) const override
    {
        uint32_t y = uint32_t(fract(v) * float(mImage.gridHeight)) % mImage.gridHeight;
        uint64_t rowOffset = mImage.rowOffset(y);
        for (size_t x = 0; x < mColumnOffset.size(); ++x)
            out[x] = mImage.at(rowOffset + mColumnOffset[x]);
    }

private:
    const ImageSource& mImage;
    std::vector<uint64_t> mColumnOffset;
};

} // namespace

std::unique_ptr<RowPattern> makeRowPattern(const PreparedRecipe& recipe, const std::vector<float>& columns, float du,
                                           float dv)
{
    const std::vector<Float4>& p = recipe.params;
    switch (recipe.pattern)
    {
    case Pattern::Constant: return std::make_unique<UniformRow>(p[0], columns.size());
    case Pattern::Gradient: return std::make_unique<GradientRow>(p, columns);
    case Pattern::Checker: return std::make_unique<CheckerRow>(p, columns);
    case Pattern::Tiles: return std::make_unique<TilesRow>(p, columns);
    case Pattern::Noise: return std::make_unique<NoiseRow>(p, columns);
    case Pattern::Normal: return std::make_unique<NormalRow>(recipe, columns, du, dv);
    case Pattern::Image:
        if (!recipe.image)
            return std::make_unique<UniformRow>(p[1], columns.size());
        return std::make_unique<ImageRow>(*recipe.image, columns);
    }
    return std::make_unique<UniformRow>(Float4{0, 0, 0, 1}, columns.size());
}

} // namespace pvx::render
