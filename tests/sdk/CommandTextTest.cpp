// The one command parser and the quoting function.

#include <gtest/gtest.h>

#include "zolt/CommandText.h"

namespace {

using Form = zt::ParsedArgument::Form;

// One expected argument: its name (empty when positional), its value with the delimiters and
// escapes removed, the form it was written in, and whether it was a "?" query.
struct Arg {
    std::string name;
    std::string value;
    Form form;
    bool query;
};

// One parse case: the input text, the expected quiet flag (a leading "!"), force flag (a leading
// "+"), command name and arguments in order; "!+a.b" expects both flags.
struct ParseCase {
    const char* text;
    bool quiet;
    bool force;
    const char* name;
    std::vector<Arg> args;
};

TEST(CommandText, ParsesEveryArgumentForm)
{
    // Inside quotes or braces a backslash is dropped only before the closing delimiter or another
    // backslash, so "\\d" and "\\{" keep their backslash. Only the first colon splits a name from
    // its value, so "a:b:c" gives name a and value "b:c". A name must start like an identifier, so
    // "1a:b" and "-c:d" stay positional. A quote or brace inside a bare word is plain text.
    const ParseCase cases[] = {
        {"dialog.open", false, false, "dialog.open", {}},
        {"+dialog.open", false, true, "dialog.open", {}},
        {"!channel.create x", true, false, "channel.create", {{"", "x", Form::Bare, false}}},
        {"!+a.b", true, true, "a.b", {}},
        {"  \t dialog.result ?  ", false, false, "dialog.result", {{"", "", Form::Bare, true}}},
        {"select.channel {Parvex001:Vdl.Refresh} set", false, false, "select.channel",
            {{"", "Parvex001:Vdl.Refresh", Form::Braced, false}, {"", "set", Form::Bare, false}}},
        {"dialog.fileTypeCustom pvxar \"Parvex\" \"*.pvxar\" pvxar", false, false, "dialog.fileTypeCustom",
            {{"", "pvxar", Form::Bare, false}, {"", "Parvex", Form::Quoted, false},
                {"", "*.pvxar", Form::Quoted, false}, {"", "pvxar", Form::Bare, false}}},
        {"user.value name:parvex.engine value:0", false, false, "user.value",
            {{"name", "parvex.engine", Form::Bare, false}, {"value", "0", Form::Bare, false}}},
        {"x.y username:\"a b\" item:{c d} v:?", false, false, "x.y",
            {{"username", "a b", Form::Quoted, false}, {"item", "c d", Form::Braced, false},
                {"v", "", Form::Bare, true}}},
        {"x.y \"\" {} e:", false, false, "x.y",
            {{"", "", Form::Quoted, false}, {"", "", Form::Braced, false}, {"e", "", Form::Bare, false}}},
        {"x \"a\\\"b\\\\c\\d\"", false, false, "x", {{"", "a\"b\\c\\d", Form::Quoted, false}}},
        {"x {a\\}b\\\\c\\{d\"e}", false, false, "x", {{"", "a}b\\c\\{d\"e", Form::Braced, false}}},
        {"x \"line\none\"\n{two\r\nlines}", false, false, "x",
            {{"", "line\none", Form::Quoted, false}, {"", "two\r\nlines", Form::Braced, false}}},
        {"x a:b:c C:\\dir", false, false, "x", {{"a", "b:c", Form::Bare, false}, {"C", "\\dir", Form::Bare, false}}},
        {"x 1a:b -c:d", false, false, "x", {{"", "1a:b", Form::Bare, false}, {"", "-c:d", Form::Bare, false}}},
        {"x ab\"c d}", false, false, "x", {{"", "ab\"c", Form::Bare, false}, {"", "d}", Form::Bare, false}}},
    };
    // A failed parse stops the test with the parser's error text. The argument count is asserted
    // before the loop so that a short result is never indexed past its end.
    for (const ParseCase& c : cases) {
        zt::ParsedCommand p;
        std::string error;
        ASSERT_TRUE(zt::ParseCommand(c.text, p, &error)) << c.text << ": " << error;
        EXPECT_EQ(p.quiet, c.quiet) << c.text;
        EXPECT_EQ(p.force, c.force) << c.text;
        EXPECT_EQ(p.name, c.name) << c.text;
        ASSERT_EQ(p.args.size(), c.args.size()) << c.text;
        for (size_t i = 0; i < c.args.size(); ++i) {
            EXPECT_EQ(p.args[i].name, c.args[i].name) << c.text << " arg " << i;
            EXPECT_EQ(p.args[i].value, c.args[i].value) << c.text << " arg " << i;
            EXPECT_EQ(p.args[i].form, c.args[i].form) << c.text << " arg " << i;
            EXPECT_EQ(p.args[i].query, c.args[i].query) << c.text << " arg " << i;
        }
    }
}

// Each case pairs a malformed text with a fragment that the error message must contain.
TEST(CommandText, RefusesMalformedText)
{
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "missing command name"},
        {"   ", "missing command name"},
        {"!+", "missing command name"},
        {".a", "invalid command name"},
        {"a.", "invalid command name"},
        {"a..b", "invalid command name"},
        {"1a", "invalid command name"},
        {"a-b", "invalid command name"},
        {"{x}", "invalid command name"},
        {"x \"open", "missing closing \""},
        {"x {open", "missing closing }"},
        {"x \"a\\\"", "missing closing \""},
        {"x {a\\}", "missing closing }"},
        {"x \"a\"b", "text after closing \""},
        {"x {a}b", "text after closing }"},
        {"x name:\"a\"b", "text after closing \""},
        {"x ab\"c {d", "missing closing }"},
    };
    for (const auto& c : cases) {
        zt::ParsedCommand p;
        // The output starts out stale so that the last check shows a failed parse empties the name
        // and arguments instead of leaving them as they were.
        p.name = "stale";
        std::string error;
        EXPECT_FALSE(zt::ParseCommand(c.text, p, &error)) << c.text;
        // Matched as a substring, so the message may carry more detail than the fragment.
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " gave: " << error;
        EXPECT_TRUE(p.name.empty() && p.args.empty()) << c.text;
    }
}

