#pragma once
// Base of every host interface a server object offers. Each interface class names its
// GUID text and its short name ("Package", "Command", ...); the host finds an
// interface of a server object by GUID (zt::ServerObject::Query).

#include <string>

namespace zolt {
class RefObject;
} // namespace zolt

namespace zt {

class IZtInterface {
public:
    virtual ~IZtInterface() = default;
};

// The GUID text of a host interface by its short name ("ImageFilter"), or by its GUID
// text in any letter case (answered in the host's own spelling); empty when unknown.
// Known: Package, PackageInstance, SceneItemListener, StaticDesc, UIValueHints,
// Command, Attributes, AttributesUI, Texture, ImageFilter, StackFilter,
// ImageFilterMetrics, VideoClipItem, EvalModifier, TagDescription.
std::string LookupGUID(const std::string& nameOrGuid);
// The short name of an interface by GUID text (any letter case); empty when unknown.
std::string InterfaceName(const std::string& guid);

// The interface of that GUID (any letter case) that an object offers: a server object
// through the interfaces bound to it, an item through its instance, a host object
// (an image-map layer's instance, a still filter) when it implements the host
// interface itself. Null
// when it offers none. No reference is added: the interface lives as long as the
// object.
IZtInterface* UnkQuery(zolt::RefObject* object, const std::string& guid);
template <class I>
I* UnkQuery(zolt::RefObject* object)
{
    return static_cast<I*>(UnkQuery(object, I::GUID));
}

} // namespace zt
