// The placeholder surface tools: their answers, and the attach that refuses.
#include "tools/surfaces/MT_SurfPlaceholders.h"

#include "scene/kglTextTable.h"

namespace {

constexpr int32_t kRefusesToStart = -1;
constexpr int32_t kStartsEachTime = 2;

const kglPlaceholderTool::Identity hyperIdentity{MT_SurfHyper::kToolId, u"Hyperbolic", "icoSurfHyper"};
const kglPlaceholderTool::Identity metaballIdentity{MT_SurfMetaball::kToolId, u"Metaballs", "icoSurfMetaball"};

}  // namespace

// Only a reference to the identity is kept, so it must outlive the tool; both identities are
// namespace-scope constants that do.
kglPlaceholderTool::kglPlaceholderTool(const Identity& identity) : identity(identity)
{
    curve.label = u"&Curve";
    curve.type = MTP_OBJECT;
}

// The hook sees every message before the switch; an attach is refused on every call, and a clone
// comes from the virtual Clone, so it has the caller's own subclass.
intptr_t kglPlaceholderTool::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND:
        case MT_MSG_CODE_21: return 1;
        case MT_MSG_NAME: return kglMsgArg(identity.name);
        case MT_MSG_ATTACH: return kRefusesToStart;
        case MT_MSG_END: running = 0; return 1;
        // The parameter list holds just the single object parameter set up in the constructor.
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, &curve, 1);
        case MT_MSG_GROUP: return kglMsgArg(u"Primitives");
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(Clone()));
        case MT_MSG_START_MODE: return kStartsEachTime;
        case MT_MSG_TOOL_ID: return identity.toolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap(identity.icon));
        default: return DefaultProc(message, a, b);
    }
}

MT_SurfHyper::MT_SurfHyper() : kglPlaceholderTool(hyperIdentity) {}

MT_SurfMetaball::MT_SurfMetaball() : kglPlaceholderTool(metaballIdentity) {}
