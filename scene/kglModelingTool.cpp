// The default answers of every tool, its message hook, and the helpers concrete tools call after
// they rebuilt their result.
#include "scene/kglModelingTool.h"

intptr_t kglModelingTool::DefaultProc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case MT_MSG_CODE_21:
    case MT_MSG_SAVE_DATA:
    case MT_MSG_LOAD_DATA:
        return 1;
    case MT_MSG_SELECTION_LIST:
    case MT_MSG_TOOL_ID:
    case MT_MSG_COMMAND_SELECTION_LIST:
        return -1;
    default:
        return 0;
    }
}

intptr_t kglModelingTool::MessageHook(kglModelingTool* tool, uint32_t message, intptr_t a, intptr_t b)
{
    return 0;
}
