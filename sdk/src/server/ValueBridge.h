#pragma once
// The host's object value type over a plug-in's value server: values are server objects
// made by its factory, copied through the Value interface and stored through the
// StreamIO interface (a server without StreamIO stores an empty block and reads
// nothing back).

#include "zolt/core/ObjectValueTypes.h"
#include "zolt/server/ServerFactory.h"

namespace zt {
namespace Details {

class ValueBridge : public zolt::ObjectValueType {
public:
    explicit ValueBridge(zolt::Ref<ServerFactory> factory) : factory_(std::move(factory)) {}

    zolt::Ref<zolt::RefObject> make() override;
    bool copy(zolt::RefObject& to, zolt::RefObject& from) override;
    bool write(zolt::RefObject& value, zolt::ByteBlock& block) override;
    bool read(zolt::RefObject& value, zolt::ByteBlock& block) override;

private:
    zolt::Ref<ServerFactory> factory_;
};

} // namespace Details
} // namespace zt
