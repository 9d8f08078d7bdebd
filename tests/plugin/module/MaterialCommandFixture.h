#pragma once
// The module fixture with the helpers the command and scene-file tests share: a material
// item loaded from a sample archive, channel values, query answers, message records, the
// plug-in's log and a scratch folder of the test's own.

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
    // The message of the plug-in's newest log entry (its sub-entry), empty when none.
    std::string lastLogMessage() const;

    // Saves the current scene as a file of the test's folder; its path.
    std::string save(const std::string& name);
    // Loads a scene file as the current scene (beside the scenes already open) and lets the
    // host evaluate it, as it does after every command.
    void open(const std::string& path);

    // The entries of a command's argument popup.
    std::vector<std::string> popup(const std::string& text, unsigned argument);

    // A folder of the test's own, made new for it and removed after it.
    std::string folder;
};
