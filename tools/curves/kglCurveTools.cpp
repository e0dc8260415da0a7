// The factories of the curve construction tools, by tool id.
#include "tools/curves/kglCurveTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/curves/MT_Circle.h"
#include "tools/curves/MT_CircleTan.h"
#include "tools/curves/MT_CurveInterp.h"
#include "tools/curves/MT_Ellipse.h"
#include "tools/curves/MT_ExtractIsopar.h"
#include "tools/curves/MT_FilletCurves.h"
#include "tools/curves/MT_NurbsCurve.h"
#include "tools/curves/MT_NurbsSurf.h"
#include "tools/curves/MT_PolyOpen.h"
#include "tools/curves/MT_PolyRacc.h"
#include "tools/curves/MT_Rect.h"
#include "tools/curves/MT_RegPolyHelix.h"

namespace {

template <class Tool>
kglModelingTool* NewCurveTool(uint32_t, int)
{
    return new Tool;
}

}  // namespace

void kglSetCurveToolFactories()
{
    kglToolRegistrySetFactory(MT_Circle::kToolId, NewCurveTool<MT_Circle>);
    kglToolRegistrySetFactory(MT_CircleDiam::kToolId, NewCurveTool<MT_CircleDiam>);
    kglToolRegistrySetFactory(MT_Circle3p::kToolId, NewCurveTool<MT_Circle3p>);
    kglToolRegistrySetFactory(MT_RectDiag::kToolId, NewCurveTool<MT_RectDiag>);
    kglToolRegistrySetFactory(MT_Rect3p::kToolId, NewCurveTool<MT_Rect3p>);
    kglToolRegistrySetFactory(MT_RegPoly::kToolId, NewCurveTool<MT_RegPoly>);
    kglToolRegistrySetFactory(MT_Helix::kToolId, NewCurveTool<MT_Helix>);
    kglToolRegistrySetFactory(MT_CurveInterp::kToolId, NewCurveTool<MT_CurveInterp>);
    kglToolRegistrySetFactory(MT_CurveInterp_463::kToolId, NewCurveTool<MT_CurveInterp_463>);
    kglToolRegistrySetFactory(MT_CurveInterp_559::kToolId, NewCurveTool<MT_CurveInterp_559>);
    kglToolRegistrySetFactory(MT_ExtractIsopar::kToolId, NewCurveTool<MT_ExtractIsopar>);
    kglToolRegistrySetFactory(MT_NurbsCurve::kToolId, NewCurveTool<MT_NurbsCurve>);
    kglToolRegistrySetFactory(MT_NurbsSurf::kToolId, NewCurveTool<MT_NurbsSurf>);
    kglToolRegistrySetFactory(MT_Circle2pTan::kToolId, NewCurveTool<MT_Circle2pTan>);
    kglToolRegistrySetFactory(MT_Circle1p2Tan::kToolId, NewCurveTool<MT_Circle1p2Tan>);
    kglToolRegistrySetFactory(MT_CirclePtTan::kToolId, NewCurveTool<MT_CirclePtTan>);
    kglToolRegistrySetFactory(MT_EllipseFocusesPt::kToolId, NewCurveTool<MT_EllipseFocusesPt>);
    kglToolRegistrySetFactory(MT_EllipseCenterAxes::kToolId, NewCurveTool<MT_EllipseCenterAxes>);
    kglToolRegistrySetFactory(MT_PolyOpen::kToolId, NewCurveTool<MT_PolyOpen>);
    kglToolRegistrySetFactory(MT_PolyRacc::kToolId, NewCurveTool<MT_PolyRacc>);
    kglToolRegistrySetFactory(MT_FilletCurves::kToolId, NewCurveTool<MT_FilletCurves>);
}
