/*
 * Follows TinyXML's reading of a NUL-terminated text without building a tree, to tell how deep its
 * elements nest, whether TinyXML's UTF-8 stepping would read past the terminating NUL, and, on
 * request, where character references to code points from U+0080 up sit. scanNesting builds a
 * Scanner whose run() calls document(), which sends each top-level node through identify() to
 * element() or leaf(); element() walks nested elements in a loop with mOpen as an explicit stack,
 * so deep input never deepens the scan's own call stack. The encoding flags start from the
 * caller's ScanEncoding, switch to UTF-8 on a byte-order mark, and otherwise are settled by the
 * first declaration's encoding; they decide how character() steps and how entity() decodes. The
 * scan stops at the first start tag deeper than the limit and keeps its position for the line
 * report.
 */
#include "NestingScan.h"

#include <tinyxml.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace xmlguard
{
namespace detail
{
namespace
{

// The node kinds identify() tells apart; None means no '<' follows the white space, which ends the
// top-level loop in document().
enum class NodeKind
{
    None,
    Declaration,
    Comment,
    CData,
    Unknown,
    Element,
};

// Character classes as TinyXML tests them: the C library's (in the process's locale), and bytes
// from 127 up count as letters. Looked up once per scan.
struct CharacterClasses
{
    // Each table is indexed by the byte read as unsigned char.
    bool space[256];
    bool alpha[256];
    bool alphaNum[256];

    // '\n' and '\r' are spaces whatever the locale says, and bytes from 127 up are letters and
    // name characters without asking the C library, so isalpha and isalnum only see 0 to 126.
    CharacterClasses()
    {
        for (int c = 0; c < 256; ++c)
        {
            space[c] = std::isspace(c) != 0 || c == '\n' || c == '\r';
            alpha[c] = c < 127 ? std::isalpha(c) != 0 : true;
            alphaNum[c] = c < 127 ? std::isalnum(c) != 0 : true;
        }
    }
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// -1 marks a byte that is not a hex digit; both reference readers take it as a malformed
// reference.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only ASCII bytes are lowered, through tolower in the current locale; a byte such as 0xC9
// compares as it stands.
int lowerAscii(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 128 ? std::tolower(u) : u;
}

// Codes from 0x200000 up append nothing. Worked example: 0xE9 gives 0xC0|(0xE9>>6) = 0xC3 and
// 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x200000)
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// State for one scan of one text: the encoding flags, the stack of open element names, the deepest
// depth met and where the limit was passed.
class Scanner
{
public:
    // With ScanEncoding::Unknown both flags stay false until document() sees a byte-order mark or
    // a declaration; a null references pointer means no positions are collected.
    Scanner(const char* text, ScanEncoding encoding, std::size_t stopAbove, std::vector<ByteReference>* references)
        : mText(text), mUnknown(encoding == ScanEncoding::Unknown), mUtf8(encoding == ScanEncoding::Utf8),
          mStopAbove(stopAbove), mReferences(references)
    {
    }

    bool isWhiteSpace(char c) const { return mClasses.space[static_cast<unsigned char>(c)]; }
    bool isAlpha(unsigned char c) const { return mClasses.alpha[c]; }
    bool isAlphaNum(unsigned char c) const { return mClasses.alphaNum[c]; }

    // Depth is at most mStopAbove + 1, since the first start tag past the limit ends the scan;
    // line is set only in that case.
    Nesting run()
    {
        document(mText);
        Nesting nesting;
        nesting.depth = mDeepest;
        nesting.stepsPastEnd = mStepsPastEnd;
        if (mTooDeepAt != nullptr)
            nesting.line = lineOf(mTooDeepAt);
        return nesting;
    }

private:
    // Every function below answers where TinyXML's function of the same job continues, or null
    // where it fails. A position at the terminating NUL stands for any position TinyXML reaches
    // past it (inside its zero padding): every caller treats both as the end of the text.

    const char* skipWhiteSpace(const char* p) const
    {
        // A null position from a failed step passes through unchanged, so callers can chain steps
        // and test once.
        if (p == nullptr || *p == '\0')
            return p;
        if (mUtf8)
        {
            // In UTF-8 the byte-order mark EF BB BF and the sequences EF BF BE and EF BF BF are
            // skipped like white space, anywhere white space is skipped.
            while (*p != '\0')
            {
                const auto* u = reinterpret_cast<const unsigned char*>(p);
                const bool byteOrderMark =
                    u[0] == 0xEF && ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)));
                if (byteOrderMark)
                {
                    p += 3;
                    continue;
                }
                if (!isWhiteSpace(*p))
                    break;
                ++p;
            }
            return p;
        }
        while (*p != '\0' && isWhiteSpace(*p))
            ++p;
        return p;
    }

    // TinyXML's prefix comparison: true when the text at p begins with tag.
    static bool startsWith(const char* p, const char* tag, bool ignoreCase)
    {
        // An empty text never matches, not even an empty tag.
        if (p == nullptr || *p == '\0')
            return false;
        if (ignoreCase)
        {
            while (*p != '\0' && *tag != '\0' && lowerAscii(*p) == lowerAscii(*tag))
                ++p, ++tag;
        }
        else
        {
            while (*p != '\0' && *tag != '\0' && *p == *tag)
                ++p, ++tag;
        }
        // The whole tag must be consumed; a text that ends early, such as "<?x" against "<?xml",
        // does not match.
        return *tag == '\0';
    }

    // Used for end-tag names, which are views into the text with no NUL of their own, so the tag's
    // length comes from its size.
    static bool startsWith(const char* p, std::string_view tag)
    {
        if (p == nullptr || *p == '\0')
            return false;
        std::size_t i = 0;
        while (p[i] != '\0' && i < tag.size() && p[i] == tag[i])
            ++i;
        return i == tag.size();
    }

    // A reference at '&'; the decoded character is appended to out when it is given.
    const char* entity(const char* p, std::string* out) const
    {
        // A numeric reference needs a byte after "&#". Its digits are read backwards from the
        // first ';' to the 'x' or '#': "&#233;" gives 3·1 + 3·10 + 2·100 = 233.
        if (p[1] == '#' && p[2] != '\0')
        {
            unsigned long code = 0;
            unsigned multiplier = 1;
            const char* end = nullptr;
            // Only a lowercase 'x' selects hex; "&#X41;" goes to the decimal branch, where 'X' is
            // not a digit and the reference fails.
            if (p[2] == 'x')
            {
                if (p[3] == '\0')
                    return nullptr;
                // No ';' after the digits fails the reference, and through character() and
                // readText() the text or attribute holding it.
                end = std::strchr(p + 3, ';');
                if (end == nullptr)
                    return nullptr;
                for (const char* q = end - 1; *q != 'x'; --q)
                {
                    const int digit = hexDigit(*q);
                    if (digit < 0)
                        return nullptr;
                    code += multiplier * static_cast<unsigned>(digit);
                    multiplier *= 16;
                }
            }
            else
            {
                end = std::strchr(p + 2, ';');
                if (end == nullptr)
                    return nullptr;
                for (const char* q = end - 1; *q != '#'; --q)
                {
                    if (!isDigit(*q))
                        return nullptr;
                    code += multiplier * static_cast<unsigned>(*q - '0');
                    multiplier *= 10;
                }
            }
            // In UTF-8 the code becomes its UTF-8 bytes; otherwise only its lowest byte is kept,
            // e.g. "&#x1E9;" yields 0xE9.
            if (out != nullptr)
            {
                if (mUtf8)
                    appendUtf8(*out, code);
                else
                    *out += static_cast<char>(code);
            }
            // References are collected only while the text is not read as UTF-8, where a single
            // low byte would be kept, and never inside the declaration.
            if (mReferences != nullptr && !mUtf8 && !mInDeclaration)
                noteByteReference(p, end);
            return end + 1;
        }
        static const struct
        {
            const char* text;
            char character;
        } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        // Only the five predefined entities are matched, case-sensitively and with their ';'.
        for (const auto& known : named)
        {
            const std::size_t length = std::strlen(known.text);
            if (std::strncmp(known.text, p, length) == 0)
            {
                if (out != nullptr)
                    *out += known.character;
                return p + length;
            }
        }
        // An unknown reference: TinyXML drops the '&' and goes on after it.
        return p + 1;
    }

    // Keeps the reference from p to end (its ';') when it is well-formed and names a character
    // from U+0080 up.
    void noteByteReference(const char* p, const char* end) const
    {
        // The digits are read again, forwards and with a ceiling: once the value passes 0x10FFFF
        // the reference is dropped, so long digit runs cannot wrap.
        const bool hex = p[2] == 'x';
        const char* digits = p + (hex ? 3 : 2);
        // An empty digit run, as in "&#;" or "&#x;", is not kept.
        if (digits == end)
            return;
        std::uint32_t code = 0;
        for (const char* q = digits; q < end; ++q)
        {
            const int digit = hex ? hexDigit(*q) : (isDigit(*q) ? *q - '0' : -1);
            if (digit < 0)
                return;
            code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            if (code > 0x10FFFF)
                return;
        }
        // Codes below U+0080 already read the same either way, and surrogates D800 to DFFF have no
        // UTF-8 form, so neither is kept.
        if (code < 0x80 || (code >= 0xD800 && code <= 0xDFFF))
            return;
        // Offsets into mText, from the '&' to one past the ';', which withUtf8References copies
        // around.
        mReferences->push_back({static_cast<std::size_t>(p - mText), static_cast<std::size_t>(end + 1 - mText), code});
    }

    // One character: a UTF-8 sequence of the length its lead byte gives, a reference, or a byte.
    const char* character(const char* p, std::string* out)
    {
        // Outside UTF-8 every byte is one character; in UTF-8 the length comes from TinyXML's own
        // table, so the scan steps exactly where TinyXML steps.
        const int length = mUtf8 ? TiXmlBase::utf8ByteTable[static_cast<unsigned char>(*p)] : 1;
        if (length == 1)
        {
            if (*p == '&')
                return entity(p, out);
            if (out != nullptr)
                *out += *p;
            return p + 1;
        }
        // A lead byte the table gives zero or less is taken as a failure.
        if (length <= 0)
            return nullptr;
        for (int i = 0; i < length; ++i)
        {
            // Worked example: a text ending in a lone 0xE2 lead byte has length 3 and a NUL at
            // p[1], so mStepsPastEnd is set and the NUL's position is answered, which every caller
            // takes as the end of the text.
            if (p[i] == '\0')
            {
                mStepsPastEnd = true; // TinyXML steps past the NUL here
                return p + i;
            }
        }
        if (out != nullptr)
            out->append(p, static_cast<std::size_t>(length));
        return p + length;
    }

    // Text up to endTag; answers the position after endTag, null when the text ends first.
    const char* readText(const char* p, const char* endTag, bool trimWhiteSpace, std::string* out)
    {
        // Trimming is used for text content, where white-space bytes are stepped over one at a
        // time; attribute values and CDATA send every byte through character().
        if (trimWhiteSpace)
            p = skipWhiteSpace(p);
        const char end = endTag[0];
        // A one-byte end tag is compared byte by byte, a longer one through startsWith.
        const bool oneCharacter = endTag[1] == '\0';
        while (p != nullptr && *p != '\0' && (oneCharacter ? *p != end : !startsWith(p, endTag, false)))
        {
            if (trimWhiteSpace && isWhiteSpace(*p))
                ++p;
            else
                p = character(p, out);
        }
        // A found end tag is stepped over; a text that ends right after it also answers null, e.g.
        // an attribute value whose closing quote is the last byte.
        if (p != nullptr && *p != '\0')
            p += std::strlen(endTag);
        return p != nullptr && *p != '\0' ? p : nullptr;
    }

    const char* readName(const char* p, std::string_view& name) const
    {
        // A name starts with a letter (any byte from 127 up counts) or '_' and goes on over name
        // characters, '_', '-', '.' and ':'; the view points into mText, not a copy.
        if (p == nullptr || *p == '\0' || !(isAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
            return nullptr;
        const char* start = p;
        while (*p != '\0' && (isAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' ||
                              *p == ':'))
            ++p;
        name = std::string_view(start, static_cast<std::size_t>(p - start));
        return p;
    }

    const char* attribute(const char* p, std::string_view& name, std::string* value)
    {
        // The text ending anywhere before the value, or a missing '=', fails the attribute.
        p = skipWhiteSpace(p);
        if (p == nullptr || *p == '\0')
            return nullptr;
        p = readName(p, name);
        if (p == nullptr || *p == '\0')
            return nullptr;
        p = skipWhiteSpace(p);
        if (*p != '=')
            return nullptr;
        p = skipWhiteSpace(p + 1);
        if (*p == '\0')
            return nullptr;
        // Quoted values go through readText untrimmed, so references in them are decoded and noted
        // like those in text.
        if (*p == '\'')
            return readText(p + 1, "'", false, value);
        if (*p == '"')
            return readText(p + 1, "\"", false, value);
        // An unquoted value runs to white space, '/' or '>'; a quote inside it is an error.
        while (*p != '\0' && !isWhiteSpace(*p) && *p != '/' && *p != '>')
        {
            if (*p == '\'' || *p == '"')
                return nullptr;
            if (value != nullptr)
                *value += *p;
            ++p;
        }
        return p;
    }

    // The order matters: comments and CDATA are tested before the general "<!", and "<?xml"
    // ignores case. A '<' followed by anything that cannot start a name, such as "<?pi" or "< a",
    // is Unknown.
    NodeKind identify(const char* p) const
    {
        p = skipWhiteSpace(p);
        if (p == nullptr || *p != '<')
            return NodeKind::None;
        if (startsWith(p, "<?xml", true))
            return NodeKind::Declaration;
        if (startsWith(p, "<!--", false))
            return NodeKind::Comment;
        if (startsWith(p, "<![CDATA[", false))
            return NodeKind::CData;
        if (startsWith(p, "<!", false))
            return NodeKind::Unknown;
        if (isAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_')
            return NodeKind::Element;
        return NodeKind::Unknown;
    }

    // The declaration's encoding is kept in mDeclaredEncoding.
    const char* declaration(const char* p)
    {
        p = skipWhiteSpace(p);
        if (p == nullptr || *p == '\0' || !startsWith(p, "<?xml", true))
            return nullptr;
        // The five bytes of "<?xml" are known to be there from the test above.
        p += 5;
        // Cleared first, so a declaration without an encoding leaves it empty, which document()
        // reads as UTF-8.
        mDeclaredEncoding.clear();
        // Set while the body is read, so references in declaration attributes are kept out of the
        // collected list.
        mInDeclaration = true;
        const char* end = declarationBody(p);
        mInDeclaration = false;
        return end;
    }

    // Walks to the first '>': version and standalone are read as attributes and dropped, encoding
    // is kept, anything else is skipped up to white space or '>'. The text ending first, or a
    // failed attribute, answers null.
    const char* declarationBody(const char* p)
    {
        while (p != nullptr && *p != '\0')
        {
            if (*p == '>')
                return p + 1;
            p = skipWhiteSpace(p);
            std::string_view name;
            if (startsWith(p, "version", true) || startsWith(p, "standalone", true))
                p = attribute(p, name, nullptr);
            else if (startsWith(p, "encoding", true))
            {
                std::string value;
                p = attribute(p, name, &value);
                mDeclaredEncoding = value.c_str(); // TinyXML keeps the text up to a NUL
            }
            else
            {
                while (p != nullptr && *p != '\0' && *p != '>' && !isWhiteSpace(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    const char* comment(const char* p) const
    {
        // identify() has already seen "<!--", so its four bytes are stepped over; an unclosed
        // comment answers the end position, not null.
        p = skipWhiteSpace(p) + 4;
        while (*p != '\0' && !startsWith(p, "-->", false))
            ++p;
        return *p != '\0' ? p + 3 : p;
    }

    const char* cdata(const char* p)
    {
        // The nine bytes of "<![CDATA[" are stepped over; readText then steps over the "]]>"
        // found, and answers null when the text ends first.
        p = skipWhiteSpace(p) + 9;
        while (*p != '\0' && !startsWith(p, "]]>", false))
            ++p;
        return readText(p, "]]>", false, nullptr);
    }

    const char* unknown(const char* p) const
    {
        // Everything up to the first '>' is skipped, whatever it holds; with no '>' the end
        // position is answered.
        p = skipWhiteSpace(p);
        if (*p != '<')
            return nullptr;
        ++p;
        while (*p != '\0' && *p != '>')
            ++p;
        return *p == '>' ? p + 1 : p;
    }

    // Text content up to the next '<'; answers the position of that '<'.
    const char* text(const char* p)
    {
        // readText consumes the '<' it stops at, so stepping back one leaves that '<' for the
        // content loop to classify.
        p = readText(p, "<", true, nullptr);
        return p != nullptr ? p - 1 : nullptr;
    }

    // Anything other than a declaration, comment or CDATA is skipped as unknown; element() and
    // document() send elements elsewhere before calling this.
    const char* leaf(NodeKind kind, const char* p)
    {
        switch (kind)
        {
        case NodeKind::Declaration:
            return declaration(p);
        case NodeKind::Comment:
            return comment(p);
        case NodeKind::CData:
            return cdata(p);
        default:
            return unknown(p);
        }
    }

    // A start tag with its attributes; pushes the element. empty is set for "/>".
    const char* startTag(const char* p, bool& empty)
    {
        p = skipWhiteSpace(p);
        if (*p != '<')
            return nullptr;
        // TinyXML has entered the element (and keeps it in the tree) before it reads the name.
        mOpen.emplace_back();
        // mDeepest rises before the limit check, so a refused text reports a depth of mStopAbove +
        // 1.
        if (mOpen.size() > mDeepest)
            mDeepest = mOpen.size();
        // The '<' of the first element past the limit is kept so that run() can report its line.
        if (mOpen.size() > mStopAbove)
        {
            mTooDeepAt = p;
            return nullptr;
        }
        // The name lands in the slot pushed above; a missing name fails with the element still
        // counted in the depth.
        p = readName(skipWhiteSpace(p + 1), mOpen.back());
        if (p == nullptr || *p == '\0')
            return nullptr;
        // Cleared per start tag, so repeated names are only looked for within one tag.
        mAttributeNames.clear();
        for (;;)
        {
            p = skipWhiteSpace(p);
            if (*p == '\0')
                return nullptr;
            if (*p == '/')
            {
                // '/' must be followed directly by '>'; "/ >" fails.
                if (p[1] != '>')
                    return nullptr;
                empty = true;
                return p + 2;
            }
            if (*p == '>')
            {
                empty = false;
                return p + 1;
            }
            std::string_view attributeName;
            p = attribute(p, attributeName, nullptr);
            // An attribute ending at the text's end fails, since the tag still needs its '>'.
            if (p == nullptr || *p == '\0')
                return nullptr;
            // TinyXML refuses a repeated attribute name (its own search is linear too).
            for (std::string_view seen : mAttributeNames)
                if (seen == attributeName)
                    return nullptr;
            mAttributeNames.push_back(attributeName);
        }
    }

    // An element with everything inside it, without recursion: mOpen holds the open elements.
    const char* element(const char* p)
    {
        // outer is the stack height before this element, so the walk ends when the stack is back
        // to it. For <a><b/></a> at height 0: a is pushed (1), b is pushed (2), "/>" pops to 1,
        // "</a>" pops to 0 and the walk returns.
        const std::size_t outer = mOpen.size();
        bool entering = true;
        for (;;)
        {
            if (entering)
            {
                bool empty = false;
                p = startTag(p, empty);
                if (p == nullptr)
                    return nullptr;
                // An empty element is popped at once; if it is the outermost one, its start tag is
                // the whole element.
                if (empty)
                {
                    mOpen.pop_back();
                    if (mOpen.size() == outer)
                        return p;
                }
                entering = false;
            }
            // The content of the innermost open element.
            p = skipWhiteSpace(p);
            while (p != nullptr && *p != '\0')
            {
                // Text runs to the next '<', "</" ends the innermost element's content, and any
                // node other than an element is skipped in place.
                if (*p != '<')
                    p = text(p);
                else if (startsWith(p, "</", false))
                    break;
                else
                {
                    const NodeKind kind = identify(p);
                    // A child element leaves the loop with entering set, and the next pass pushes
                    // it: this takes the place of TinyXML's recursion.
                    if (kind == NodeKind::Element)
                    {
                        entering = true;
                        break;
                    }
                    p = leaf(kind, p);
                }
                p = skipWhiteSpace(p);
            }
            if (entering)
                continue;
            // Running out of text inside an open element fails the element.
            if (p == nullptr || *p == '\0')
                return nullptr;
            // The end tag: "</" and the name as a prefix, white space, '>'.
            const std::string_view name = mOpen.back();
            // Worked example: inside <a>, "</ab>" passes this prefix test, then skipWhiteSpace
            // stops at 'b', which is not '>', so the end tag fails; "</a  >" passes.
            if (!startsWith(p + 2, name))
                return nullptr;
            p = skipWhiteSpace(p + 2 + name.size());
            if (p == nullptr || *p != '>')
                return nullptr;
            ++p;
            mOpen.pop_back();
            if (mOpen.size() == outer)
                return p;
        }
    }

    void document(const char* p)
    {
        // A null or empty text scans nothing and leaves the depth at 0.
        if (p == nullptr || *p == '\0')
            return;
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        // Only the EF BB BF mark switches an undetermined encoding to UTF-8; an encoding the
        // caller gave is kept.
        if (mUnknown && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
        {
            mUnknown = false;
            mUtf8 = true;
        }
        p = skipWhiteSpace(p);
        // Top-level nodes are read one after another until identify() finds no '<' or a step
        // fails.
        while (p != nullptr && *p != '\0')
        {
            const NodeKind kind = identify(p);
            if (kind == NodeKind::None)
                break;
            p = kind == NodeKind::Element ? element(p) : leaf(kind, p);
            // Only a declaration met while the encoding is still undetermined decides it, so a
            // later declaration changes nothing.
            if (mUnknown && kind == NodeKind::Declaration)
            {
                // TinyXML reads on as UTF-8 unless the declaration names another encoding.
                mUnknown = false;
                const char* name = mDeclaredEncoding.c_str();
                // An empty name means the declaration had no encoding. The test ignores ASCII case
                // and checks a prefix, so "utf8" and "UTF-8x" also select UTF-8.
                mUtf8 = *name == '\0' || startsWith(name, "UTF-8", true) || startsWith(name, "UTF8", true);
            }
            p = skipWhiteSpace(p);
        }
    }

    std::size_t lineOf(const char* position) const
    {
        std::size_t line = 1;
        for (const char* p = mText; p < position; ++p)
            if (*p == '\n' || (*p == '\r' && p[1] != '\n'))
                ++line;
        return line;
    }

    // Built per scanner, so the locale in effect at construction decides the classes.
    const CharacterClasses mClasses;
    const char* mText;
    // Both flags false means a single-byte reading; document() settles them at most once.
    bool mUnknown;
    bool mUtf8;
    std::size_t mStopAbove;
    // Null when the caller wants no reference positions.
    std::vector<ByteReference>* mReferences;
    bool mInDeclaration = false;
    // Set by character() when a multi-byte sequence meets the terminating NUL.
    bool mStepsPastEnd = false;
    std::size_t mDeepest = 0;
    const char* mTooDeepAt = nullptr;
    // Views into mText, innermost last; the size is the current depth.
    std::vector<std::string_view> mOpen;
    std::vector<std::string_view> mAttributeNames;
    std::string mDeclaredEncoding;
};

} // namespace

Nesting scanNesting(const char* text, ScanEncoding encoding, std::size_t stopAbove,
                    std::vector<ByteReference>* references)
{
    // The text must stay alive and NUL-terminated for the whole call, since every position and
    // view points into it.
    return Scanner(text, encoding, stopAbove, references).run();
}

} // namespace detail
} // namespace xmlguard
