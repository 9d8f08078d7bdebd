/*
 * Evaluates an input's visible-if condition text to decide whether the input is shown. GetToken
 * splits the text into number, boolean, input-reference and operator nodes. BuildEvalQueue
 * reorders them into postfix with an operator stack, reading '+' and '-' as prefix or infix by
 * their position. ProcessEvalQueue then replaces input references with their current values and
 * reduces the postfix on a value stack. An empty condition, a text that fails to tokenize or has
 * unbalanced groups, and a queue short of operands all give visible.
 */
#include <parvex/framework/visibleif.h>

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/inputinstance.h>

#include <cstring>
#include <locale.h>
#include <stdlib.h>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace Parvora
{

// Indexed by operator code, in the order of the comments below. A higher value binds tighter.
// BuildEvalQueue compares these only for binary operators, so the group and component entries are
// never consulted there.
const int OperatorPrecedence[21] = {
    0,          // ||
    1,          // &&
    2, 2,       // == !=
    3, 3, 3, 3, // > >= < <=
    4, 4,       // + -
    5, 5,       // * /
    6, 6, 6,    // unary - unary + !
    7, 7,       // ( )
    8, 8, 8, 8  // components x y z w
};

Node Node::makeBool(bool value)
{
    Node node{Kind_Bool, 0, {}};
    node.mValue.mBool = value;
    return node;
}

Node Node::makeNumber(float value)
{
    Node node{Kind_Number, 0, {}};
    node.mValue.mNumber = value;
    return node;
}

Node Node::makeInput(const InputInstanceBase* input, std::int32_t componentCode)
{
    Node node{Kind_Input, componentCode, {}};
    node.mValue.mInput = input;
    return node;
}

Node Node::makeOperator(std::int32_t code)
{
    Node node{Kind_Operator, code, {}};
    // Operator nodes carry their meaning in mCode; setting the union still gives it a defined
    // content.
    node.mValue.mBool = false;
    return node;
}

namespace VisibleIf
{
namespace
{

constexpr std::size_t MaxIdentifierLength = 127;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isIdentifierCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Reads a floating-point number as the C library's "%f" conversion does in the "C" locale, so
// that "." is the decimal point whatever the process locale is. Answers the end of the number,
// or text itself when none begins there.
const char* readNumber(const char* text, float& value)
{
    // The C locale is created once and kept for the life of the process. If it cannot be created,
    // no number is ever read, and numeric text then fails as an unknown token.
    static const locale_t classicLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (classicLocale == static_cast<locale_t>(0))
        return text;
    char* end = const_cast<char*>(text);
    // GetToken consumes '+' and '-' before calling here, so the text never starts with a sign.
    value = strtof_l(text, &end, classicLocale);
    return end;
}

// Matches an input reference, input["name"] or input.name, at text. Answers the length matched
// (0 when none) and the name.
std::size_t matchInputReference(const char* text, string& name)
{
    static const char keyword[] = "input";
    const std::size_t keywordLength = sizeof(keyword) - 1;
    // Both forms need the exact lowercase keyword. For example, input["size"] matches 13
    // characters and input.size matches 10.
    if (std::strncmp(text, keyword, keywordLength) != 0)
        return 0;
    const char* position = text + keywordLength;
    if (position[0] == '[' && position[1] == '"')
    {
        const char* begin = position + 2;
        const char* end = begin;
        while (isIdentifierCharacter(*end))
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - begin);
        // The bracket form refuses names longer than 127 characters outright.
        if (length == 0 || length > MaxIdentifierLength || end[0] != '"' || end[1] != ']')
            return 0;
        name.assign(begin, length);
        return static_cast<std::size_t>(end + 2 - text);
    }
    if (position[0] == '.')
    {
        const char* begin = position + 1;
        const char* end = begin;
        // The dot form stops after 127 characters instead. The rest of a longer name is left for
        // the next token, which then fails as unknown text.
        while (isIdentifierCharacter(*end) && static_cast<std::size_t>(end - begin) < MaxIdentifierLength)
            ++end;
        if (end == begin)
            return 0;
        name.assign(begin, end);
        return static_cast<std::size_t>(end - text);
    }
    return 0;
}

int operatorOfTwoCharacters(const char* text)
{
    static const struct
    {
        char text[3];
        int code;
    } operators[] = {
        {"||", Operator_Or},    {"&&", Operator_And},          {"==", Operator_Equal},
        {"!=", Operator_NotEqual}, {">=", Operator_GreaterEqual}, {"<=", Operator_LessEqual},
    };
    // Called only when text[0] is not NUL, so reading text[1] stays inside the string.
    for (const auto& entry : operators)
        if (text[0] == entry.text[0] && text[1] == entry.text[1])
            return entry.code;
    return -1;
}

int operatorOfOneCharacter(char c)
{
    switch (c)
    {
    case '!': return Operator_Not;
    case '(':
    // Square brackets group exactly as parentheses do, and either kind may close the other.
    case '[': return Operator_OpenGroup;
    case ')':
    case ']': return Operator_CloseGroup;
    case '*': return Operator_Multiply;
    case '/': return Operator_Divide;
    // '<' and '>' are reached only after the two-character check has ruled out "<=" and ">=".
    case '<': return Operator_Less;
    case '>': return Operator_Greater;
    default: return -1;
    }
}

bool isPrefixOperator(int code)
{
    return code == Operator_Negate || code == Operator_Plus || code == Operator_Not;
}

float asNumber(const Node& node)
{
    if (node.mKind == Node::Kind_Bool)
        return node.mValue.mBool ? 1.0f : 0.0f;
    return node.mValue.mNumber;
}

bool asBool(const Node& node)
{
    if (node.mKind == Node::Kind_Bool)
        return node.mValue.mBool;
    // A NaN is not equal to 0 and so counts true.
    return node.mValue.mNumber != 0.0f;
}

Node applyBinary(int code, const Node& left, const Node& right)
{
    const float a = asNumber(left);
    const float b = asNumber(right);
    switch (code)
    {
    case Operator_Or: return Node::makeBool(asBool(left) || asBool(right));
    case Operator_And: return Node::makeBool(asBool(left) && asBool(right));
    case Operator_Equal: return Node::makeBool(a == b);
    case Operator_NotEqual: return Node::makeBool(a != b);
    case Operator_Greater: return Node::makeBool(a > b);
    case Operator_GreaterEqual: return Node::makeBool(a >= b);
    case Operator_Less: return Node::makeBool(a < b);
    case Operator_LessEqual: return Node::makeBool(a <= b);
    case Operator_Add: return Node::makeNumber(a + b);
    case Operator_Subtract: return Node::makeNumber(a - b);
    case Operator_Multiply: return Node::makeNumber(a * b);
    // Any code not listed above divides. Or and And use truth values, while every other operator
    // uses numbers, with booleans counted as 1 or 0.
    default: return Node::makeNumber(a / b);
    }
}

Node applyUnary(int code, const Node& operand)
{
    switch (code)
    {
    case Operator_Negate: return Node::makeNumber(-asNumber(operand));
    case Operator_Plus: return Node::makeNumber(asNumber(operand));
    // Any code other than Negate and Plus is taken as Not.
    default: return Node::makeBool(!asBool(operand));
    }
}

} // namespace

bool IsCommand(const Node& node)
{
    return node.mKind == Node::Kind_Operator;
}

int GetRequiredInputComponentCount(int typeCode)
{
    // Component count per input type code. For example, code 2 needs 3 components and code 8 needs
    // 2. A code outside 0 to 10 counts as 1.
    static const int counts[11] = {1, 2, 3, 4, 1, 1, 1, 1, 2, 3, 4};
    return typeCode >= 0 && typeCode <= 10 ? counts[typeCode] : 1;
}

const InputInstanceBase* FindParvexInput(const GraphInstance& graphInstance, const string& identifier)
{
    // The first input with the identifier wins, and null entries are skipped.
    for (const InputInstancePtr& input : graphInstance.getInputs())
        if (input && input->mDesc.mIdentifier == identifier)
            return input.get();
    return nullptr;
}

bool GetToken(const char* text, Node& node, std::size_t& consumed, bool& error, const InputInstanceBase& input)
{
    // consumed counts from text, including the leading blanks. The caller advances by it, so
    // blanks are never seen twice.
    error = false;
    const char* position = text;
    while (isBlank(*position))
        ++position;
    const auto take = [&](const Node& token, const char* end) {
        node = token;
        consumed = static_cast<std::size_t>(end - text);
        return true;
    };

    // Signs are taken before numbers, so "-1" is a Subtract token followed by 1. BuildEvalQueue
    // turns it into Negate when an operand is expected.
    if (*position == '-')
        return take(Node::makeOperator(Operator_Subtract), position + 1);
    if (*position == '+')
        return take(Node::makeOperator(Operator_Add), position + 1);

    float number = 0.0f;
    const char* numberEnd = readNumber(position, number);
    if (numberEnd != position)
        return take(Node::makeNumber(number), numberEnd);

    if (position[0] != '\0')
    {
        const int twoCharacters = operatorOfTwoCharacters(position);
        if (twoCharacters >= 0)
            return take(Node::makeOperator(twoCharacters), position + 2);
    }
    const int oneCharacter = operatorOfOneCharacter(*position);
    if (oneCharacter >= 0)
        return take(Node::makeOperator(oneCharacter), position + 1);

    string name;
    const std::size_t referenceLength = matchInputReference(position, name);
    if (referenceLength != 0)
    {
        const char* end = position + referenceLength;
        const InputInstanceBase* referenced = FindParvexInput(input.mParentGraph, name);
        if (referenced == nullptr)
            return take(Node::makeBool(true), end);
        int componentCode = Operator_ComponentX;
        if (end[0] == '.' && (end[1] == 'x' || end[1] == 'y' || end[1] == 'z' || end[1] == 'w'))
        {
            const int component = end[1] == 'x' ? 1 : end[1] == 'y' ? 2 : end[1] == 'z' ? 3 : 4;
            // Naming a component beyond the input's count, such as .z on a two-component input, is
            // an error. BuildEvalQueue then gives up on the whole condition.
            if (component > GetRequiredInputComponentCount(referenced->mDesc.mType))
            {
                error = true;
                consumed = static_cast<std::size_t>(end - text);
                return false;
            }
            // Without a component suffix, the reference reads the first component.
            componentCode = Operator_ComponentX + component - 1;
            end += 2;
        }
        return take(Node::makeInput(referenced, componentCode), end);
    }

    // Matched as a prefix only, so "trueish" reads true and then fails on "ish".
    if (std::strncmp(position, "true", 4) == 0)
        return take(Node::makeBool(true), position + 4);
    if (std::strncmp(position, "false", 5) == 0)
        return take(Node::makeBool(false), position + 5);

    consumed = static_cast<std::size_t>(position - text);
    // At the end of the text this reports no error, which ends the token loop normally. Any other
    // unreadable character is an error.
    error = *position != '\0';
    return false;
}

deque<Node> BuildEvalQueue(const InputInstanceBase& input)
{
    deque<Node> output;
    vector<int> operators;
    const char* position = input.mDesc.mGuiVisibleIf.c_str();
    // True at the start and after an operator other than a close group: a sign there is a prefix.
    bool expectOperand = true;

    for (;;)
    {
        Node token{};
        std::size_t consumed = 0;
        bool error = false;
        if (!GetToken(position, token, consumed, error, input))
        {
            if (error)
                return deque<Node>();
            break;
        }
        position += consumed;

        if (!IsCommand(token))
        {
            output.push_back(token);
            expectOperand = false;
            continue;
        }

        int code = token.mCode;
        if (expectOperand && code == Operator_Add)
            code = Operator_Plus;
        else if (expectOperand && code == Operator_Subtract)
            code = Operator_Negate;

        if (code == Operator_OpenGroup)
        {
            operators.push_back(code);
        }
        else if (code == Operator_CloseGroup)
        {
            while (!operators.empty() && operators.back() != Operator_OpenGroup)
            {
                output.push_back(Node::makeOperator(operators.back()));
                operators.pop_back();
            }
            if (operators.empty())
                return deque<Node>();
            operators.pop_back();
        }
        else if (isPrefixOperator(code))
        {
            // A prefix operator has no left operand to take from the stack: it is pushed as is,
            // so stacked prefix operators apply from the right.
            operators.push_back(code);
        }
        else
        {
            // Using ">=" pops operators of equal precedence, so binary operators group from the
            // left: "8-2-1" gives 8 2 - 1 -.
            while (!operators.empty() && operators.back() != Operator_OpenGroup &&
                   OperatorPrecedence[operators.back()] >= OperatorPrecedence[code])
            {
                output.push_back(Node::makeOperator(operators.back()));
                operators.pop_back();
            }
            operators.push_back(code);
        }
        // After an operand, an operator sign is infix. After a close group, the same holds, so
        // "(a)-b" subtracts.
        expectOperand = code != Operator_CloseGroup;
    }

    while (!operators.empty())
    {
        // An open group still on the stack at the end means it was never closed.
        if (operators.back() == Operator_OpenGroup)
            return deque<Node>();
        output.push_back(Node::makeOperator(operators.back()));
        operators.pop_back();
    }
    return output;
}

Node ResolveParvexInputNode(const Node& node)
{
    if (node.mKind != Node::Kind_Input || node.mValue.mInput == nullptr)
        return node;
    const InputInstanceBase& input = *node.mValue.mInput;
    const InputDescBase& desc = input.mDesc;
    // Inputs that are not numerical read as 0.
    const auto* numerical = dynamic_cast<const InputInstanceNumericalBase*>(&input);
    if (numerical == nullptr)
        return Node::makeNumber(0.0f);

    std::size_t component = node.mCode >= Operator_ComponentX && node.mCode <= Operator_ComponentW
                                ? static_cast<std::size_t>(node.mCode - Operator_ComponentX)
                                : 0;
    // Each component takes 4 bytes. A component that lies beyond the raw data falls back to the
    // first one. For example, z (index 2) needs 12 bytes, so with 8 bytes the first component is
    // read.
    if ((component + 1) * 4 > numerical->getRawSize())
        component = 0;
    const unsigned char* raw = static_cast<const unsigned char*>(numerical->getRawData()) + component * 4;

    if (isFloatType(desc.mType))
    {
        float value = 0.0f;
        std::memcpy(&value, raw, sizeof(value));
        return Node::makeNumber(value);
    }
    std::int32_t value = 0;
    std::memcpy(&value, raw, sizeof(value));
    // Only integer inputs shown as a toggle button read as booleans. Other integers become floats.
    if (desc.mType == InputType_Integer && desc.mGuiWidget == GuiWidget_Togglebutton)
        return Node::makeBool(value != 0);
    return Node::makeNumber(static_cast<float>(value));
}

// Consumes the queue. Input references are read here, at evaluation time, so each call sees the
// inputs' current values.
bool ProcessEvalQueue(deque<Node>& queue)
{
    if (queue.empty())
        return true;
    vector<Node> values;
    while (!queue.empty())
    {
        Node node = queue.front();
        queue.pop_front();
        if (node.mKind == Node::Kind_Input)
            node = ResolveParvexInputNode(node);
        if (!IsCommand(node))
        {
            values.push_back(node);
            continue;
        }

        const int code = node.mCode;
        const std::size_t operands =
            code >= Operator_Or && code <= Operator_Divide ? 2 : isPrefixOperator(code) ? 1 : 0;
        // Group and component codes left in the queue, and operators short of operands, abandon
        // evaluation and give visible.
        if (operands == 0 || values.size() < operands)
        {
            queue.clear();
            return true;
        }
        if (operands == 2)
        {
            const Node right = values.back();
            values.pop_back();
            const Node left = values.back();
            values.back() = applyBinary(code, left, right);
        }
        else
        {
            values.back() = applyUnary(code, values.back());
        }
    }
    // A result other than a single value, such as "2 3", gives visible.
    return values.size() == 1 ? asBool(values.front()) : true;
}

bool EvalVisibleIf(const InputInstanceBase& input)
{
    if (input.mDesc.mGuiVisibleIf.empty())
        return true;
    // The text is parsed again on every call.
    deque<Node> queue = BuildEvalQueue(input);
    return ProcessEvalQueue(queue);
}

} // namespace VisibleIf
} // namespace Parvora
