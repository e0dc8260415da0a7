// The multi-combine tool: the selected objects, one new plain object per kind holding copies of
// all of them of that kind; the sources are hidden.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "scene/history/kglModelingTool.h"

class kglModelingServer;

class MT_Merge1 final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 130;
    // The kinds combined, in the order their objects are made and added.
    static constexpr int kKinds[] = {1, 0, 8, 16, 9};
    static constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglFastMesh<kglNode*> selected;
    // One new object per kind of kKinds, null where no selected leaf has that kind.
    kglLeaf* results[kKindCount] = {};

private:
    ~MT_Merge1() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    bool MakeResults();
    intptr_t Combine();
    kglLeaf* ResultFor(int kind) const;

    kglModelingServer* server = nullptr;
};
