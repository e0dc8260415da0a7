// The modelling-tool message vocabulary: every code a tool's message procedure can receive.
// This header is the one place a code gets its name; code that knows a message by another name
// uses the name and meaning given here.
#pragma once

#include <cstdint>

enum kglMTMessage : uint32_t {
    MT_MSG_KIND = 0,
    MT_MSG_NAME = 1,
    MT_MSG_ICON_IMAGE = 2,
    MT_MSG_ATTACH = 3,  // a: kglModelingServer*, b: result leaf to take over or 0
    MT_MSG_END = 4,
    MT_MSG_PARAMETERS = 5,  // a: two 32-bit words receiving the record address and count
    MT_MSG_CHANGING = 6,    // a: parameter index, -1 for all; b: view state record or 0
    MT_MSG_CHANGED = 7,     // a: parameter index, -1 for all; b: 0 or view state record
    MT_MSG_GROUP = 8,
    MT_MSG_INSERT_ITEM = 9,
    MT_MSG_DELETE_ITEM = 10,
    MT_MSG_SELECT_ITEM = 11,
    MT_MSG_DESELECT_ITEM = 12,
    MT_MSG_SELECT_ALL_ITEMS = 13,
    MT_MSG_DESELECT_ALL_ITEMS = 14,
    MT_MSG_CLONE = 15,
    MT_MSG_START_MODE = 16,
    MT_MSG_COPY_MATRIX = 17,
    MT_MSG_SUBGROUP = 18,
    MT_MSG_TOGGLE_ITEM = 19,
    MT_MSG_GET_POINT = 20,
    MT_MSG_CODE_21 = 21,  // has no name of its own; answers 1 by default
    MT_MSG_LIST_CHANGED = 22,
    MT_MSG_SELECT_ITEM_RANGE = 23,
    MT_MSG_IS_ITEM_SELECTED = 24,
    MT_MSG_DELETE_SELECTED_ITEMS = 25,
    MT_MSG_COLLECT_SELECTED_POINTS = 26,
    MT_MSG_POINTS_EDITED = 27,
    MT_MSG_SELECTED_ITEM_COUNT = 28,
    MT_MSG_SELECTION_LIST = 29,
    MT_MSG_INPUT_DELETED = 31,
    MT_MSG_TOOL_ID = 32,
    MT_MSG_IS_ITEM_INDEX = 33,
    MT_MSG_ITEM_TEXT = 34,
    MT_MSG_SAVE_DATA = 35,  // a: kglStream* inside the open "ldat" chunk
    MT_MSG_LOAD_DATA = 36,  // a: kglStream*, b: file version word
    MT_MSG_PARAM_COUNT = 37,
    MT_MSG_PARAM_RECORD = 38,  // a: kglMTParameter*, b: its index
    MT_MSG_PARAM_ARRAY = 40,
    MT_MSG_CLEARS_SELECTION = 41,
    MT_MSG_MATERIAL_CHANGED = 42,
    MT_MSG_SNAP_POINTS = 43,
    MT_MSG_DRAW_SNAP_POINTS = 44,  // a: the snap list; the tool draws its snap points highlighted
    MT_MSG_COMMAND_SELECTION_LIST = 45,
    MT_MSG_TOGGLE_ALL_ITEMS = 46,
    MT_MSG_DRAW = 47,
    // 48, 49, 60, 65 and 112 to 114 belong to particular tools and the objects they work with.
    MT_MSG_LENGTH_PARAMS = 48,
    MT_MSG_EDIT_POINTS = 49,
    // To the producing tool of a moved leaf at the end of an object transform; to the world's
    // animated-tool listeners with (event, node) after a node's placement changed.
    MT_MSG_OBJECT_MOVED = 50,
    MT_MSG_CODE_51 = 51,  // has no name of its own; the path cast answers 1
    MT_MSG_OBJECT_PICKED = 52,
    MT_MSG_AREA_SELECT_BEGIN = 53,
    MT_MSG_AREA_SELECT_END = 54,
    MT_MSG_HANDLE_PICKED = 55,
    MT_MSG_ICON = 57,
    MT_MSG_PARAM_ORDER = 58,
    MT_MSG_NO_MENU = 59,
    MT_MSG_EDIT_PARAMS = 60,
    MT_MSG_TIME_CHANGED = 61,
    MT_MSG_MOUSE_DOWN = 62,
    MT_MSG_MOUSE_MOVE = 63,
    MT_MSG_MOUSE_UP = 64,
    MT_MSG_POINTS_MOVABLE = 65,
    MT_MSG_BOUNDING_BOX = 66,
    MT_MSG_SKIP_SCENE_DRAW = 67,
    MT_MSG_LOCAL_FRAME_CHANGED = 68,
    MT_MSG_WORK_PLANE = 69,
    MT_MSG_TOOLTIP = 70,
    MT_MSG_SNAP_CURVES = 71,
    MT_MSG_BUTTON_PRESSED = 72,
    MT_MSG_REJECT_PICK = 73,
    MT_MSG_PROMPT = 74,
    MT_MSG_LIST_INPUT_BEGIN = 75,
    MT_MSG_LIST_INPUT_END = 76,
    MT_MSG_CANCEL_INPUT = 77,
    MT_MSG_HANDLE_TEXT = 78,
    MT_MSG_REPEAT_INPUT = 80,
    MT_MSG_RENDERER_CHANGED = 81,
    MT_MSG_USES_TESSELLATION = 82,
    MT_MSG_HAS_APPLY = 83,
    MT_MSG_APPLY = 84,
    MT_MSG_RIGHT_CLICK_DONE = 85,
    MT_MSG_PAGE_BUILT = 86,
    MT_MSG_INPUT_BEGIN = 87,
    MT_MSG_INPUT_END = 88,
    MT_MSG_CAN_DRAG_HANDLE = 89,
    MT_MSG_HIGHLIGHT_HANDLE = 100,
    MT_MSG_SHOWS_VIEW_TEXT = 101,
    MT_MSG_IGNORE_HIT = 102,
    MT_MSG_KEY = 103,
    MT_MSG_PICK_MODE_CHANGED = 104,
    MT_MSG_LIST_CARET_MOVED = 105,
    MT_MSG_AFTER_LOAD = 107,
    MT_MSG_MEASURE_ITEM = 110,
    MT_MSG_DRAW_ITEM = 111,
    MT_MSG_HANDLE_FRAME = 112,
    MT_MSG_TRANSFORM_BEGIN = 113,
    MT_MSG_TRANSFORM_END = 114,
    MT_MSG_TRANSFORM_MATRIX = 115,  // a: the current world-space kglMatrix44* of a running transform
    MT_MSG_SNAP_POINTS_2 = 116,
    MT_MSG_SNAP_POINTS_3 = 117,
    MT_MSG_DELETES_ITEMS_ITSELF = 1000,
};

// Kinds of object a tool makes (its MT_MSG_KIND answer). The views take a tool of kind 6 for
// the camera tool.
enum kglMTKind : int32_t {
    MT_KIND_NONE = -1,
    MT_KIND_CURVE = 0,
    MT_KIND_SURFACE = 1,
    MT_KIND_LIGHT = 2,
    MT_KIND_CAMERA = 6,
    MT_KIND_POLYMESH = 8,
    MT_KIND_POINTMESH = 9,
    MT_KIND_CPLANE = 10,
};
