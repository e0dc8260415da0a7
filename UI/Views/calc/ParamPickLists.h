// The logic of the point, object and entity controls that needs no window: where a point list's
// input begins from the tool's selection, the lines of the point drop-down list, and the names
// the object and entity name windows show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class kglNode;
struct kglEntityRef;
struct kglVector4;

// The answers of ParamListInputItem besides an item.
enum : int {
    kParamListKeepItem = -1,  // nothing selected: the current item stays
    kParamListRefused = -2,   // the selection leaves no place to insert at
};

// The item a point list's input begins at, from the first selected item and the next selected
// one after it: between two selected neighbours, after the last item, at a gap the tool holds
// for a missing item, or before the first item.
int ParamListInputItem(int count, const std::function<bool(int)>& selected, const std::function<bool(int)>& exists);

// A drop-down line of an existing point: its number from 1, then x, y and z with the decimals.
std::u16string ParamPointLine(int item, int precision, const kglVector4& point);

// The longest text a name window shows.
inline constexpr size_t kParamNameCapacity = 1024;

// The node's name; the texts for a node without a name and for no node at all.
std::u16string ParamObjectName(const kglNode* node);
// The node's name and, for a nonzero entity index, the sub-entity ids in braces. A text that
// would pass the capacity keeps the ids that fit whole and still ends with the brace.
std::u16string ParamEntityName(const kglEntityRef* ref);
