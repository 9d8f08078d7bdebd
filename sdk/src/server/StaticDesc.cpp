/*
 * Exposes a caller-owned tag table, ended by an entry with a null name, through the static
 * description interface. The binding keeps only the pointer, so the table must outlive it.
 */
#include "zolt/server/StaticDesc.h"

namespace zt {
namespace Details {

namespace {

class StaticDescBinding : public IZtStaticDesc {
public:
    explicit StaticDescBinding(const ZtTagInfoDesc* table) : table_(table) {}

    ZtResult Count(unsigned* count) override
    {
        if (!count)
            return ZTRC_INVALIDARG;
        unsigned n = 0;
        // The table is walked on each call: two entries and a terminator give 2, and a null table
        // gives 0.
        while (table_ && table_[n].name)
            ++n;
        *count = n;
        return ZT_OK;
    }
    ZtResult ByIndex(unsigned index, const char** name, const char** value) override
    {
        unsigned n = 0;
        // The index is checked against that count, so no read goes past the terminator; a null
        // value reads as "".
        if (ZtFailed(Count(&n)) || index >= n)
            return ZTRC_NOTFOUND;
        if (name)
            *name = table_[index].name;
        if (value)
            *value = table_[index].value ? table_[index].value : "";
        return ZT_OK;
    }

private:
    const ZtTagInfoDesc* table_;
};

} // namespace

std::unique_ptr<IZtInterface> BindStaticDesc(const ZtTagInfoDesc* table)
{
    return std::make_unique<StaticDescBinding>(table);
}

} // namespace Details
} // namespace zt
