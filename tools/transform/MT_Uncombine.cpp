// The uncombine command tool: it does its work while being attached and keeps nothing.
#include "tools/transform/MT_Uncombine.h"

#include "scene/history/kglModelingServer.h"
#include "scene/kglApplication.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglCombineTools.h"

namespace {

constexpr uint32_t kUncombineNameText = 19120;
constexpr uint32_t kUncombineTooltipText = 19121;
constexpr int kUncombineStartMode = 1;

// Returns 0 on every path. With no server it does nothing; with a null or empty selection it shows
// the nothing-selected box under this tool's id; otherwise it posts the split-by-entity command
// while Ctrl is held, else split-by-body.
intptr_t SplitSelection(kglModelingServer* server)
{
    if (!server)
        return 0;
    kglFastMesh<kglNode*>* selection = server->GetSelection();
    if (!selection || selection->GetCount() == 0) {
        kglTellNothingSelected(*server, int(MT_Uncombine::kToolId));
        return 0;
    }
    kglGetApplication()->OnCommand(server->IsControlKeyDown() ? MT_Uncombine::kSplitEntitiesCommand
                                                              : MT_Uncombine::kSplitBodiesCommand);
    return 0;
}

}  // namespace

intptr_t MT_Uncombine::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook sees every message before it is answered.
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kUncombineNameText));
        case MT_MSG_TOOLTIP: return kglMsgArg(kglLoadString(kUncombineTooltipText));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kglCombineGroupText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoUnCombine"));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_START_MODE: return kUncombineStartMode;
        // On attach, a carries the modeling server; all of the tool's work happens here.
        case MT_MSG_ATTACH: return SplitSelection(reinterpret_cast<kglModelingServer*>(a));
        // The tool only stops running on end.
        case MT_MSG_END: running = 0; return 1;
        // The tool has no parameters to report.
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, nullptr, 0);
        // The clone is a fresh tool, since this one keeps no state of its own.
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Uncombine));
        default: return DefaultProc(message, a, b);
    }
}
