// A modelling tool for tests: it logs every message it receives, keeps one parameter of every
// type, makes one leaf of a chosen kind when attached, and can be told to fail its attach or to
// run a hook inside its message handler. Tests use it as a stand-in wherever a real tool is not
// needed.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "core/kglStringList.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglModelingServer;

class kglTestTool final : public kglMTAction {
public:
    struct Message {
        kglTestTool* tool;
        uint32_t code;
        intptr_t a;
        intptr_t b;
        int32_t propagate;  // the tool's propagate flag when the message came
    };

    explicit kglTestTool(int32_t toolId = 9000, int32_t leafKind = 0);
    // Like any tool, it leaves its links to leaves as they are: whoever releases it unlinks.
    ~kglTestTool();

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    // Takes the nodes as inputs: the tool joins each leaf's list of users and leaves the lists
    // of its former inputs.
    void SetInputs(std::initializer_list<kglNode*> nodes);
    // Links a leaf as the tool's result without attaching.
    void SetResult(kglLeaf* leaf);
    // How many messages of a code the tool received.
    int Count(uint32_t code) const;

    // Copied into clones.
    int32_t toolId;
    int32_t leafKind;  // the kind of leaf MT_MSG_ATTACH makes
    const char16_t* name = u"Test tool";
    const char16_t* group = u"Test tools";
    int32_t startMode = 2;
    int32_t attachAnswer = 1;  // 0: the result cannot be built; -1: the tool refuses to start
    std::vector<Message>* journal = nullptr;  // messages of several tools in the order they came
    std::function<void(kglTestTool& tool, uint32_t message)> onMessage;
    // Answers by message code that replace the tool's own; onMessage may change them as it goes.
    std::map<uint32_t, intptr_t> answers;

    std::vector<Message> log;
    kglModelingServer* server = nullptr;

    // Tools alive now, to see who releases what.
    static int live;

    // One parameter of every type, in type order, and the values they point to.
    kglMTParameter params[MTP_TYPE_COUNT];
    kglVector4 point{1, 2, 3, 1};
    double doubleInput = 0.5;
    double doubleValue = 2.5;
    int32_t intValue = 5;
    int32_t flags[3] = {1, 0, 1};
    int32_t choice[3] = {0, 1, 0};
    kglString text;
    kglStringList list;
    kglString file;
    kglFastMesh<kglVector4*> pointRefs;
    kglVector4 color{1, 0.5, 0.25, 1};
    kglEntityRef entity;

private:
    void InitParameters();
    intptr_t Attach(kglModelingServer* server, kglLeaf* given);

    std::vector<kglNode*> inputs;
};

// Fills the tool registry, for the life of the object, with a test tool for every built-in tool
// id (its name, group and settings as a new kglTestTool has them, then passed to adjust); the
// registry is freed and the stand-in factories withdrawn at the end.
class kglTestToolRegistry {
public:
    explicit kglTestToolRegistry(std::function<void(kglTestTool& prototype)> adjust = nullptr);
    ~kglTestToolRegistry();
    kglTestToolRegistry(const kglTestToolRegistry&) = delete;
    kglTestToolRegistry& operator=(const kglTestToolRegistry&) = delete;

    // The prototypes made, in registry order.
    std::vector<kglTestTool*> prototypes;
};
