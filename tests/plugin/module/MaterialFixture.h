#pragma once
// The module's host with material items made as a user makes them: "parvex.create" under
// the default shader, then "parvex.load" of an archive. Reads channels, forms and
// selections the way the host's panel does.

#include <string>
#include <vector>

#include "ParvexModuleFixture.h"

class MaterialFixture : public ParvexModuleFixture {
protected:
    using Strings = std::vector<std::string>;

    // A new material item with the archive loaded; fails the test when the load fails.
    CZtUser_Item loaded(const std::string& path);
    ZtResult load(const CZtUser_Item& item, const std::string& path);
    std::string text(const CZtUser_Item& item, const std::string& channel);
    double number(const CZtUser_Item& item, const std::string& channel);
    void set(const CZtUser_Item& item, const std::string& channel, double value);
    // The item's form command list as the host reads it.
    Strings form(const CZtUser_Item& item);
    // The values the query of a command text answers; the query's result in *rc.
    Strings queryValues(const std::string& text, ZtResult* rc = nullptr);
    // How many times a command of that name ran since the history was cleared.
    int runs(const std::string& name);
};
