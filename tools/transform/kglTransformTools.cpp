// The factories of the transform, align and object tools, by tool id.
#include "tools/transform/kglTransformTools.h"

#include "scene/history/kglToolRegistry.h"
#include "tools/transform/MT_AA_3Points.h"
#include "tools/transform/MT_AA_Object.h"
#include "tools/transform/MT_AA_Surface.h"
#include "tools/transform/MT_Align.h"
#include "tools/transform/MT_AlignCurve.h"
#include "tools/transform/MT_Inspector.h"
#include "tools/transform/MT_Instance.h"
#include "tools/transform/MT_Merge.h"
#include "tools/transform/MT_Merge1.h"
#include "tools/transform/MT_MulObjPtEdit.h"
#include "tools/transform/MT_ObjMirror.h"
#include "tools/transform/MT_PSMirror.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/MT_ScaleFit.h"
#include "tools/transform/MT_Translate.h"
#include "tools/transform/MT_Uncombine.h"

void kglSetTransformToolFactories()
{
    // kglNewTool<T> is passed without being called. The registry calls it each time it needs a new
    // tool of that class.
    kglToolRegistrySetFactory(MT_Translate::kToolId, kglNewTool<MT_Translate>);
    kglToolRegistrySetFactory(MT_Rotate::kToolId, kglNewTool<MT_Rotate>);
    kglToolRegistrySetFactory(MT_Scale::kToolId, kglNewTool<MT_Scale>);
    kglToolRegistrySetFactory(MT_Inspector::kToolId, kglNewTool<MT_Inspector>);
    // AlignRegistryTest expects these four alignment tools at registry places 37 to 40, in this
    // order: surface, object, three points, global axes.
    kglToolRegistrySetFactory(MT_AA_Surface::kToolId, kglNewTool<MT_AA_Surface>);
    kglToolRegistrySetFactory(MT_AA_Object::kToolId, kglNewTool<MT_AA_Object>);
    kglToolRegistrySetFactory(MT_AA_3Points::kToolId, kglNewTool<MT_AA_3Points>);
    kglToolRegistrySetFactory(MT_Align::kToolId, kglNewTool<MT_Align>);
    kglToolRegistrySetFactory(MT_MulObjPtEdit::kToolId, kglNewTool<MT_MulObjPtEdit>);
    kglToolRegistrySetFactory(MT_Instance::kToolId, kglNewTool<MT_Instance>);
    kglToolRegistrySetFactory(MT_AlignCurve::kToolId, kglNewTool<MT_AlignCurve>);
    kglToolRegistrySetFactory(MT_ObjMirror::kToolId, kglNewTool<MT_ObjMirror>);
    kglToolRegistrySetFactory(MT_PSMirror::kToolId, kglNewTool<MT_PSMirror>);
    kglToolRegistrySetFactory(MT_Merge::kToolId, kglNewTool<MT_Merge>);
    kglToolRegistrySetFactory(MT_Merge1::kToolId, kglNewTool<MT_Merge1>);
    kglToolRegistrySetFactory(MT_Uncombine::kToolId, kglNewTool<MT_Uncombine>);
    kglToolRegistrySetFactory(MT_ScaleFit::kToolId, kglNewTool<MT_ScaleFit>);
}
