// The parameter type table of the parameter controls.
#include "UI/Views/calc/ParamControlKind.h"

#include "scene/history/kglMTParameter.h"

ParamControlKind ParamControlKindOf(int type, bool isArray)
{
    // Only points, objects and entities have a multi-value control.
    switch (type) {
    case MTP_POINT: return isArray ? ParamKindPointMesh : ParamKindPoint;
    case MTP_OBJECT: return isArray ? ParamKindObjectMesh : ParamKindObject;
    case MTP_ENTITY: return isArray ? ParamKindEntityMesh : ParamKindEntity;
    default: break;
    }
    // Arrays of any other type end here. So an array of point references gets no control, even
    // though a single parameter of that type gets a mesh control.
    if (isArray)
        return ParamKindUnknown;
    switch (type) {
    case MTP_DOUBLE: return ParamKindFloat;
    case MTP_INT: return ParamKindInt;
    case MTP_FLAGS: return ParamKindFlags;
    case MTP_CHOICE: return ParamKindMutex;
    case MTP_STRING: return ParamKindString;
    case MTP_BUTTON: return ParamKindButton;
    case MTP_LIST: return ParamKindList;
    case MTP_FILE: return ParamKindFile;
    // Point references are a list by type, not by isArray, so they map to a mesh kind here.
    case MTP_POINT_REFS: return ParamKindPointPtrMesh;
    case MTP_COLOR: return ParamKindColor;
    // Types without a case here, MTP_DOUBLE_INPUT among them, get the caption-only unknown
    // control.
    default: return ParamKindUnknown;
    }
}
