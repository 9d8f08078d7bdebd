#pragma once
// The VideoClipItem interface of a clip item's instance: how a clip gives the host the
// filter that makes its image. The host's evaluation (zolt::Evaluator) prepares each
// clip once (PrepFilter declares the inputs, typically a "Vdl.Refresh" channel read),
// then allocates a new filter whenever the clip is new or a declared input changed,
// and shows that filter as the clip's "imageStack" value; Cleanup ends the clip's cache
// when the clip goes or the evaluation starts over.

#include <memory>

#include "zolt/ZtResult.h"
#include "zolt/server/ServerFactory.h"

namespace zolt {
class EvalAttributes;
class Evaluation;
class RefObject;
} // namespace zolt

class IZtVideoClipItem : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "D1F8A4B6-3C2E-4A57-9E0B-6F1C2D3E4A5B";
    static constexpr const char* NAME = "VideoClipItem";

    // Declares the clip's inputs on the evaluation; may set a cache pointer of its own.
    virtual ZtResult PrepFilter(zolt::Evaluation* evaluation, void** cache) = 0;
    // Makes the clip's filter into *filter with one reference for the host (or none);
    // any success code counts as success.
    virtual ZtResult AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** filter) = 0;
    virtual void Cleanup(void* cache) = 0;
};

// Implementation base of the VideoClipItem interface; wrap the evaluation in a
// CZtUser_Evaluation and the attributes in a CZtUser_Attributes.
class CZtImpl_VideoClipItem {
public:
    virtual ~CZtImpl_VideoClipItem() = default;

    // ZTRC_NOTIMPL unless overridden (the clip then gets no filter).
    virtual ZtResult vclip_PrepFilter(zolt::Evaluation* evaluation, void** cache);
    // Spawn the filter into *ppvObj (CZtSpawnerCommon::Alloc); ZTRC_NOTIMPL by default.
    virtual ZtResult vclip_AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** ppvObj);
    virtual void vclip_Cleanup(void* cache) { (void)cache; }
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindVideoClipItem(CZtImpl_VideoClipItem* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_VideoClipItem : public zt::InterfaceAdapter {
public:
    CZtIfc_VideoClipItem() : InterfaceAdapter(IZtVideoClipItem::GUID, IZtVideoClipItem::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindVideoClipItem(static_cast<T*>(object));
    }
};
