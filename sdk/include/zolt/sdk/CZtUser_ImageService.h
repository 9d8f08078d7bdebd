#pragma once
// The image service: makes host images, duplicates them into another pixel type and
// saves them with one of the host's savers. Images do not depend on a scene; the
// service works whenever the SDK is loaded.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/sdk/CZtUser_Image.h"

class CZtUser_ImageService {
public:
    // Whether a host is there.
    bool test() const;

    // A new image of width x height pixels of a pixel type (1, 3, 4 or 12), every byte
    // zero, into image (flags: pass 0). ZTRC_INVALIDARG (image untouched) for an
    // unknown type or a side of 0; ZTRC_OUTOFMEMORY when the pixels cannot be
    // allocated.
    ZtResult New(CZtLoc_Image& image, unsigned width, unsigned height, int type, unsigned flags) const;
    // A new image of the same size holding the source's pixels converted to a pixel
    // type, into copy. ZTRC_INVALIDARG for no source or an unknown type;
    // ZTRC_NOINTERFACE for an image the host did not make.
    ZtResult Duplicate(const CZtLoc_Image& source, int type, CZtLoc_Image& copy) const;
    // Saves the image to a path with a named saver ("$Targa": an uncompressed 32-bit
    // Targa file). The monitor may be null. ZTRC_NOTFOUND for an unknown saver,
    // ZTRC_INVALIDARG for no image or no path, ZTRC_FAILED when the file cannot be
    // written completely, with errno holding the system's reason and `reason`, when given,
    // the reason to report: the refusal of the target (what the new file could not keep
    // of who may use the file, such as "the new file cannot keep the file's access list:
    // Operation not supported") or the system's text. The file is written beside the path,
    // flushed and renamed over it: the path keeps its old file or gets the new one whole,
    // and only a regular file is ever replaced.
    ZtResult Save(const CZtLoc_Image& image, const char* path, const char* saver, void* monitor,
        std::string* reason = nullptr) const;
    // Loads an uncompressed true-colour Targa file (24 or 32 bits a pixel) as a new
    // image of pixel type 4, into image. ZTRC_INVALIDARG for no path, ZTRC_NOTFOUND
    // when no such regular file exists, ZTRC_FAILED (image untouched) for a file that
    // is truncated or not such a Targa file.
    ZtResult Load(CZtLoc_Image& image, const char* path) const;
};
