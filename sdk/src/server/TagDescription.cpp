/*
 * Adapts an object's tag methods to the tag description interface, and reads tags back by name.
 * The binding fetches each entry through tag_Describe under Guard and turns null strings into
 * empty ones. ObjectTag queries that interface on an object, takes its count and scans the indices
 * in order for the first matching name.
 */
#include "zolt/server/TagDescription.h"

#include "zolt/server/Guard.h"
#include "zolt/server/IZtInterface.h"

ZtResult CZtImpl_TagDescription::tag_Describe(unsigned index, const char** name, const char** value)
{
    (void)index;
    (void)name;
    (void)value;
    // By default every index is absent, so ObjectTag finds nothing unless tag_Describe is
    // overridden.
    return ZTRC_NOTFOUND;
}

namespace zt {
namespace Details {

namespace {

class TagDescriptionBinding : public IZtTagDescription {
public:
    explicit TagDescriptionBinding(CZtImpl_TagDescription* object) : o_(object) {}

    ZtResult Count(unsigned* count) override
    {
        if (!count)
            return ZTRC_INVALIDARG;
        return GuardVoid([&] { *count = o_->tag_Count(); });
    }
    ZtResult ByIndex(unsigned index, const char** name, const char** value) override
    {
        const char* n = nullptr;
        const char* v = nullptr;
        // Results land in locals first, so the caller's pointers stay untouched when tag_Describe
        // fails.
        ZtResult rc = Guard([&] { return o_->tag_Describe(index, &n, &v); });
        if (ZtFailed(rc))
            return rc;
        // A null name or value from the object reaches the caller as "", never as null.
        if (name)
            *name = n ? n : "";
        if (value)
            *value = v ? v : "";
        return ZT_OK;
    }

private:
    CZtImpl_TagDescription* o_;
};

} // namespace

std::unique_ptr<IZtInterface> BindTagDescription(CZtImpl_TagDescription* object)
{
    return std::make_unique<TagDescriptionBinding>(object);
}

} // namespace Details

bool ObjectTag(zolt::RefObject* object, const std::string& name, std::string& value)
{
    // An object without the interface, or a failing Count, gives false and leaves value unchanged.
    auto* tags = static_cast<IZtTagDescription*>(UnkQuery(object, IZtTagDescription::GUID));
    unsigned count = 0;
    if (!tags || ZtFailed(tags->Count(&count)))
        return false;
    // Names match with case, unlike GUIDs, and the first matching index wins. A failing index is
    // skipped, not taken as the end.
    for (unsigned i = 0; i < count; ++i) {
        const char* n = nullptr;
        const char* v = nullptr;
        if (ZtSucceeded(tags->ByIndex(i, &n, &v)) && name == n) {
            value = v;
            return true;
        }
    }
    return false;
}

} // namespace zt
