#pragma once
// Material outputs as Targa files: one host image through the host's "$Targa" saver, and
// the bake of every output item of a material item into a folder the user chooses.

#include <string>

#include "zolt/sdk/CZtUser_Image.h"
#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/sdk/CZtUser_Scene.h"

// Saves the image as a Targa file at path; with toSRGB its pixels are first converted
// from linear to sRGB line by line (written unconverted when the host has no sRGB
// mapping). True when the file was written.
bool BakeImageToTarga(const CZtUser_Image& image, const std::string& path, bool toSRGB);

// Asks for a folder ("Parvex Bake To Disk") and writes the image of every output item
// linked to the material item in the scene's "source" graph as "<folder>/<name>.tga",
// the name being the item's name without ':' and with '/' and '\' as '_' (its identity
// for an empty, "." or ".." name). 0 when every output was written or the user
// cancelled; non-zero when an output gave no image or could not be saved (the others
// are still written).
int bakeToDisk(CZtUser_Item item, CZtUser_Scene scene);

// The Targa file name of an output item's name (see bakeToDisk).
std::string bakeFileName(const std::string& name, const std::string& identity);
