#pragma once

#include <parvex/framework/inputdesc.h>

namespace Parvora
{
namespace Details
{

// The widget whose name is exactly text; GuiWidget_None for null, empty or unknown text.
GuiWidget guiWidgetFromText(const char* text);

} // namespace Details
} // namespace Parvora
