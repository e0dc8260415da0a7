// The logging test tool.
#include "scene/testing/kglTestTool.h"

#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"

int kglTestTool::live = 0;

kglTestTool::kglTestTool(int32_t toolId, int32_t leafKind) : toolId(toolId), leafKind(leafKind)
{
    live++;
    text.Set(u"abc");
    file.Set(u"model.ord");
    list.Insert(u"first", 0);
    list.Insert(u"second", 1);
    InitParameters();
}

kglTestTool::~kglTestTool()
{
    live--;
}

void kglTestTool::InitParameters()
{
    // Both tables are indexed by parameter type, because the loop below sets params[i].type to i.
    // Object, Button and Pick get no value pointer.
    static const char16_t* const labels[MTP_TYPE_COUNT] = {
        u"&Point", u"Double input", u"&Double", u"&Integer", u"&Object", u"Flags", u"Choice", u"Text",
        u"Button", u"List", u"File", u"Point references", u"Pick", u"Colour", u"Entity"};
    void* values[MTP_TYPE_COUNT] = {&point, &doubleInput, &doubleValue, &intValue, nullptr, flags, choice, &text,
                                    nullptr, &list, &file, &pointRefs, nullptr, &color, &entity};
    for (int32_t i = 0; i < MTP_TYPE_COUNT; i++) {
        params[i].type = i;
        params[i].label = labels[i];
        params[i].value = values[i];
    }
    // The three items match the three-element flags and choice arrays that the Flags and Choice
    // parameters point to.
    params[MTP_FLAGS].itemCount = 3;
    params[MTP_CHOICE].itemCount = 3;
}

intptr_t kglTestTool::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    // The hook, the log, the journal and onMessage all run before any answer is chosen. This way
    // every message is recorded, even one answered from the map or passed to DefaultProc, and
    // onMessage can still change the answer to the current message.
    MessageHook(this, message, a, b);
    // The propagate flag is copied in, so the MT_MSG_CHANGED that Attach sends is logged with 0
    // and every other message with the usual 1.
    Message m{this, message, a, b, propagate};
    log.push_back(m);
    if (journal)
        journal->push_back(m);
    if (onMessage)
        onMessage(*this, message);
    if (auto answer = answers.find(message); answer != answers.end())
        return answer->second;
    switch (message) {
    case MT_MSG_NAME:
        return reinterpret_cast<intptr_t>(name);
    case MT_MSG_GROUP:
        return reinterpret_cast<intptr_t>(group);
    case MT_MSG_ATTACH:
        return Attach(reinterpret_cast<kglModelingServer*>(a), reinterpret_cast<kglLeaf*>(b));
    case MT_MSG_END:
        running = 0;
        return 1;
    // The caller's array record is filled with a pointer to this tool's params and the count of
    // every type.
    case MT_MSG_PARAMETERS:
        *reinterpret_cast<kglMTParamArray*>(a) = {params, MTP_TYPE_COUNT};
        return 1;
    case MT_MSG_CHANGING:
    case MT_MSG_CHANGED:
        // A real tool rebuilds its result here, then passes the change on.
        ResultChanged(message, 1);
        return 1;
    case MT_MSG_CLONE: {
        // The clone starts with an empty log, new parameter values and no inputs or result. It
        // shares the journal pointer, so its messages land in the same journal.
        auto* clone = new kglTestTool(toolId, leafKind);
        clone->name = name;
        clone->group = group;
        clone->startMode = startMode;
        clone->attachAnswer = attachAnswer;
        clone->journal = journal;
        clone->onMessage = onMessage;
        clone->answers = answers;
        return reinterpret_cast<intptr_t>(clone);
    }
    case MT_MSG_START_MODE:
        return startMode;
    case MT_MSG_TOOL_ID:
        return toolId;
    case MT_MSG_PARAM_COUNT:
        return MTP_TYPE_COUNT;
    case MT_MSG_PARAM_ARRAY:
        return reinterpret_cast<intptr_t>(params);
    case MT_MSG_PARAM_RECORD:
        // The answer is the record index plus one, so b = 4 gives 5.
        return b + 1;
    default:
        return DefaultProc(message, a, b);
    }
}

