#pragma once
// "parvex.selectgraph": makes another graph of the archive the material item's current
// graph: the clips of the outputs shown so far go, the item is set up for the chosen
// graph, and the outputs that were active on it come back. Its query answers the
// current graph index; its popup lists the archive's graph labels in archive order.

#include <string>

#include "zolt/sdk.h"

class ParvexCmdSelectGraph : public CZtBasicCommand {
public:
    // The labels of the graphs registered under a key, read anew at every count, so a
    // popup the host still holds after a reload shows the entry of that moment.
    class GraphPopup : public CZtUIListPopup {
    public:
        explicit GraphPopup(std::string key) : mParvexName(std::move(key)) {}
        void UpdateLists() override;

    private:
        std::string mParvexName;
    };

    ParvexCmdSelectGraph();

    static void init_Type();

    void cmd_Execute(unsigned flags) override;
    ZtResult cmd_Query(unsigned index, zolt::ValueArray* vaQuery) override;
    unsigned basic_CmdFlags() override;
    bool basic_ButtonName(std::string& name) override;
    CZtImpl_UIValueHints* atrui_UIValue(unsigned index) override;

    // True when the arguments name what the command needs; fills the members.
    bool parse();

private:
    std::string mParvexName;
    unsigned int mGraphIndex = 0;
    CZtUser_Item mItem;
};
