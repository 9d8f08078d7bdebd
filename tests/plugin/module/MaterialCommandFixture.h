#pragma once
// The module fixture with the helpers the command and scene-file tests share: a material
// item loaded from a sample archive, channel values, query answers, message records and
// a scratch folder of the test's own.

#include <string>

#include "ParvexModuleFixture.h"
#include "zolt/core/Value.h"

class MaterialCommandFixture : public ParvexModuleFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new material item with the sample archive loaded into it.
    CZtUser_Item loaded(const char* archive);
    // The first value a query answers ("?" marks the queried argument); the result in
    // *result. An empty value when there is none.
    zolt::Value query(const std::string& text, ZtResult* result = nullptr);
    int queryInt(const std::string& text);

    int intChannel(const CZtUser_Item& item, const std::string& name);
    std::string textChannel(const CZtUser_Item& item, const std::string& name);

    // The id of the last message a top-level command left, 0 when none.
    unsigned lastCommandMessage() const;
    // How many messages of an id were opened at once as dialogs.
    size_t openedMessages(unsigned id) const;

    // The entries of a command's argument popup.
    std::vector<std::string> popup(const std::string& text, unsigned argument);

    // A folder for the test's files, emptied first.
    std::string folder;
};
