// The tool registry: its records, the parallel list of tool ids, and the table of built-in tools
// in registry order.
#include "scene/history/kglToolRegistry.h"

#include <map>

#include "core/kglFastMesh.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglTextTable.h"

namespace {

struct ToolRecord {
    kglModelingTool* prototype;
    const char16_t* subMenu;  // overrides the tool's MT_MSG_SUBGROUP text when set
    uint8_t owned;            // built-in prototypes are the registry's to release
    int32_t counter;          // the last number given to a default object name
};

struct BuiltinTool {
    uint16_t toolId;
    int8_t argument;
    uint16_t subMenuText;
    uint8_t inspector;  // only with the settings switch on
};

// Plug-in tools of the group of text 8013 go before the first tool of the group of text 8004.
constexpr uint32_t TEXT_PLUGIN_GROUP = 8013;
constexpr uint32_t TEXT_INSERT_BEFORE_GROUP = 8004;

// Registry order; the comment names each tool's class and index.
const BuiltinTool builtinTools[] = {
    {213, -1, 0, 0},  // 0 MT_AnimKF
    {10, -1, 0, 0},  // 1 MT_Translate
    {11, -1, 0, 0},  // 2 MT_Rotate
    {12, -1, 0, 0},  // 3 MT_Scale
    {180, -1, 0, 0},  // 4 MT_ScaleFit
    {79, -1, 0, 0},  // 5 MT_Inspector
    {57, -1, 0, 0},  // 6 MT_Merge
    {130, -1, 0, 0},  // 7 MT_Merge1
    {308, -1, 0, 0},  // 8 MT_Uncombine
    {34, -1, 0, 0},  // 9 MT_ObjMirror
    {312, -1, 0, 0},  // 10 MT_PSMirror
    {273, -1, 0, 0},  // 11 MT_Instance
    {50, -1, 0, 0},  // 12 MT_Replicate
    {288, -1, 0, 0},  // 13 MT_PSReplicate
    {89, -1, 0, 0},  // 14 MT_StepCopy
    {145, -1, 0, 0},  // 15 MT_StepCopyCT
    {90, -1, 0, 0},  // 16 MT_MatCopy
    {146, -1, 0, 0},  // 17 MT_MatCopyCT
    {96, -1, 0, 0},  // 18 MT_PolarRep
    {51, -1, 0, 0},  // 19 MT_Twist
    {300, -1, 0, 0},  // 20 MT_PSTwist
    {52, -1, 0, 0},  // 21 MT_Taper
    {309, -1, 0, 0},  // 22 MT_PSTaper
    {53, -1, 0, 0},  // 23 MT_Warp
    {307, -1, 0, 0},  // 24 MT_PSWarp
    {54, -1, 0, 0},  // 25 MT_Shear
    {310, -1, 0, 0},  // 26 MT_PSShear
    {55, -1, 0, 0},  // 27 MT_Bend
    {301, -1, 0, 0},  // 28 MT_PSBend
    {56, -1, 0, 0},  // 29 MT_Lattice
    {302, -1, 0, 0},  // 30 MT_PSLattice
    {88, -1, 0, 0},  // 31 MT_Stretch
    {95, -1, 0, 0},  // 32 MT_Stretch1
    {304, -1, 0, 0},  // 33 MT_PSStretch
    {74, -1, 0, 0},  // 34 MT_PixelMap
    {140, -1, 0, 0},  // 35 MT_SurfStretch
    {305, -1, 0, 0},  // 36 MT_PSSurfDrape
    {117, -1, 9015, 0},  // 37 MT_AA_Surface
    {116, -1, 9015, 0},  // 38 MT_AA_Object
    {115, -1, 9015, 0},  // 39 MT_AA_3Points
    {142, -1, 9015, 0},  // 40 MT_Align
    {143, -1, 9015, 0},  // 41 MT_AlignCurve
    {163, -1, 9080, 0},  // 42 MT_AdvCurveEdit
    {81, -1, 9080, 0},  // 43 MT_MulObjPtEdit
    {311, -1, 0, 0},  // 44 MT_BkImage
    {0, -1, 9034, 0},  // 45 MT_NurbsCurve
    {18, -1, 9034, 0},  // 46 MT_CurveInterp
    {194, -1, 9034, 0},  // 47 MT_CurveInterp_463
    {216, -1, 9034, 0},  // 48 MT_CurveInterp_559
    {21, -1, 9034, 0},  // 49 MT_PolyOpen
    {173, -1, 9034, 0},  // 50 MT_PolyRacc
    {23, -1, 0, 0},  // 51 MT_Segm
    {24, -1, 0, 0},  // 52 MT_SegmPtNormSegm
    {25, -1, 0, 0},  // 53 MT_SegmPtParallSegm
    {26, -1, 0, 0},  // 54 MT_SegmSmu
    {169, -1, 0, 0},  // 55 MT_SegmC
    {170, -1, 0, 0},  // 56 MT_SegmA
    {168, -1, 0, 0},  // 57 MT_SegmentOnCurve
    {175, -1, 0, 0},  // 58 MT_SegmBisector
    {182, -1, 0, 0},  // 59 MT_Segm2T
    {70, -1, 0, 0},  // 60 MT_Arc
    {71, -1, 0, 0},  // 61 MT_Arc3p
    {164, -1, 0, 0},  // 62 MT_Arc3p_2
    {8, -1, 0, 0},  // 63 MT_CircleRacc2Tan
    {77, -1, 0, 0},  // 64 MT_ArcT2P
    {196, -1, 0, 0},  // 65 MT_Arc2pr
    {75, -1, 0, 0},  // 66 MT_ArcMixed
    {167, -1, 0, 0},  // 67 MT_FilletCurves
    {3, -1, 0, 0},  // 68 MT_Circle
    {183, -1, 0, 0},  // 69 MT_CircleDiam
    {4, -1, 0, 0},  // 70 MT_Circle3p
    {5, -1, 0, 0},  // 71 MT_Circle2pTan
    {6, -1, 0, 0},  // 72 MT_Circle1p2Tan
    {7, -1, 0, 0},  // 73 MT_CirclePtTan
    {28, -1, 0, 0},  // 74 MT_EllipseCenterAxes
    {9, -1, 0, 0},  // 75 MT_EllipseFocusesPt
    {171, -1, 0, 0},  // 76 MT_RectDiag
    {22, -1, 0, 0},  // 77 MT_Rect3p
    {65, -1, 0, 0},  // 78 MT_RegPoly
    {67, -1, 0, 0},  // 79 MT_Helix
    {35, -1, 0, 0},  // 80 MT_CurveOffset
    {241, -1, 0, 0},  // 81 MT_PSCurveOffset
    {87, -1, 9035, 0},  // 82 MT_CurvesSplit
    {131, -1, 9035, 0},  // 83 MT_DivideCurve
    {86, -1, 9035, 0},  // 84 MT_BreakCurve
    {333, -1, 9036, 0},  // 85 MT_MetaCurve2_Mirovan3
    {316, -1, 9036, 0},  // 86 MT_MetaCurve2_Mirovan2
    {281, -1, 9036, 0},  // 87 MT_MetaCurve2
    {69, -1, 9036, 0},  // 88 MT_BlendCurve
    {234, -1, 9036, 0},  // 89 MT_BlendCurve_839
    {68, -1, 9036, 0},  // 90 MT_TanAlignCurve
    {172, -1, 9036, 0},  // 91 MT_ExtendCurve
    {135, -1, 9069, 0},  // 92 MT_JoinCurves
    {276, -1, 9069, 0},  // 93 MT_JoinCurves_2165
    {208, -1, 9069, 0},  // 94 MT_RebuildCurveNew
    {133, -1, 9069, 0},  // 95 MT_RebuildCurve
    {93, -1, 9069, 0},  // 96 MT_SimplifyCurve
    {185, -1, 9069, 0},  // 97 MT_Curve2Arcs
    {36, -1, 9068, 0},  // 98 MT_SurfPathCast
    {291, -1, 9068, 0},  // 99 MT_PSPathCast
    {134, -1, 9068, 0},  // 100 MT_CurveToPlane
    {37, -1, 9037, 0},  // 101 MT_SurfPathExtract
    {284, -1, 9037, 0},  // 102 MT_EdgeExtractPS
    {91, -1, 9037, 0},  // 103 MT_ExtractIsopar
    {156, -1, 9037, 0},  // 104 MT_CurSSI
    {160, -1, 9037, 0},  // 105 MT_Sections
    {158, -1, 9037, 0},  // 106 MT_Silhouette
    {1, -1, 0, 0},  // 107 MT_NurbsSurf
    {29, -1, 0, 0},  // 108 MT_SurfPlane
    {30, -1, 0, 0},  // 109 MT_SurfDisc
    {31, -1, 0, 0},  // 110 MT_SolidCube
    {13, -1, 0, 0},  // 111 MT_SolidSphere
    {14, -1, 0, 0},  // 112 MT_SolidTorus
    {15, -1, 0, 0},  // 113 MT_SolidCylinder
    {66, -1, 0, 0},  // 114 MT_Prism
    {64, -1, 0, 0},  // 115 MT_Text
    {2, -1, 9070, 0},  // 116 MT_Extrusion
    {179, -1, 9070, 0},  // 117 MT_ExtrusionSurf
    {16, -1, 9071, 0},  // 118 MT_SurfRev
    {218, -1, 9071, 0},  // 119 MT_RotationalSweep
    {263, -1, 9031, 0},  // 120 MT_PSLoft
    {282, -1, 9031, 0},  // 121 MT_PSLoft_3007
    {331, -1, 9031, 0},  // 122 MT_PSLoft_Mirovan2
    {265, -1, 9031, 0},  // 123 MT_PSSweep
    {19, -1, 9031, 0},  // 124 MT_SurfSkin
    {195, -1, 9031, 0},  // 125 MT_SurfSkin_463
    {209, -1, 9031, 0},  // 126 MT_SurfSkin_495
    {222, -1, 9031, 0},  // 127 MT_SurfSkin_576
    {61, -1, 9031, 0},  // 128 MT_SurfLoft
    {210, -1, 9031, 0},  // 129 MT_SurfLoft_499
    {223, -1, 9031, 0},  // 130 MT_SurfLoft_576
    {20, -1, 9031, 0},  // 131 MT_SurfPipe
    {42, -1, 9031, 0},  // 132 MT_SurfBirail
    {224, -1, 9031, 0},  // 133 MT_SurfBirail_576
    {217, -1, 9031, 0},  // 134 MT_MultiSweep
    {62, -1, 9033, 0},  // 135 MT_SurfCoons
    {80, -1, 9033, 0},  // 136 MT_Surf3Edges
    {92, -1, 9033, 0},  // 137 MT_SurfNSide
    {63, -1, 9033, 0},  // 138 MT_SurfGordon
    {46, -1, 9072, 0},  // 139 MT_FillPath
    {198, -1, 9072, 0},  // 140 MT_FillPath_472
    {204, -1, 9072, 0},  // 141 MT_SurfCorner
    {264, -1, 9072, 0},  // 142 MT_PSPatch
    {290, -1, 9072, 0},  // 143 MT_PSPatch_3052
    {129, -1, 9072, 0},  // 144 MT_SurfFillHole
    {181, -1, 9072, 0},  // 145 MT_SurfNSideNew
    {235, -1, 9073, 0},  // 146 MT_BlendSurfs_BRep
    {59, -1, 9073, 0},  // 147 MT_BlendSurfs
    {132, -1, 9073, 0},  // 148 MT_TanAlignSurf
    {174, -1, 9073, 0},  // 149 MT_ExtendSurf
    {78, -1, 9074, 0},  // 150 MT_SurfOffset
    {280, -1, 9074, 0},  // 151 MT_PSSurfaceOffset
    {211, -1, 9074, 0},  // 152 MT_SolidOffset
    {207, -1, 9074, 0},  // 153 MT_Shelling
    {289, -1, 9074, 0},  // 154 MT_PSShelling
    {247, -1, 9022, 0},  // 155 MT_PSTrim
    {41, -1, 9022, 0},  // 156 MT_SurfTrim
    {205, -1, 9022, 0},  // 157 MT_SurfTrimNew
    {277, -1, 9022, 0},  // 158 MT_PSSplit
    {206, -1, 9022, 0},  // 159 MT_UntrimSurfaces
    {219, -1, 9076, 0},  // 160 MT_SSI_563
    {269, -1, 9076, 0},  // 161 MT_PSIntersect
    {44, -1, 9076, 0},  // 162 MT_SSI
    {166, -1, 9076, 0},  // 163 MT_MakeManifold
    {274, -1, 9076, 0},  // 164 MT_PSMakeManifold
    {246, 1, 9076, 0},  // 165 MT_PSBoolean (1)
    {239, 0, 9076, 0},  // 166 MT_PSBoolean (0)
    {245, 2, 9076, 0},  // 167 MT_PSBoolean (2)
    {165, -1, 9076, 0},  // 168 MT_Boolean
    {230, -1, 9023, 0},  // 169 MT_PSRoundVar
    {202, -1, 9023, 0},  // 170 MT_SurfRoundVar
    {201, -1, 9023, 0},  // 171 MT_FillSS
    {228, -1, 0, 0},  // 172 MT_SurfFaceExtract
    {292, -1, 0, 0},  // 173 MT_PSFaceExtract
    {94, -1, 9078, 0},  // 174 MT_SimplifySurface
    {212, -1, 9078, 0},  // 175 MT_JoinSurfaces
    {73, -1, 0, 0},  // 176 MT_HeightField
    {108, -1, 9079, 0},  // 177 MT_Nurbs2Poly
    {178, -1, 9079, 0},  // 178 MT_Nurbs2PolyAdv
    {99, -1, 9079, 0},  // 179 MT_CPNurbs2Poly
    {83, -1, 9080, 0},  // 180 MT_PMVert
    {98, -1, 9080, 0},  // 181 MT_PMEdge
    {100, -1, 9080, 0},  // 182 MT_PMFace
    {107, -1, 9081, 0},  // 183 MT_PMSplitPoly
    {249, -1, 9081, 0},  // 184 MT_PMFaceExtend
    {268, -1, 9081, 0},  // 185 MT_PMAddEdgeLoop
    {110, -1, 9081, 0},  // 186 MT_Decimator
    {125, -1, 0, 0},  // 187 MT_PolyPlane
    {126, -1, 0, 0},  // 188 MT_PolyDisc
    {82, -1, 0, 0},  // 189 MT_PolyCube
    {124, -1, 0, 0},  // 190 MT_PolySphere
    {127, -1, 0, 0},  // 191 MT_PolyTorus
    {128, -1, 0, 0},  // 192 MT_PolyCylinder
    {85, -1, 0, 0},  // 193 MT_PMCreatePoly
    {248, -1, 0, 0},  // 194 MT_PMFaceCreate
    {123, -1, 0, 0},  // 195 MT_PMFillHole
    {118, -1, 0, 0},  // 196 MT_SubSurf
    {149, -1, 0, 0},  // 197 MT_SubSurf1
    {105, -1, 0, 0},  // 198 MT_PMInfo
    {114, -1, 9079, 0},  // 199 MT_PointMeshFromSurf
    {109, -1, 9079, 0},  // 200 MT_PointMesh
    {113, -1, 0, 0},  // 201 MT_SurfFitPointsCloud
    {150, 0, 0, 0},  // 202 MT_Dimension_PtPt (0)
    {187, 1, 0, 0},  // 203 MT_Dimension_PtPt (1)
    {188, 2, 0, 0},  // 204 MT_Dimension_PtPt (2)
    {151, 0, 0, 0},  // 205 MT_Dimension_PtPtObj (0)
    {189, 1, 0, 0},  // 206 MT_Dimension_PtPtObj (1)
    {190, 2, 0, 0},  // 207 MT_Dimension_PtPtObj (2)
    {155, 0, 0, 0},  // 208 MT_Dimension_Edge (0)
    {191, 1, 0, 0},  // 209 MT_Dimension_Edge (1)
    {192, 2, 0, 0},  // 210 MT_Dimension_Edge (2)
    {186, 0, 0, 0},  // 211 MT_Dimension_BBox (0)
    {193, 1, 0, 0},  // 212 MT_Dimension_BBox (1)
    {153, -1, 0, 0},  // 213 MT_Dimension_Angle
    {157, -1, 0, 0},  // 214 MT_Dimension_AngleObj
    {176, -1, 0, 0},  // 215 MT_Dimension_Radius
    {152, -1, 0, 0},  // 216 MT_Dimension_RadiusObj
    {177, -1, 0, 0},  // 217 MT_Dimension_Leader
    {154, -1, 0, 0},  // 218 MT_Dimension_LeaderObj
    {144, -1, 0, 0},  // 219 MT_Texture
    {17, -1, 0, 0},  // 220 MT_CameraPersp
    {43, -1, 0, 0},  // 221 MT_Light
    {266, -1, 0, 0},  // 222 MT_BasicMaterial
    {102, -1, 0, 0},  // 223 MT_DistPtPt
    {103, -1, 0, 0},  // 224 MT_LengthCurve
    {104, -1, 0, 0},  // 225 MT_LengthPartCurve
    {313, -1, 0, 0},  // 226 MT_PSAreaVolume
    {119, -1, 0, 0},  // 227 MT_CurTgCurvature
    {120, -1, 0, 0},  // 228 MT_SurfCurvature
    {271, -1, 0, 0},  // 229 MT_PSGapsCheck
    {197, -1, 0, 0},  // 230 MT_CheckContinuity
    {260, -1, 9084, 1},  // 231 MT_PSInspector
    {261, -1, 9084, 1},  // 232 MT_PSSessionInspector
    {111, -1, 0, 0},  // 233 MT_CPlane
    {112, -1, 0, 0},  // 234 MT_CPlaneDisable
    {122, -1, 0, 0},  // 235 MT_SetParFor3DScan
};

// Made by the first build or insertion, gone with kglToolRegistryFree.
struct Registry {
    kglFastMesh<ToolRecord> records;
    kglFastMesh<uint32_t> toolIds;  // entry i is the tool id of record i
};
Registry* registry;

Registry& TheRegistry()
{
    if (!registry)
        registry = new Registry;
    return *registry;
}

std::map<uint32_t, kglToolFactory>& Factories()
{
    static std::map<uint32_t, kglToolFactory> factories;
    return factories;
}

bool InRange(int index)
{
    return registry && index >= 0 && uint32_t(index) < registry->records.GetCount();
}

ToolRecord& Record(int index)
{
    return registry->records[index];
}

uint32_t AskToolId(kglModelingTool* tool)
{
    return uint32_t(tool->Send(MT_MSG_TOOL_ID));
}

// Group texts compare code unit by code unit. A tool without group text is in no group, and an
// empty text (a text table without the id) names none: it must not gather every groupless tool.
bool SameText(const char16_t* group, const char16_t* text)
{
    return group && group[0] && text && kglWcsCmp(group, text) == 0;
}

const char16_t* GroupText(kglModelingTool* tool)
{
    return reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_GROUP));
}

} // namespace

