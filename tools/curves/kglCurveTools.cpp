// The factories of the curve construction tools, by tool id.
#include "tools/curves/kglCurveTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/curves/MT_Arc.h"
#include "tools/curves/MT_ArcMixed.h"
#include "tools/curves/MT_ArcTan.h"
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
#include "tools/curves/MT_Segm.h"
#include "tools/curves/MT_Segm2T.h"
#include "tools/curves/MT_SegmC.h"
#include "tools/curves/MT_SegmentOnCurve.h"

// Runs once at start-up, after kglSetBuiltInToolFactories and before kglToolRegistryInit as the
// header's entry sequence shows, so every curve tool id has its factory when the registry is
// built. Each call pairs a class's own kToolId with kglNewTool of that same class, so the id and
// the class a factory makes come from one name.
void kglSetCurveToolFactories()
{
    // The circle, rectangle, regular polygon and helix tools come first. Adding a tool takes its
    // header among the includes above and one line like these, with the class named both for the
    // id and for kglNewTool.
    kglToolRegistrySetFactory(MT_Circle::kToolId, kglNewTool<MT_Circle>);
    kglToolRegistrySetFactory(MT_CircleDiam::kToolId, kglNewTool<MT_CircleDiam>);
    kglToolRegistrySetFactory(MT_Circle3p::kToolId, kglNewTool<MT_Circle3p>);
    kglToolRegistrySetFactory(MT_RectDiag::kToolId, kglNewTool<MT_RectDiag>);
    kglToolRegistrySetFactory(MT_Rect3p::kToolId, kglNewTool<MT_Rect3p>);
    kglToolRegistrySetFactory(MT_RegPoly::kToolId, kglNewTool<MT_RegPoly>);
    kglToolRegistrySetFactory(MT_Helix::kToolId, kglNewTool<MT_Helix>);
    // Three MT_CurveInterp classes, each named under its own kToolId, so the registry holds each
    // as a tool of its own.
    kglToolRegistrySetFactory(MT_CurveInterp::kToolId, kglNewTool<MT_CurveInterp>);
    kglToolRegistrySetFactory(MT_CurveInterp_463::kToolId, kglNewTool<MT_CurveInterp_463>);
    kglToolRegistrySetFactory(MT_CurveInterp_559::kToolId, kglNewTool<MT_CurveInterp_559>);
    kglToolRegistrySetFactory(MT_ExtractIsopar::kToolId, kglNewTool<MT_ExtractIsopar>);
    kglToolRegistrySetFactory(MT_NurbsCurve::kToolId, kglNewTool<MT_NurbsCurve>);
    // The curve-tool frame carries a surface leaf kind as well as the curve kind, so a tool named
    // here need not make a curve leaf.
    kglToolRegistrySetFactory(MT_NurbsSurf::kToolId, kglNewTool<MT_NurbsSurf>);
    kglToolRegistrySetFactory(MT_Circle2pTan::kToolId, kglNewTool<MT_Circle2pTan>);
    kglToolRegistrySetFactory(MT_Circle1p2Tan::kToolId, kglNewTool<MT_Circle1p2Tan>);
    kglToolRegistrySetFactory(MT_CirclePtTan::kToolId, kglNewTool<MT_CirclePtTan>);
    kglToolRegistrySetFactory(MT_EllipseFocusesPt::kToolId, kglNewTool<MT_EllipseFocusesPt>);
    kglToolRegistrySetFactory(MT_EllipseCenterAxes::kToolId, kglNewTool<MT_EllipseCenterAxes>);
    kglToolRegistrySetFactory(MT_PolyOpen::kToolId, kglNewTool<MT_PolyOpen>);
    kglToolRegistrySetFactory(MT_PolyRacc::kToolId, kglNewTool<MT_PolyRacc>);
    kglToolRegistrySetFactory(MT_FilletCurves::kToolId, kglNewTool<MT_FilletCurves>);

    // The segment tools, named in their own block; grouping the calls by tool family has no effect
    // beyond reading order within this function.
    kglToolRegistrySetFactory(MT_Segm::kToolId, kglNewTool<MT_Segm>);
    kglToolRegistrySetFactory(MT_SegmPtNormSegm::kToolId, kglNewTool<MT_SegmPtNormSegm>);
    kglToolRegistrySetFactory(MT_SegmPtParallSegm::kToolId, kglNewTool<MT_SegmPtParallSegm>);
    kglToolRegistrySetFactory(MT_SegmSmu::kToolId, kglNewTool<MT_SegmSmu>);
    kglToolRegistrySetFactory(MT_SegmC::kToolId, kglNewTool<MT_SegmC>);
    kglToolRegistrySetFactory(MT_SegmA::kToolId, kglNewTool<MT_SegmA>);
    kglToolRegistrySetFactory(MT_SegmBisector::kToolId, kglNewTool<MT_SegmBisector>);

    // Segments on and between curves.
    kglToolRegistrySetFactory(MT_SegmentOnCurve::kToolId, kglNewTool<MT_SegmentOnCurve>);
    // MT_Segm2T is declared in its own header, MT_Segm2T.h, included above apart from MT_Segm.h.
    kglToolRegistrySetFactory(MT_Segm2T::kToolId, kglNewTool<MT_Segm2T>);

    // The arc tools close the list, MT_CircleRacc2Tan among them.
    kglToolRegistrySetFactory(MT_Arc::kToolId, kglNewTool<MT_Arc>);
    kglToolRegistrySetFactory(MT_Arc3p::kToolId, kglNewTool<MT_Arc3p>);
    kglToolRegistrySetFactory(MT_Arc3p_2::kToolId, kglNewTool<MT_Arc3p_2>);
    kglToolRegistrySetFactory(MT_Arc2pr::kToolId, kglNewTool<MT_Arc2pr>);
    kglToolRegistrySetFactory(MT_ArcMixed::kToolId, kglNewTool<MT_ArcMixed>);
    kglToolRegistrySetFactory(MT_ArcT2P::kToolId, kglNewTool<MT_ArcT2P>);
    kglToolRegistrySetFactory(MT_CircleRacc2Tan::kToolId, kglNewTool<MT_CircleRacc2Tan>);
}
