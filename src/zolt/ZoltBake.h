#pragma once
// Material outputs as Targa files: one host image through the host's "$Targa" saver, and
// the bake of every output item of a material item into a folder the user chooses.

#include <string>

#include "zolt/sdk/CZtUser_Image.h"
#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/sdk/CZtUser_Scene.h"

// Saves the image as a Targa file at path; with toSRGB its pixels are first converted
// from linear to sRGB line by line (written unconverted when the host has no sRGB
// mapping). The saver writes beside the path and renames, so a failed save leaves an
// earlier file whole. True when the file was written; otherwise reason, when given,
// gets the system's reason (when the system gave one).
bool BakeImageToTarga(const CZtUser_Image& image, const std::string& path, bool toSRGB,
    std::string* reason = nullptr);

// Asks for a folder ("Parvex Bake To Disk") and writes the image of every output item
// linked to the material item in the scene's "source" graph as "<folder>/<name>.tga",
// the name being the item's name without ':' and with '/', '\' and control characters
// as '_' (its identity for an empty, "." or ".." name). An output whose cleaned name no
// other output has keeps it; of outputs whose names come out equal the first keeps the
// name and the later ones get "_2", "_3", ... in output order, skipping every name that
// another output has once cleaned, so every output has a file of its own. Each file
// holds the clip's image as it is: output images are already in their clip's colour
// space (linear values for linear clips, sRGB-encoded ones for sRGB clips). A path that
// holds anything but a regular file (a folder, fifo, device, link) is
// refused, never opened. 0 when every output was written or the user cancelled;
// non-zero when an output gave no image or could not be saved (the others are still
// written), each such output logged and listed in failures ("<path>: <reason>", joined
// by "; "). A chosen folder whose path holds a zero byte (which names no folder) is
// refused: nothing is written, and the answer is BakeFolderRefused with the reason
// logged and in failures.
constexpr int BakeFolderRefused = 2;
int bakeToDisk(CZtUser_Item item, CZtUser_Scene scene, std::string* failures = nullptr);

// The Targa file name of an output item's name (see bakeToDisk).
std::string bakeFileName(const std::string& name, const std::string& identity);