void kglToolRegistrySetFactory(uint32_t toolId, kglToolFactory factory)
{
    if (factory)
        Factories()[toolId] = factory;
    else
        Factories().erase(toolId);
}

void kglToolRegistryInit()
{
    kglToolRegistryFree();
    Registry& r = TheRegistry();
    bool inspectors = kglGetPrivateProfileInt(u"PSTools", u"PSInspectorMTs", 0, kglGetFolder(KGL_FOLDER_SETTINGS)) != 0;
    for (const BuiltinTool& tool : builtinTools) {
        if (tool.inspector && !inspectors)
            continue;
        auto factory = Factories().find(tool.toolId);
        kglModelingTool* prototype = factory == Factories().end() ? nullptr : factory->second(tool.toolId, tool.argument);
        if (!prototype)
            continue;
        const char16_t* subMenu = tool.subMenuText ? kglLoadString(tool.subMenuText) : nullptr;
        r.records.Append({prototype, subMenu, 1, 0});
    }
    for (const ToolRecord& record : r.records)
        r.toolIds.Append(AskToolId(record.prototype));
}

void kglToolRegistryFree()
{
    if (!registry)
        return;
    for (const ToolRecord& record : registry->records)
        if (record.owned)
            record.prototype->Release();
    // The ids go with the records: an index found by tool id must never outlive its record.
    delete registry;
    registry = nullptr;
}

