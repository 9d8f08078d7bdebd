#pragma once
// The plug-in module with material items made and loaded through its commands, and
// what the tests of the outputs read back: state channels, clip items, image-map
// layers, the images the clips hand out.

#include <cstdint>
#include <string>
#include <vector>

#include "ParvexModuleFixture.h"

class OutputsFixture : public ParvexModuleFixture {
protected:
    // A material item made by "parvex.create" beside the base shader, with the archive
    // loaded into it by "parvex.load".
    CZtUser_Item loaded(const std::string& archive);

    // The query's first value as an integer; -1 when it answers none or fails.
    int queryInt(const std::string& text);

    int state(const CZtUser_Item& material, const std::string& id);
    std::string text(const CZtUser_Item& item, const std::string& channel, const char* action = "edit");
    void write(const CZtUser_Item& item, const std::string& channel, const zolt::Value& value);
    // The material's reverse links in "source": its output clip items.
    std::vector<CZtUser_Item> clips(const CZtUser_Item& material);
    // The clip item of an output by its "outputName"; empty when there is none.
    CZtUser_Item clipOf(const CZtUser_Item& material, const std::string& id);
    // The object of the clip's "imageStack" as a filter, and the image it makes at the
    // size it reports (empty when it makes none).
    CZtUser_ImageFilter filterOf(const CZtUser_Item& clip);
    CZtUser_Image imageOf(const CZtUser_Item& clip);
    // Every pixel as RGBA bytes.
    static std::vector<std::uint8_t> pixels(const CZtUser_Image& image);
    // Every pixel of a Targa file as RGBA bytes, rows top first; empty (and a failure)
    // when the file does not read.
    static std::vector<std::uint8_t> readTarga(const std::string& path);
};
