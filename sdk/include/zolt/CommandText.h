#pragma once
// The host's command syntax, read by one parser wherever command text appears
// (scripts, ExecuteArgString, NewCommand, form lines, the configuration file):
//
//   [!][+]name.with.dots arg arg ...
//
// Arguments are separated by blanks (spaces, tabs, line breaks) and are one of:
//   word            a bare word, up to the next blank
//   "text"          quoted; \" stands for " and \\ for \ (any other \ is kept)
//   {text}          braced; \} stands for } and \\ for \ (any other \ is kept)
//   name:value      a named argument; the value is a bare word, quoted or braced
//   ?               a query of the next argument (also name:?)
// A quoted or braced argument must end at a blank or at the end of the text.

#include <initializer_list>
#include <string>
#include <vector>

namespace zt {

struct ParsedArgument {
    enum class Form { Bare, Quoted, Braced };
    std::string name;  // empty for a positional argument
    std::string value; // the text with escapes resolved; empty for a query
    Form form = Form::Bare;
    bool query = false; // "?" in place of the value
};

struct ParsedCommand {
    bool quiet = false; // the '!' prefix: failures are not shown to the user
    bool force = false; // the '+' prefix: dialogs are shown even where they would not be
    std::string name;
    std::vector<ParsedArgument> args;
};

// Parses one command text; false (with a reason in error) for malformed text:
// an empty or invalid name, an unterminated quote or brace, text glued to a closing
// quote or brace.
bool ParseCommand(const std::string& text, ParsedCommand& out, std::string* error = nullptr);

// Makes any text one argument: a quoted argument that ParseCommand reads back as
// exactly that text (blanks, quotes, braces, backslashes and line breaks included).
std::string Quote(const std::string& text);

// A character and the text that stands for it in an escaped form of a text.
struct Escape {
    char character;
    const char* replacement;
};
// The text with each character listed replaced by its replacement, every other
// character as it is: the one-line forms of texts in printed lines, files and messages.
std::string Escaped(const std::string& text, std::initializer_list<Escape> escapes);

} // namespace zt