// Whatever Quote is given, its output must parse back as exactly one argument holding the original
// text, in any position.
TEST(CommandText, QuotedTextStaysOneArgumentWhateverItHolds)
{
    // Texts that would break a naive quoting: lone delimiters, a trailing backslash, text that
    // looks like further named arguments, line breaks, a lone "?", multi-byte UTF-8 and a zero
    // byte (kept by building the string with an explicit length of 10).
    const std::string hostile[] = {
        "",
        " ",
        "plain",
        "two words",
        "\"",
        "\"\"",
        "\\",
        "\\\\",
        "ends with backslash\\",
        "\\\"",
        "}",
        "{",
        "{braced}",
        "a} item:Other001 username:{x",
        "\" item:Other001 \"",
        "line\nbreak",
        "\r\n\t mixed \t\r\n",
        "?",
        "name:value",
        "C:\\path\\to\\file.pvxar",
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
        std::string("nul\0inside", 10),
    };
    for (const std::string& text : hostile) {
        // The quoted text is tried as the first positional argument, as a second one after "first"
        // with the quiet flag, and as the value of a named argument.
        for (const char* prefix : {"cmd ", "!cmd first ", "cmd name:"}) {
            std::string command = prefix + zt::Quote(text) + " last";
            zt::ParsedCommand p;
            std::string error;
            ASSERT_TRUE(zt::ParseCommand(command, p, &error)) << command << ": " << error;
            // Only the "!cmd first " prefix puts an argument before the quoted one, so the index
            // is 1 there and 0 for the other two.
            size_t at = std::string(prefix).find("first") != std::string::npos ? 1 : 0;
            // Exactly two arguments from that index on: the quoted text neither split into more
            // nor swallowed " last".
            ASSERT_EQ(p.args.size(), at + 2) << command;
            EXPECT_EQ(p.args[at].value, text) << command;
            // A quoted "?" must stay a value and never turn into a query.
            EXPECT_FALSE(p.args[at].query) << command;
            EXPECT_EQ(p.args[at + 1].value, "last") << command;
            if (std::string(prefix) == "cmd name:") {
                EXPECT_EQ(p.args[at].name, "name");
            }
        }
    }
}

// Each listed character is replaced wherever it stands, the others are kept, and a
// replacement is not escaped again: the printed, configuration-file and message forms.
TEST(CommandText, EscapedReplacesOnlyTheListedCharacters)
{
    using namespace std::string_literals;
    const std::initializer_list<zt::Escape> printed{{'\n', "\\n"}, {'\r', "\\r"}};
    // Because "%" is listed too, text that already reads "%0A" becomes "%250A" and cannot be
    // mistaken for an escaped line break: "50%\n%0A\r" gives "50%25", "%0A", "%250A", "%0D".
    const std::initializer_list<zt::Escape> file{{'%', "%25"}, {'\n', "%0A"}, {'\r', "%0D"}};
    // Used with a literal built with the s suffix, so the zero bytes are part of the text rather
    // than ending it.
    const std::initializer_list<zt::Escape> zeroByte{{'\0', "\\0"}};
    const struct {
        std::string text;
        std::initializer_list<zt::Escape> escapes;
        std::string escaped;
    } cases[] = {
        {"", printed, ""},
        {"two\nlines\r\n", printed, "two\\nlines\\r\\n"},
        {"100% \\n\t", printed, "100% \\n\t"},
        {"50%\n%0A\r", file, "50%25%0A%250A%0D"},
        {"/a\0b\0"s, zeroByte, "/a\\0b\\0"},
        {"\n", {}, "\n"},
    };
    for (const auto& c : cases) {
        // The expected text is printed with any failure, naming the case.
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(zt::Escaped(c.text, c.escapes), c.escaped);
    }
}

} // namespace
