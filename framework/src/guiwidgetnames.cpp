/*
 * Maps a widget name to its GuiWidget by a linear, case-sensitive search of a table indexed by
 * enum value.
 */
#include "guiwidgetnames.h"

#include <cstring>
#include <iterator>

namespace Parvora
{
namespace Details
{
namespace
{

// Indexed by GuiWidget.
const char* const gGuiWidgetNames[] = {"", "slider", "angle", "color", "togglebutton", "combobox", "image"};

} // namespace

GuiWidget guiWidgetFromText(const char* text)
{
    if (text == nullptr)
        return GuiWidget_None;
    // Empty text matches entry 0, GuiWidget_None; "angle" matches entry 2 and returns that enum
    // value.
    for (std::size_t i = 0; i < std::size(gGuiWidgetNames); ++i)
        if (std::strcmp(text, gGuiWidgetNames[i]) == 0)
            return static_cast<GuiWidget>(i);
    return GuiWidget_None;
}

} // namespace Details
} // namespace Parvora
