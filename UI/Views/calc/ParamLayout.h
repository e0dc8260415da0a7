// Where the tool parameter page puts things: the edits and slider of a number control, the
// caption boxes, controls and buttons of the rows, the Alt+letter entries of the parameter names
// and the parameter shown at each display position.
#pragma once

#include <cstdint>
#include <vector>

#include "UI/WindowLib/calc/wlGeometry.h"

class kglMTParameter;

// The height of a one-line edit control for the font: the font height and the edge above and
// below; 0 when that comes out below 1.
int ParamEditHeight(int fontHeight, int edgeHeight);

// A number control of the given size: from the right, each present edit a quarter (ints: a
// sixth) of the width with 2 pixels between them, the slider the rest from the left. A
// read-only control has only the value edit, over the whole width. Absent parts are empty.
struct ParamNumberLayout {
    wlRect value, lower, upper, slider;
};
ParamNumberLayout LayoutParamNumber(int width, int height, bool isInt, bool readOnly, bool altLowerOn,
                                    bool altUpperOn);

// One row of the page: the parameter's caption box above its control.
struct ParamRow {
    int indent;         // in layout units
    int controlHeight;  // the height the control asks for
    bool visible;       // hidden rows are placed but take no room
    bool hasCaption;    // buttons and captionless parameters have none
};
ParamRow ParamRowOf(const kglMTParameter& param, int controlHeight);

struct ParamPageLayout {
    std::vector<wlRect> captions, controls;  // per row, in display order
    wlRect done, restart;                    // empty when absent
    int contentHeight;
};
// unit: 4 average character widths; lineHeight: the font height. top is 4 below the scroll
// offset. Building the rows gives caption boxes the client width less two margins, re-stacking
// them less four.
struct ParamPageFrame {
    int clientWidth, unit, lineHeight, top;
    bool restack;
};
ParamPageLayout LayoutParamPage(const ParamPageFrame& frame, const std::vector<ParamRow>& rows, bool hasDone,
                                bool hasRestart);

// The Alt+letter entry of a parameter whose name marks a letter with '&': the letter upper-cased
// with command 0x8000 | index. false when the name marks nothing.
enum : uint8_t { ParamAccelVirtKey = 0x01, ParamAccelNoInvert = 0x02, ParamAccelAlt = 0x10 };
struct ParamAccelEntry {
    uint8_t flags;
    char16_t key;
    uint16_t command;
};
bool ParamMnemonicEntry(const char16_t* name, int index, ParamAccelEntry* entry);

// The parameter shown at display position: the tool's order entry when it names one of its count
// parameters, else the position itself (also without an order).
int ParamDisplayIndex(const int32_t* order, int count, int position);
