// Input order and the tool messages of picks.
#include "UI/Views/calc/ParamInput.h"

#include "UI/Views/calc/ParamLayout.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

// A linear search where the first matching entry wins. It reverses ParamDisplayIndex when the
// order is a permutation of 0..count-1.
int ParamDisplayPosition(const int32_t* order, int count, int index)
{
    if (order)
        for (int j = 0; j < count; j++)
            if (order[j] == index)
                return j;
    return index;
}

namespace {

// Flags, strings, buttons, files, colors and point references are not asked.
bool AskedType(int type)
{
    switch (type) {
    case MTP_POINT:
    case MTP_DOUBLE_INPUT:
    case MTP_DOUBLE:
    case MTP_INT:
    case MTP_OBJECT:
    case MTP_CHOICE:
    case MTP_LIST:
    case MTP_PICK:
    case MTP_ENTITY:
        return true;
    default:
        return false;
    }
}

// Selecting: the tool's selection becomes the one item.
void SelectOnly(kglModelingTool& tool, kglMTParameter& param, int index, int value, intptr_t extra)
{
    // currentIndex is set between the two messages, so the select that follows sees the new value.
    tool.Send(MT_MSG_DESELECT_ALL_ITEMS, index, 0);
    param.currentIndex = value;
    tool.Send(MT_MSG_SELECT_ITEM, index, extra);
}

// Points, objects and point references: the tool hears the item through the parameter's
// current index.
int PickListItem(kglModelingTool& tool, kglMTParameter& param, int index, int value, int op)
{
    // -1 clears the selection whatever op is. PickChoice has no such case.
    if (value == -1) {
        tool.Send(MT_MSG_DESELECT_ALL_ITEMS, index, 0);
        return 0;
    }
    switch (op) {
    case 0:
        SelectOnly(tool, param, index, value, 0);
        return 0;
    case 1:
        param.currentIndex = value;
        tool.Send(MT_MSG_TOGGLE_ITEM, index, 0);
        return 0;
    case 2:
        // A range passes value as the message argument and leaves currentIndex where it was.
        tool.Send(MT_MSG_SELECT_ITEM_RANGE, index, value);
        return 0;
    case 3:
        // If the item is already selected, only currentIndex moves, no message follows and the
        // answer is 1. Otherwise the item becomes the only one selected.
        if (tool.Send(MT_MSG_IS_ITEM_SELECTED, index, value)) {
            param.currentIndex = value;
            return 1;
        }
        SelectOnly(tool, param, index, value, 0);
        return 0;
    case 4:
        param.currentIndex = value;
        tool.Send(MT_MSG_SELECT_ITEM, index, 0);
        return 0;
    default:
        return 0;
    }
}

// List choices and picks name the item with extra.
int PickChoice(kglModelingTool& tool, kglMTParameter& param, int index, int value, int op, intptr_t extra)
{
    switch (op) {
    case 0:
        SelectOnly(tool, param, index, value, extra);
        return 0;
    case 1:
        param.currentIndex = value;
        tool.Send(MT_MSG_TOGGLE_ITEM, index, extra);
        return 0;
    case 2:
        // Picks ignore range extension; only lists pass it on to the tool.
        if (param.type == MTP_LIST)
            tool.Send(MT_MSG_SELECT_ITEM_RANGE, index, value);
        return 0;
    case 3:
        // Only picks ask whether the item is selected, so a list always falls to SelectOnly. A
        // selected pick still gets MT_MSG_SELECT_ITEM with extra, unlike in PickListItem.
        if (param.type == MTP_PICK && tool.Send(MT_MSG_IS_ITEM_SELECTED, index, value)) {
            param.currentIndex = value;
            tool.Send(MT_MSG_SELECT_ITEM, index, extra);
            return 1;
        }
        SelectOnly(tool, param, index, value, extra);
        return 0;
    case 4:
        param.currentIndex = value;
        tool.Send(MT_MSG_SELECT_ITEM, index, extra);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

std::vector<int> ParamInputPositions(const kglMTParameter* params, int count, const int32_t* order)
{
    std::vector<int> positions;
    for (int j = 0; j < count; j++) {
        // Walks display positions and maps each to its parameter. Hidden flags are not tested, so
        // hidden input parameters are asked too.
        const kglMTParameter& param = params[ParamDisplayIndex(order, count, j)];
        if ((param.flags & MTP_FLAG_INPUT) && AskedType(param.type))
            positions.push_back(j);
    }
    return positions;
}

bool ParamTakesList(const kglMTParameter& param)
{
    // Point references count as a list by type alone; points, objects and entities count only when
    // isArray.
    return param.type == MTP_POINT_REFS ||
           (param.isArray && (param.type == MTP_POINT || param.type == MTP_OBJECT || param.type == MTP_ENTITY));
}

int SendPickToTool(kglModelingTool& tool, kglMTParameter& param, int index, int value, int op, intptr_t extra)
{
    switch (param.type) {
    case MTP_POINT:
    case MTP_OBJECT:
        // A single point or object sends nothing and answers 0. Entities have no case here, so
        // even entity lists send nothing.
        return param.isArray ? PickListItem(tool, param, index, value, op) : 0;
    case MTP_POINT_REFS:
        return PickListItem(tool, param, index, value, op);
    case MTP_LIST:
    case MTP_PICK:
        return PickChoice(tool, param, index, value, op, extra);
    default:
        return 0;
    }
}
