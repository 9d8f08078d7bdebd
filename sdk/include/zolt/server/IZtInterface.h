#pragma once
// Base of every host interface a server object offers. Each interface class names its
// GUID text and its short name ("Package", "Command", ...); the host finds an
// interface of a server object by GUID (zt::ServerObject::Query).

#include <string>

namespace zt {

class IZtInterface {
public:
    virtual ~IZtInterface() = default;
};

// The GUID text of a host interface by its short name; empty when unknown.
std::string LookupGUID(const std::string& interfaceName);
// The short name of an interface by GUID text (any letter case); empty when unknown.
std::string InterfaceName(const std::string& guid);

} // namespace zt
