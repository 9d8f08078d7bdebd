#pragma once
// Builders of a material item's properties form: each appends host command lines to the
// form command list (captions "- TEXT", plug-in commands with their arguments in braces
// and "?" for a queried argument, and "item.channel" queries of the item's channels).
// Texts taken from the archive that the braced or bare form would not carry unchanged
// go in the SDK's quoted form, so each stays one argument.

#include <string>
#include <vector>

namespace Parvora {
class GraphInstance;
}

// The general lines: reset, graph choice, presets, bake, then the texture size and the
// random seed for a graph that has those inputs. Always 0.
int generalUI(std::vector<std::string>& commands, Parvora::GraphInstance* graph, std::string identity);
// "- Outputs", then one on/off query of "parvex.activate" per output of the graph.
int outputsUI(std::vector<std::string>& commands, Parvora::GraphInstance* graph, std::string identity);
// "- Tweaks", then the inputs by GUI group (in the order the inputs first name them),
// each with the control its kind, type and widget call for. Always 0.
int tweaksUI(std::vector<std::string>& commands, Parvora::GraphInstance* graph, const std::string& identity);

// How a form's command writes a text as one argument when that form reads back as
// exactly the text: a bare word (letters, digits, '_', '.', '$'; not "?"), as channel
// names are written, or braced ("{TEXT}": no '}' or backslash). Any other text is quoted by
// the SDK (zt::Quote).
enum class FormArgument { Word, Braced };
std::string formArgument(const std::string& text, FormArgument form);
