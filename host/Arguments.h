#pragma once
// The arguments of a host command line: positional ones in order and named ones
// ("time:1.5"), read as texts, numbers or items of the current scene.

#include <map>
#include <string>
#include <vector>

#include "zolt/CommandText.h"

namespace zolt {
class Item;
class Scene;
} // namespace zolt

namespace zolt::headless {

class Arguments {
public:
    // What a command takes besides positional arguments.
    struct Takes {
        std::vector<std::string> names; // the named arguments it reads
        // Its positional arguments are paths (or alias names): a word NAME:REST whose NAME
        // is not taken is one positional argument, whole (keep:t.zscene, keep:).
        bool paths = false;
    };

    // False with a reason for a query ('?') or a name given twice.
    bool read(const zt::ParsedCommand& command, std::string& error);
    // The same for a command that takes what takes says; false with a usage reason for a
    // named argument it does not take.
    bool read(const zt::ParsedCommand& command, const Takes& takes, std::string& error);

    size_t count() const { return positional_.size(); }
    const std::string& at(size_t index) const { return positional_.at(index); }
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& name) const { return named_.count(name) != 0; }
    // A named argument, or the fallback when it was not given.
    std::string named(const std::string& name, const std::string& fallback) const;
    // Names given that are not in the list; empty when all are known.
    std::string unknownName(const std::vector<std::string>& known) const;

    // A whole number or a float from text (locale-independent); false when the text
    // is not entirely one.
    static bool toInt(const std::string& text, int& out);
    static bool toDouble(const std::string& text, double& out);
    // A result code in hex ("0x80000000") or decimal.
    static bool toCode(const std::string& text, unsigned& out);
    // An item of the scene by identity or unique name.
    static Item* item(Scene* scene, const std::string& name);

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> named_;
};

} // namespace zolt::headless
