#pragma once

// Looks up the inputs of a graph description by identifier.

#include <parvex/framework/package.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ParvoraTest
{

// The identifiers of a graph's inputs, in order.
inline std::vector<std::string> inputIdentifiers(const Parvora::GraphDesc& graph)
{
    std::vector<std::string> result;
    for (const Parvora::InputDescPtr& input : graph.mInputs)
        result.emplace_back(input->mIdentifier.c_str());
    return result;
}

// The input of the given identifier; throws when the graph has none.
inline const Parvora::InputDescBase& inputNamed(const Parvora::GraphDesc& graph, const char* identifier)
{
    for (const Parvora::InputDescPtr& input : graph.mInputs)
        if (input->mIdentifier == std::string(identifier))
            return *input;
    throw std::runtime_error(std::string("no input ") + identifier);
}

} // namespace ParvoraTest
