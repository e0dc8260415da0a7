// The box the selection tools show when they find nothing to work on.
#include "tools/transform/kglCombineTools.h"

#include "scene/history/kglModelingServer.h"
#include "scene/kglTextTable.h"

namespace {

constexpr uint32_t kNothingSelectedText = 9501;
constexpr int kBeep = int(0x80000000u);

}  // namespace

void kglTellNothingSelected(kglModelingServer& server, int toolId)
{
    server.MessageBox(toolId, kglLoadString(kNothingSelectedText), MS_BOX_INFORMATION | MS_BOX_OK | kBeep);
}
