// The uncombine command: hands the selection to the main frame's split commands, by disjoint
// body, or by entity while Ctrl is held.
#pragma once

#include <cstdint>

#include "scene/history/kglModelingTool.h"

class MT_Uncombine final : public kglModelingTool {
public:
    static constexpr uint32_t kToolId = 308;
    static constexpr uint32_t kSplitBodiesCommand = 40195;
    static constexpr uint32_t kSplitEntitiesCommand = 40199;

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

private:
    ~MT_Uncombine() = default;
};
