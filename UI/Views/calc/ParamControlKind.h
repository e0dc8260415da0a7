// Which control shows a parameter: one kind per parameter type, a second column for multi-value
// parameters, and the unknown control (a caption and nothing else) for whatever has no control.
#pragma once

enum ParamControlKind {
    ParamKindUnknown,
    ParamKindPoint,
    ParamKindPointMesh,
    ParamKindFloat,
    ParamKindInt,
    ParamKindObject,
    ParamKindObjectMesh,
    ParamKindFlags,
    ParamKindMutex,
    ParamKindString,
    ParamKindButton,
    ParamKindList,
    ParamKindFile,
    ParamKindPointPtrMesh,
    ParamKindColor,
    ParamKindEntity,
    ParamKindEntityMesh,
};

ParamControlKind ParamControlKindOf(int type, bool isArray);
