#pragma once
// The Texture interface of an image-map layer ("imageMap" item): the host offers it on
// the layer, found by its GUID text with zt::UnkQuery. Through it a caller reaches the
// layer's texture locator, chooses the clip whose image the layer shows, and sets the
// material effect the layer drives.

#include "zolt/ZtResult.h"
#include "zolt/server/IZtInterface.h"

namespace zolt {
class Item;
} // namespace zolt

class IZtTexture : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "6376D941-9437-4cf8-B6EC-AB50791FE60F";
    static constexpr const char* NAME = "Texture";

    // The layer's texture locator item (its "projType" and "uvMap" channels place the
    // texture), with one reference added for the caller; ZTRC_NOTFOUND when the layer
    // has none.
    virtual ZtResult Locator(zolt::Item** locator) = 0;
    // Makes a clip item (an item of type "videoClip" or of a sub-type, in the layer's
    // scene) the layer's image; null shows no clip. ZTRC_INVALIDARG for any other item.
    virtual ZtResult SetClip(zolt::Item* clip) = 0;
    // Sets the effect by name (the layer's "effect" channel, in the "setup" action);
    // ZTRC_INVALIDARG for a null name.
    virtual ZtResult SetEffect(const char* effect) = 0;
};
