#pragma once

#include "pvx/format/InputValue.h"
#include "pvx/format/Recipe.h"

#include <optional>
#include <string>
#include <vector>

namespace pvx::pack {

// A value text of a numeric input type: exactly as many comma-separated numbers as the type
// has components (integers for integer types), read in the classic locale. Texts that the
// framework would read leniently (missing, extra or partial numbers) are refused, so that
// the engine's default is the framework's default.
std::optional<format::InputValue> parseNumericValue(const std::string& text, uint32_t type);

// One to four comma-separated floats, filled as an input of that many components would be.
std::optional<format::Float4> parseFloat4(const std::string& text);

// An unsigned 32-bit decimal number with nothing else.
std::optional<uint32_t> parseUid(const std::string& text);

// A comma-separated list of uids ("" is empty; a trailing comma is allowed).
std::optional<std::vector<uint32_t>> parseUidList(const std::string& text);

// UTF-8 decoded to code points the way the framework decodes string values.
std::vector<uint32_t> decodeUtf8(const std::string& text);

} // namespace pvx::pack
