// The font dialog of the text outline tool: the tool's font record edited with the common font
// dialog over the main frame.
#pragma once

#include "scene/kglFontDesc.h"

// Non-zero when the user accepted; the record then holds the chosen font.
int AppChooseFont(kglLogFont& font);
