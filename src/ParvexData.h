#pragma once
// The value type "Vdl.DataSrv" of the material item's "Vdl.InternalData" channel, in
// which scenes of the older release keep the item's record: the archive path, the
// outputs that had items, the image and value inputs, and the item. The host hands the
// stored bytes to io_Read, which reads the record from them; io_Write writes the same
// bytes back, so saving an old scene again loses nothing. Nothing writes a new record.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "zolt/sdk.h"

namespace Archiver {
class ArRead;
}
class TweakBase;

// An item stored by its identity only; reading it does not look the item up.
class CZtUser_ItemArchivable : public CZtUser_Item {
public:
    void archive(Archiver::ArRead& reader);

    std::string identity;
};

class ParvexData : public CZtImpl_Value, public CZtImpl_StreamIO {
public:
    struct _Data {
        struct Output {
            void archive(Archiver::ArRead& reader);

            CZtUser_ItemArchivable firstItem;  // empty identity: the output had no item
            CZtUser_ItemArchivable secondItem;
            CZtUser_Image image;               // not stored
            void* handle = nullptr;            // not stored
        };
        struct ImageInput {
            void archive(Archiver::ArRead& reader);

            void* handle = nullptr; // not stored
            CZtUser_Item item;      // not stored
            struct {
                std::string text;
            } source;
        };
        struct ValueInput {
            explicit ValueInput(TweakBase* t = nullptr) : tweak(t) {}
            void archive(Archiver::ArRead& reader);

            TweakBase* tweak; // not stored
            std::uint32_t value = 0;
        };

        void archive(Archiver::ArRead& reader);

        std::uint32_t numberA = 0;
        std::uint32_t numberB = 0;
        std::string pvxarPath;
        std::vector<std::uint8_t> byteData; // not stored
        std::unordered_map<std::string, Output> outputs;
        std::unordered_map<std::string, ImageInput> imageInputs;
        std::unordered_map<std::string, ValueInput> valueInputs;
        CZtUser_ItemArchivable item;
    };

    // Registers the server "Vdl.DataSrv" (Value, StreamIO).
    static void init_Type();

    // Copies the record and the stored bytes of another "Vdl.DataSrv" value.
    ZtResult val_Copy(zolt::RefObject* other) override;
    unsigned val_Type() override { return 0; }
    // Writes back the bytes last read (nothing for a value never read).
    ZtResult io_Write(zolt::ByteBlock* stream) override;
    // Keeps the block's bytes and reads the record from them: a 4-byte length, then the
    // archive. A length of 0 leaves the record as it is; a length beyond what the block
    // holds reads only what it holds. Always answers 0.
    ZtResult io_Read(zolt::ByteBlock* stream) override;

    // Reads the record from a block's bytes as io_Read does.
    void readBlock(const std::vector<std::uint8_t>& block);

    _Data data;
    // The bytes last read, empty for a new value.
    std::vector<std::uint8_t> mBytes;
};
