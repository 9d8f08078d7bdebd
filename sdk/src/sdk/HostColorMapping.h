#pragma once
// The host's colour mapping object handed out through the SDK: a counted
// IZtColorMapping over a colour mapping of the host's image core.

#include <memory>

#include "zolt/sdk/IZtColorMapping.h"

#include "image/ColorMapping.h"

namespace zolt::Details {

class HostColorMapping : public IZtColorMapping {
public:
    explicit HostColorMapping(std::shared_ptr<host::ColorMapping> mapping) : mapping_(std::move(mapping)) {}

    const char* Name() const override { return mapping_->Name().c_str(); }
    ZtResult FromLinearFast(float* rgba, unsigned count) const override;

private:
    std::shared_ptr<host::ColorMapping> mapping_;
};

} // namespace zolt::Details
