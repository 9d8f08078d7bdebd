/*
 * Keeps a probe value's bytes in one vector and moves them between forms: hex text through the
 * scene file's block encoding, a copy from another probe value, and a stream of a four-byte length
 * followed by the bytes. ProbeText reads an object channel the way a plug-in does and casts the
 * object back to this class.
 */
#include "ProbeValue.h"

#include <cstring>
#include <string>

#include "zolt/core/SceneFile.h"

namespace testmodule {

void ProbeValue::init_Type()
{
    auto* srv = new CZtPolymorph<ProbeValue>;
    srv->AddInterface(new CZtIfc_Value<ProbeValue>);
    srv->AddInterface(new CZtIfc_StreamIO<ProbeValue>);
    zt::AddServer("test.ProbeValue", srv);
}

ZtResult ProbeValue::val_Copy(zolt::RefObject* other)
{
    // An object of another server, or null, casts to null and is refused, leaving these bytes as
    // they were.
    ProbeValue* from = zt::CastServer<ProbeValue>("test.ProbeValue", other);
    if (!from)
        return ZTRC_INVALIDARG;
    bytes = from->bytes;
    return ZT_OK;
}

ZtResult ProbeValue::val_GetString(char* buf, unsigned len)
{
    const std::string text = zolt::SceneFile::encodeBlock(bytes);
    // len must leave room for the terminator: two bytes, as "0102", need len of at least 5.
    if (!buf || len <= text.size())
        return ZTRC_INVALIDARG;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return ZT_OK;
}

ZtResult ProbeValue::val_SetString(const char* value)
{
    return value && zolt::SceneFile::decodeBlock(value, bytes) ? ZT_OK : ZTRC_INVALIDARG;
}

ZtResult ProbeValue::io_Write(zolt::ByteBlock* stream)
{
    static const char refused[] = "no-save";
    // sizeof counts the terminator, so the match is on the seven bytes alone.
    if (bytes.size() == sizeof refused - 1 && std::memcmp(bytes.data(), refused, bytes.size()) == 0)
        return ZTRC_FAILED;
    CZtUser_BlockWrite write(stream);
    const int size = static_cast<int>(bytes.size());
    write.WriteI4(&size);
    write.WriteI1(bytes.data(), static_cast<unsigned>(bytes.size()));
    return ZT_OK;
}

ZtResult ProbeValue::io_Read(zolt::ByteBlock* stream)
{
    CZtUser_BlockRead read(stream);
    int size = 0;
    // A negative length is refused; on any failed read the old bytes stay, because they are
    // replaced only after both reads succeed.
    if (ZtFailed(read.ReadI4(&size)) || size < 0)
        return ZTRC_FAILED;
    std::vector<std::uint8_t> in(static_cast<size_t>(size));
    if (ZtFailed(read.ReadI1(in.data(), static_cast<unsigned>(in.size()))))
        return ZTRC_FAILED;
    bytes = std::move(in);
    return ZT_OK;
}

std::string ProbeText(zolt::Item* item, const char* channel)
{
    CZtUser_Item it(item);
    CZtUser_ChannelRead read;
    CZtUser_Value value;
    if (!read.from(it) || !read.Object(it, channel, value))
        return "(none)";
    // A channel holding an object of another server also gives "(none)".
    ProbeValue* probe = zt::CastServer<ProbeValue>("test.ProbeValue", value.Object().get());
    return probe ? zolt::SceneFile::encodeBlock(probe->bytes) : "(none)";
}

} // namespace testmodule
