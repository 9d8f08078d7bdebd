#pragma once
// A host with a current scene and a "Parvex" material item (MaterialItemFixture), plus
// graph instances made from a description written in the test (no linker involved).

#include <memory>
#include <string>

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/packagedesc.h>

#include "MaterialItemFixture.h"

class GraphFixture : public MaterialItemFixture {
protected:
    void TearDown() override;

    // Opens a description XML as a package and makes one instance of its first graph.
    void loadGraph(const std::string& xml);
    // The input with that identifier of the instance; fails the test when absent.
    Parvora::InputInstanceBase* input(const std::string& identifier);
    template <class Input>
    Input& inputAs(const std::string& identifier)
    {
        Input* typed = dynamic_cast<Input*>(input(identifier));
        if (!typed)
            throw std::runtime_error("input of another kind: " + identifier);
        return *typed;
    }
    std::unique_ptr<Parvora::PackageDesc> package;
    Parvora::shared_ptr<Parvora::GraphInstance> graph;
};

// One graph with an input of every kind, used by the tweak tests.
extern const char* const kEveryInputXml;
