// The tool page's input without windows: which parameters the input loop asks and in what
// order, where a parameter sits on the page, and what a picked or typed value tells the tool.
#pragma once

#include <cstdint>
#include <vector>

class kglMTParameter;
class kglModelingTool;

// The display position showing parameter index: the position whose order entry names it, the
// index itself without an order or when no entry does.
int ParamDisplayPosition(const int32_t* order, int count, int index);

// The display positions, in display order, whose parameter needs input and is of a type the
// loop asks (points, doubles, ints, objects, mutex and list choices, picks, entities); hidden
// parameters are asked too.
std::vector<int> ParamInputPositions(const kglMTParameter* params, int count, const int32_t* order);

// A parameter that takes a list of values: points, objects, entities or point references.
bool ParamTakesList(const kglMTParameter& param);

// The tool's side of a pick given to parameter index (of param): op 0 selects only the value,
// 1 toggles it, 2 extends the range to it, 3 selects it unless already selected, 4 adds it.
// value -1 on a list of points or objects clears the list. Answers 1 only when op 3 found the
// item selected. Types without a pick protocol (and single points or objects) send nothing.
int SendPickToTool(kglModelingTool& tool, kglMTParameter& param, int index, int value, int op, intptr_t extra);
