// The answers the object-placing align tools share.
#include "tools/transform/kglObjectAlignTool.h"

#include "scene/kglTextTable.h"

// Any message not answered here reaches the default procedure with its two arguments unchanged.
intptr_t kglObjectAlignTool::ObjectAlignProc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_NONE;
        // Ending empties the object list, drops whatever the tool measured through ClearCaches and
        // clears running; it reports success in every case.
        case MT_MSG_END:
            objects.Clear();
            ClearCaches();
            running = 0;
            return 1;
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8000));
        case MT_MSG_START_MODE: return 3;
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(9015));
        case MT_MSG_CODE_21: return 0;
        default: return DefaultProc(message, a, b);
    }
}
