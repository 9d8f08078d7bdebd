#pragma once

// Visibility conditions of inputs: the "visibleif" text of an input's GUI description, evaluated
// against the current values of the other inputs of the same graph instance.

#include <parvex/framework/memory.h>

#include <cstddef>
#include <cstdint>

namespace Parvora
{

class GraphInstance;
class InputInstanceBase;

// One token of a condition, or one value while it is evaluated.
struct Node
{
    enum Kind : std::int32_t
    {
        Kind_Bool = 0,
        Kind_Number = 1,
        // A reference to an input instance; the code selects the component (Operator_ComponentX..W).
        Kind_Input = 2,
        Kind_Operator = 3
    };

    union Value
    {
        bool mBool;
        float mNumber;
        const InputInstanceBase* mInput;
    };

    static Node makeBool(bool value);
    static Node makeNumber(float value);
    static Node makeInput(const InputInstanceBase* input, std::int32_t componentCode);
    static Node makeOperator(std::int32_t code);

    std::int32_t mKind;
    std::int32_t mCode;
    Value mValue;
};

// Operator codes of Node::mCode, the index into OperatorPrecedence.
enum OperatorCode : std::int32_t
{
    Operator_Or = 0,
    Operator_And = 1,
    Operator_Equal = 2,
    Operator_NotEqual = 3,
    Operator_Greater = 4,
    Operator_GreaterEqual = 5,
    Operator_Less = 6,
    Operator_LessEqual = 7,
    Operator_Add = 8,
    Operator_Subtract = 9,
    Operator_Multiply = 10,
    Operator_Divide = 11,
    Operator_Negate = 12,
    Operator_Plus = 13,
    Operator_Not = 14,
    Operator_OpenGroup = 15,
    Operator_CloseGroup = 16,
    // Components x, y, z, w of an input reference; never operators.
    Operator_ComponentX = 17,
    Operator_ComponentY = 18,
    Operator_ComponentZ = 19,
    Operator_ComponentW = 20
};

extern const int OperatorPrecedence[21];

namespace VisibleIf
{

// Whether the input should be shown: true for an empty or malformed condition.
bool EvalVisibleIf(const InputInstanceBase& input);

// The condition of the input in postfix order; empty when the condition is malformed.
deque<Node> BuildEvalQueue(const InputInstanceBase& input);

// Evaluates a postfix queue, consuming it. An empty or malformed queue gives true.
bool ProcessEvalQueue(deque<Node>& queue);

// Reads one token at the start of text (leading white space included in consumed). Answers false
// at the end of the text, with error set when the text there is not a valid token instead. Input
// references are looked up among the inputs of input's graph instance.
bool GetToken(const char* text, Node& node, std::size_t& consumed, bool& error, const InputInstanceBase& input);

// The input instance of the graph instance whose identifier equals the text exactly, or null.
const InputInstanceBase* FindParvexInput(const GraphInstance& graphInstance, const string& identifier);

// The number or truth value of an input-reference node at the input's current value; any other
// node is answered unchanged.
Node ResolveParvexInputNode(const Node& node);

// True for an operator node.
bool IsCommand(const Node& node);

// Number of components an input reference may select for the input type code.
int GetRequiredInputComponentCount(int typeCode);

} // namespace VisibleIf
} // namespace Parvora