// The attach protocol of a tool that makes one object.
intptr_t kglTestTool::Attach(kglModelingServer* attachServer, kglLeaf* given)
{
    // The server is kept even when the attach is refused.
    server = attachServer;
    if (attachAnswer == -1)
        return -1;
    // A leaf that is given is used as it is. Otherwise a new leaf of leafKind is made, and if the
    // factory gives none the attach answers 0.
    kglLeaf* leaf = given ? given : kglNewLeafByKind(leafKind);
    if (!leaf)
        return 0;
    SetResult(leaf);
    // Only a leaf the tool made itself is named, added to the scene and reset to identity. With
    // the control key down it is added with interactive placement.
    if (!given) {
        server->NameNewObject(name, toolId, leaf);
        kglVector4 frame[3];
        server->GetViewFrame(frame, 0);
        server->AddNode(leaf, server->IsControlKeyDown() == 1 ? MS_ADD_PLACE_INTERACTIVELY : 0);
        leaf->matrix.SetIdentity();
    }
    // Propagation is off only around this send and is back on before any of the returns below.
    propagate = 0;
    Send(MT_MSG_CHANGED, -1, 0);
    propagate = 1;
    // On 0, a leaf the tool made is deleted, but a given leaf is left in place.
    if (attachAnswer == 0) {
        if (!given)
            leaf->Delete();
        resultLeaf = nullptr;
        return 0;
    }
    running = 1;
    return 1;
}

void kglTestTool::SetInputs(std::initializer_list<kglNode*> nodes)
{
    // The tool first leaves the user lists of its former inputs. Because of this, calling it again
    // with the same nodes leaves one entry per leaf. Nodes that are not leaves are skipped both
    // times.
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(this, 0);
    inputs.assign(nodes.begin(), nodes.end());
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.Append(this);
    // inputNodes points into the vector's buffer, so it is reset here after every assign.
    inputNodes = inputs.data();
    inputCount = uint32_t(inputs.size());
}

void kglTestTool::SetResult(kglLeaf* leaf)
{
    resultLeaf = leaf;
    leaf->producer = this;
}

int kglTestTool::Count(uint32_t code) const
{
    int n = 0;
    for (const Message& m : log)
        n += m.code == code;
    return n;
}

// Tool ids of the built-in tools lie below this.
constexpr uint32_t STAND_IN_IDS = 1024;

static kglTestToolRegistry* standInRegistry;
static std::function<void(kglTestTool&)> standInAdjust;

// The argument is not used. The tool is recorded only while a registry constructor runs and has
// set the two statics.
static kglModelingTool* MakeStandIn(uint32_t toolId, int argument)
{
    auto* tool = new kglTestTool(int32_t(toolId));
    if (standInRegistry) {
        standInRegistry->prototypes.push_back(tool);
        if (standInAdjust)
            standInAdjust(*tool);
    }
    return tool;
}

kglTestToolRegistry::kglTestToolRegistry(std::function<void(kglTestTool& prototype)> adjust)
{
    standInRegistry = this;
    standInAdjust = std::move(adjust);
    // Every id below 1024 gets the factory before the registry is filled. The statics are then
    // cleared, so later factory calls record nothing.
    for (uint32_t id = 0; id < STAND_IN_IDS; id++)
        kglToolRegistrySetFactory(id, MakeStandIn);
    kglToolRegistryInit();
    standInRegistry = nullptr;
    standInAdjust = nullptr;
}

kglTestToolRegistry::~kglTestToolRegistry()
{
    kglToolRegistryFree();
    // The registry is freed first, and only then are the factories of the same ids withdrawn.
    for (uint32_t id = 0; id < STAND_IN_IDS; id++)
        kglToolRegistrySetFactory(id, nullptr);
}
