#pragma once
// A host with a current scene and a "Parvex" material item (MaterialItemFixture), the
// process's registry, and archives: the samples, the malformed fixtures and small
// archives packed by the test. Entries registered through load() are removed again
// before the host goes.

#include <set>
#include <string>

#include "MaterialItemFixture.h"
#include "ParvexRegistry.h"
#include "ScratchFolder.h"

// One graph "Flat": "color" (RGBA8) is the colour of the float4 input "tint", "level" (L8)
// the value of the float input "level"; "$outputsize" defaults to 2,2 (4 x 4 pixels).
extern const char* const kFlatXml;
extern const char* const kFlatRecipes;

class RegistryFixture : public MaterialItemFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string sample(const std::string& name);
    static std::string fixture(const std::string& name);
    // Packs an archive from a description and recipes into the test's folder.
    std::string pack(const std::string& name, const std::string& xml, const std::string& recipes);
    // An archive of n graphs "G0".."G<n-1>", each with the output "color", the output size
    // and a random seed.
    std::string manyGraphs(int n);
    // A file in the test's folder with that content.
    std::string file(const std::string& name, const std::string& content);

    // Registers an archive under a key (for the material item unless another is given).
    int load(const std::string& key, const std::string& path);
    int load(CZtUser_Item& item, const std::string& key, const std::string& path);

    // Sets the item up as the scene items do on the first load of a graph: creates the
    // channels of every input of the current graph and writes the engine's values in.
    void setUpTweaks(CZtUser_Item& item, const std::string& key);
    // Writes a channel of an item in the edit action.
    void write(CZtUser_Item& item, const std::string& channel, const zolt::Value& v);
    // The output's newest image, converted on request; no image when there is none.
    CZtUser_Image grab(const std::string& key, const std::string& identifier);
    // Pixel (x, y) of an image as RGBA bytes packed R lowest.
    static unsigned rgba(const CZtUser_Image& image, unsigned x, unsigned y);

    ParvexRegistry* registry = nullptr;
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    std::set<std::string> keys;
};
