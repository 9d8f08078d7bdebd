/*
 * Reads the material record from a stored block and keeps that block for writing back. io_Read
 * gathers the stream in 4096-byte chunks, readBlock drops the 4-byte length and builds an ArRead
 * over the bytes after it, and the archive members read each field in stored order.
 * ReaderPolicy::archiveData is where bytes leave the buffer, and once it fails, every later read
 * of the archive yields nothing.
 */
#include "ParvexData.h"

#include <algorithm>
#include <cstring>

#include "ParvexArchiver.h"

namespace Archiver {

bool ReaderPolicy::archiveData(void* destination, std::size_t count)
{
    // A zero count succeeds before the remaining check, so an empty read never ends the archive,
    // even at its end.
    if (count == 0)
        return true;
    // Comparing against remaining() rather than adding count to the position means a huge count
    // cannot wrap around.
    if (count > remaining()) {
        finish();
        return false;
    }
    std::memcpy(destination, mBytes.data() + mAt, count);
    mAt += count;
    return true;
}

ArRead& ArRead::operator&(std::uint32_t& number)
{
    std::uint8_t bytes[4];
    // The first byte is the least significant: bytes 01 02 00 00 give 513. On a short read the
    // number keeps its earlier value.
    if (mPolicy.archiveData(bytes, sizeof bytes))
        number = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                 std::uint32_t(bytes[3]) << 24;
    return *this;
}

ArRead& ArRead::operator&(std::string& text)
{
    text.clear();
    std::uint32_t length = 0;
    *this & length;
    if (length == 0)
        return *this;
    // Checked before resize, so a length such as 0xFFFFFFFF with 10 bytes left allocates nothing.
    if (length > mPolicy.remaining()) {
        // A length beyond the archive's end: the string stays empty and the archive ends.
        mPolicy.finish();
        return *this;
    }
    text.resize(length);
    mPolicy.archiveData(&text[0], length);
    return *this;
}

} // namespace Archiver

void CZtUser_ItemArchivable::archive(Archiver::ArRead& reader)
{
    reader & identity;
}

void ParvexData::_Data::Output::archive(Archiver::ArRead& reader)
{
    reader & firstItem & secondItem;
}

void ParvexData::_Data::ImageInput::archive(Archiver::ArRead& reader)
{
    reader & source.text;
}

void ParvexData::_Data::ValueInput::archive(Archiver::ArRead& reader)
{
    reader & value;
}

void ParvexData::_Data::archive(Archiver::ArRead& reader)
{
    // The order is the stored order, numberB before numberA; swapping any two fields misreads
    // every field after them.
    reader & numberB & numberA & pvxarPath & outputs & imageInputs & valueInputs & item;
}

void ParvexData::init_Type()
{
    auto* factory = new CZtPolymorph<ParvexData>;
    factory->AddInterface(new CZtIfc_Value<ParvexData>);
    factory->AddInterface(new CZtIfc_StreamIO<ParvexData>);
    zt::AddServer("Vdl.DataSrv", factory);
}

ZtResult ParvexData::val_Copy(zolt::RefObject* other)
{
    ParvexData* from = zt::CastServer<ParvexData>("Vdl.DataSrv", other);
    if (!from)
        return ZTRC_INVALIDARG;
    data = from->data;
    mBytes = from->mBytes;
    return ZT_OK;
}

ZtResult ParvexData::io_Write(zolt::ByteBlock* stream)
{
    if (mBytes.empty())
        return ZT_OK;
    CZtUser_BlockWrite write(stream);
    return write.WriteI1(mBytes.data(), static_cast<unsigned>(mBytes.size()));
}

ZtResult ParvexData::io_Read(zolt::ByteBlock* stream)
{
    CZtUser_BlockRead read(stream);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    unsigned got = 0;
    do {
        // Resetting got means a read that reports nothing ends the loop. A stream of exactly 8192
        // bytes takes a third read that gets 0.
        got = 0;
        read.ReadI1(chunk, sizeof chunk, &got);
        bytes.insert(bytes.end(), chunk, chunk + got);
    } while (got == sizeof chunk);
    readBlock(bytes);
    mBytes = std::move(bytes);
    return ZT_OK;
}

void ParvexData::readBlock(const std::vector<std::uint8_t>& block)
{
    std::uint32_t announced = 0;
    // A block shorter than 4 bytes leaves announced at 0 and reads nothing.
    if (block.size() >= 4)
        announced = std::uint32_t(block[0]) | std::uint32_t(block[1]) << 8 | std::uint32_t(block[2]) << 16 |
                    std::uint32_t(block[3]) << 24;
    if (announced == 0)
        return;

    // Only the bytes the block holds are read, whatever length it announces.
    const std::size_t held = std::min<std::size_t>(announced, block.size() - 4);
    Archiver::ArRead reader;
    reader.readFrom(std::vector<std::uint8_t>(block.begin() + 4, block.begin() + 4 + static_cast<long>(held)));
    // Reset before reading, so fields a short archive lacks come out as defaults rather than from
    // the previous read.
    data = _Data();
    data.archive(reader);
}
