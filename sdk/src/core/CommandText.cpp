/*
 * Parses a one-line command text into a ParsedCommand, and builds quoted or escaped text.
 * ParseCommand moves one Reader, with a single offset, through the text in this order: leading "!"
 * and "+" flags, a dotted command name, then arguments separated by blanks. Each argument may
 * start with a "name:" prefix, and its value is quoted, braced, a lone "?" query or a bare word.
 * Quote escapes text so that the Reader's quoted form reads it back as the same value.
 */
#include "zolt/CommandText.h"

#include <algorithm>
#include <cctype>

namespace zt {

namespace {

// Checks the six characters of the C locale's isspace without depending on the current locale.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool nameStart(char c)
{
    // The cast to unsigned char keeps negative char values away from isalpha, where they would be
    // undefined.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool nameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Reader {
public:
    // Holds a reference to text, so the text must outlive the Reader; error may be null, and then
    // no message is stored.
    Reader(const std::string& text, std::string* error) : t_(text), error_(error) {}

    bool fail(const std::string& why)
    {
        // The offset is where the failure was found, e.g. "missing command name at offset 1" for
        // "! cmd".
        if (error_)
            *error_ = why + " at offset " + std::to_string(pos_);
        return false;
    }
    bool atEnd() const { return pos_ >= t_.size(); }
    // Has no bounds check; every caller first checks atEnd or has already skipped blanks and
    // checked the end.
    char peek() const { return t_[pos_]; }
    void skipBlanks()
    {
        while (!atEnd() && blank(peek()))
            ++pos_;
    }
    bool atBoundary() const { return atEnd() || blank(peek()); }

    // Reads a quoted or braced text starting at its opening delimiter.
    bool delimited(char close, std::string& out)
    {
        // Steps past the opening delimiter, which the caller has already checked.
        ++pos_;
        while (!atEnd()) {
            char c = t_[pos_++];
            // Only a backslash before the closing delimiter or before another backslash escapes;
            // any other backslash is kept as is. For example, "a\"b" reads as a"b. Braces do not
            // nest: the first unescaped } closes the value.
            if (c == '\\' && !atEnd() && (peek() == close || peek() == '\\')) {
                out += t_[pos_++];
                continue;
            }
            if (c == close) {
                // The closing delimiter must end the token: "ab"c fails here.
                if (!atBoundary())
                    return fail(std::string("text after closing ") + close);
                return true;
            }
            out += c;
        }
        return fail(std::string("missing closing ") + close);
    }

    // Returns an empty string when the offset is already at a blank or at the end.
    std::string bare()
    {
        size_t start = pos_;
        while (!atBoundary())
            ++pos_;
        return t_.substr(start, pos_ - start);
    }

    // A value: quoted, braced, "?" or a bare word.
    bool value(zt::ParsedArgument& arg)
    {
        if (!atEnd() && peek() == '"') {
            arg.form = zt::ParsedArgument::Form::Quoted;
            return delimited('"', arg.value);
        }
        if (!atEnd() && peek() == '{') {
            arg.form = zt::ParsedArgument::Form::Braced;
            return delimited('}', arg.value);
        }
        std::string word = bare();
        // Only a lone "?" is a query, and its value stays empty; a word such as "?x" is an
        // ordinary value.
        if (word == "?")
            arg.query = true;
        else
            arg.value = std::move(word);
        return true;
    }

    bool argument(zt::ParsedArgument& arg)
    {
        // A bare word of the form name:... is a named argument.
        if (nameStart(peek())) {
            // Scans ahead with i and leaves pos_ alone, so a word with no colon right after its
            // name part is still read whole. For example, "a.b:c" is the bare value a.b:c, while
            // "path:/x" has the name path and the value /x. For "x: y", the empty bare word after
            // "x:" is x's value, and y is a separate argument.
            size_t i = pos_;
            while (i < t_.size() && nameChar(t_[i]))
                ++i;
            if (i < t_.size() && t_[i] == ':') {
                arg.name = t_.substr(pos_, i - pos_);
                pos_ = i + 1;
            }
        }
        return value(arg);
    }

    bool command(zt::ParsedCommand& out)
    {
        skipBlanks();
        // Any mix or repeat of flags is accepted, e.g. "!+!cmd"; a blank after the flags leaves
        // the name empty and fails.
        while (!atEnd() && (peek() == '!' || peek() == '+')) {
            if (peek() == '!')
                out.quiet = true;
            else
                out.force = true;
            ++pos_;
        }
        std::string name = bare();
        if (name.empty())
            return fail("missing command name");
        // Stays true at the start and after each dot, so every dot-separated segment must begin
        // with a letter or underscore: "a..b", ".a", "a." and "1a" all fail.
        bool segmentStart = true;
        for (char c : name) {
            if (c == '.') {
                if (segmentStart)
                    return fail("invalid command name");
                segmentStart = true;
                continue;
            }
            if (segmentStart ? !nameStart(c) : !nameChar(c))
                return fail("invalid command name");
            segmentStart = false;
        }
        if (segmentStart)
            return fail("invalid command name");
        out.name = std::move(name);
        for (;;) {
            skipBlanks();
            if (atEnd())
                return true;
            zt::ParsedArgument arg;
            if (!argument(arg))
                return false;
            out.args.push_back(std::move(arg));
        }
    }

private:
    const std::string& t_;
    std::string* error_;
    size_t pos_ = 0;
};

} // namespace

bool ParseCommand(const std::string& text, ParsedCommand& out, std::string* error)
{
    // Resetting before and after parsing means a failed parse never leaves partial fields in out.
    out = ParsedCommand();
    Reader r(text, error);
    if (!r.command(out)) {
        out = ParsedCommand();
        return false;
    }
    return true;
}

std::string Quote(const std::string& text)
{
    std::string out;
    // Two extra bytes for the quotes; escapes can still make the string grow.
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string Escaped(const std::string& text, std::initializer_list<Escape> escapes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Searches the list for each character; when entries repeat a character, the first one
        // wins, and a replacement is appended without being scanned again.
        const Escape* found = std::find_if(escapes.begin(), escapes.end(),
            [c](const Escape& escape) { return escape.character == c; });
        if (found != escapes.end())
            out += found->replacement;
        else
            out += c;
    }
    return out;
}

} // namespace zt