int kglToolRegistryCount()
{
    return registry ? int(registry->records.GetCount()) : 0;
}

kglModelingTool* kglToolRegistryCreate(int index)
{
    return InRange(index) ? reinterpret_cast<kglModelingTool*>(kglToolRegistrySend(index, MT_MSG_CLONE)) : nullptr;
}

const char16_t* kglToolRegistryExtra(int index)
{
    return InRange(index) ? Record(index).subMenu : nullptr;
}

kglModelingTool* kglToolRegistryNewById(int toolId)
{
    return kglToolRegistryCreate(kglToolRegistryIndexOf(toolId));
}

int kglToolRegistryIndexOf(int toolId)
{
    return registry ? registry->toolIds.Find(uint32_t(toolId), 0) : -1;
}

int kglToolRegistryToolId(int index)
{
    return registry && index >= 0 && uint32_t(index) < registry->toolIds.GetCount() ? int(registry->toolIds[index]) : -1;
}

int kglToolRegistryGetCounter(int index)
{
    return InRange(index) ? Record(index).counter : 0;
}

void kglToolRegistrySetCounter(int index, int value)
{
    if (InRange(index))
        Record(index).counter = value;
}

void kglToolRegistryResetCounters()
{
    if (registry)
        for (ToolRecord& record : registry->records)
            record.counter = 0;
}

intptr_t kglToolRegistrySend(int index, uint32_t message, intptr_t a, intptr_t b)
{
    return InRange(index) ? Record(index).prototype->Send(message, a, b) : 0;
}

int kglToolRegistryInsert(kglModelingTool* tool)
{
    Registry& r = TheRegistry();
    uint32_t at = r.records.GetCount();
    if (SameText(GroupText(tool), kglLoadString(TEXT_PLUGIN_GROUP))) {
        const char16_t* before = kglLoadString(TEXT_INSERT_BEFORE_GROUP);
        for (uint32_t i = 0; i < r.records.GetCount(); i++)
            if (SameText(GroupText(r.records[i].prototype), before)) {
                at = i;
                break;
            }
    }
    r.records.Insert(at, {tool, nullptr, 0, 0});
    r.toolIds.Insert(at, AskToolId(tool));
    return 1;
}
