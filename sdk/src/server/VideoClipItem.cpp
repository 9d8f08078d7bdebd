/*
 * Adapts a video clip server's filter methods to the clip item interface. PrepFilter fills a cache
 * from an evaluation, AllocFilter makes a filter object from attributes and that cache, and
 * Cleanup is handed the cache back. All three run under Guard, and the first two return
 * not-implemented by default.
 */
#include "zolt/server/VideoClipItem.h"

#include "zolt/core/RefObject.h"
#include "zolt/server/Guard.h"

ZtResult CZtImpl_VideoClipItem::vclip_PrepFilter(zolt::Evaluation* evaluation, void** cache)
{
    (void)evaluation;
    (void)cache;
    // The default leaves *cache as the caller set it.
    return ZTRC_NOTIMPL;
}

ZtResult CZtImpl_VideoClipItem::vclip_AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** ppvObj)
{
    (void)attributes;
    (void)cache;
    (void)ppvObj;
    return ZTRC_NOTIMPL;
}

namespace zt {
namespace Details {

namespace {

class VideoClipItemBinding : public IZtVideoClipItem {
public:
    explicit VideoClipItemBinding(CZtImpl_VideoClipItem* object) : o_(object) {}

    ZtResult PrepFilter(zolt::Evaluation* evaluation, void** cache) override
    {
        // cache must be a place to write to here, while AllocFilter takes the cache value itself
        // and accepts null.
        if (!evaluation || !cache)
            return ZTRC_INVALIDARG;
        return Guard([&] { return o_->vclip_PrepFilter(evaluation, cache); });
    }
    ZtResult AllocFilter(zolt::EvalAttributes* attributes, void* cache, zolt::RefObject** filter) override
    {
        if (!attributes || !filter)
            return ZTRC_INVALIDARG;
        *filter = nullptr;
        // The filter was cleared just above, so a non-null result after the call was set by the
        // override.
        ZtResult rc = Guard([&] { return o_->vclip_AllocFilter(attributes, cache, filter); });
        // A filter made before a failure is released and nulled, so the caller holds a filter only
        // on success.
        if (ZtFailed(rc) && *filter) {
            (*filter)->release();
            *filter = nullptr;
        }
        return rc;
    }
    void Cleanup(void* cache) override
    {
        // The cache is passed as given; Cleanup returns nothing and so cannot report a failure.
        GuardVoid([&] { o_->vclip_Cleanup(cache); });
    }

private:
    CZtImpl_VideoClipItem* o_;
};

} // namespace

std::unique_ptr<IZtInterface> BindVideoClipItem(CZtImpl_VideoClipItem* object)
{
    return std::make_unique<VideoClipItemBinding>(object);
}

} // namespace Details
} // namespace zt
