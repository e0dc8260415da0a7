// The tool a drag of the grabbed selection starts in a view: it takes the drag's start and then
// follows the drag, so the selection moves in the same gesture.
#include "UI/App/selection/AppSelection.h"

#include "core/kglMatrix44.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"

namespace {

// The single point the parameter at index holds; null for an index or a kind that holds none.
kglVector4* SinglePoint(const kglMTParamArray& params, int32_t index)
{
    if (index < 0 || index >= params.count)
        return nullptr;
    const kglMTParameter& param = params.items[index];
    return param.type == MTP_POINT && !param.isArray ? static_cast<kglVector4*>(param.value) : nullptr;
}

}  // namespace

void AppSelection::StartNextDefaultTool(const kglVector4& dragStart)
{
    if (defaultToolIndex < 0 || uint32_t(defaultToolIndex) >= defaultTools.GetCount() || page.IsBusy() || !app.world)
        return;
    const DefaultMTItem entry = defaultTools[uint32_t(defaultToolIndex)];
    kglModelingTool* tool = app.world->FindToolById(entry.toolId);
    if (!tool || !page.StartTool(tool, 1))
        return;
    kglVector4 point = dragStart;
    point.w = 1;
    if (kglModelingServer* server = app.GetModelingServer()) {
        kglMatrix44 inverse;
        server->GetWorkPlaneInverse(&inverse, 0);
        inverse.TransformPointsInPlace(&point, 1);
    }
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, &params);
    kglVector4* input = SinglePoint(params, entry.inputParam);
    if (!input)
        return;  // nothing of the tool can follow the drag
    *input = point;
    if (kglVector4* same = SinglePoint(params, entry.sameParam))
        *same = point;
    page.RefreshControls(-1, 0);
    page.SetPickedValue(entry.inputParam, -1, 0, 1, 0);
}
