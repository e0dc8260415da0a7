// The message protocol both NURBS leaf kinds answer (curves, kind id 0; surfaces, kind id 1),
// beyond the codes the scene itself sends (scene/kglLeafKernel.h), and the argument records
// the point-editing and feature-id messages carry.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

class kglFeatureID;

inline constexpr uint32_t LK_MSG_COUNT_SELECTED = 8;        // marked control points
inline constexpr uint32_t LK_MSG_DESC_COUNT = 13;           // surfaces: 0 counts the trims too
inline constexpr uint32_t LK_MSG_GET_DESC = 14;             // index (surfaces: running entity index)
inline constexpr uint32_t LK_MSG_POINTS_MOVED = 17;
inline constexpr uint32_t LK_MSG_GET_DESC_NAME = 19;        // entity
inline constexpr uint32_t LK_MSG_SET_DESC_NAME = 20;        // entity, wide text
inline constexpr uint32_t LK_MSG_COUNT_SELECTED_DESCS = 22;
inline constexpr uint32_t LK_MSG_GET_SELECTED_DESCS = 23;   // kglFastMesh of entity pointers or null
inline constexpr uint32_t LK_MSG_IS_DESC_SELECTED = 24;
inline constexpr uint32_t LK_MSG_SELECT_DESC = 25;          // entity, value
inline constexpr uint32_t LK_MSG_TOGGLE_DESC = 26;
inline constexpr uint32_t LK_MSG_SELECT_ALL_DESCS = 27;     // value, quiet
inline constexpr uint32_t LK_MSG_DESC_INDEX = 28;
inline constexpr uint32_t LK_MSG_SET_DESC_TAG = 29;
inline constexpr uint32_t LK_MSG_GET_DESC_TAG = 30;
inline constexpr uint32_t LK_MSG_INSERTED = 31;
inline constexpr uint32_t LK_MSG_OWNS_DESC = 38;
inline constexpr uint32_t LK_MSG_MERGE_SELECTED = 39;       // the other leaf
inline constexpr uint32_t LK_MSG_DELETE_SELECTED = 40;
inline constexpr uint32_t LK_MSG_PICK_FILTER_A = 41;
inline constexpr uint32_t LK_MSG_PICK_RAY = 42;             // ray (two kglVector4), kglVector4* out
inline constexpr uint32_t LK_MSG_PICK_FILTER_B = 43;
inline constexpr uint32_t LK_MSG_PICK_TANGENT = 44;
inline constexpr uint32_t LK_MSG_GET_ALL_POINTS = 46;
inline constexpr uint32_t LK_MSG_RELEASE_ALL_POINTS = 47;
inline constexpr uint32_t LK_MSG_ALL_POINTS_MOVED = 48;
inline constexpr uint32_t LK_MSG_SET_POINT_FLAG = 49;       // global point index, byte
inline constexpr uint32_t LK_MSG_GET_POINT_FLAG = 50;
inline constexpr uint32_t LK_MSG_SET_ALL_POINT_FLAGS = 51;
inline constexpr uint32_t LK_MSG_GET_POINT_FLAGS = 52;      // kglFastMesh<unsigned char>*
inline constexpr uint32_t LK_MSG_REPAIR = 53;
inline constexpr uint32_t LK_MSG_DELETE_UNSELECTED = 54;
inline constexpr uint32_t LK_MSG_COPY_DESC = 55;            // target, source
inline constexpr uint32_t LK_MSG_SET_OFFSET = 59;           // kglPointOffset*
inline constexpr uint32_t LK_MSG_APPLY_OFFSETS = 60;
inline constexpr uint32_t LK_MSG_CLEAR_OFFSETS = 61;
inline constexpr uint32_t LK_MSG_GET_OFFSET_POINTS = 62;    // kglOffsetPoints*
inline constexpr uint32_t LK_MSG_GET_SELECTED_OFFSETS = 63; // kglFastMesh<kglPointOffset>*
inline constexpr uint32_t LK_MSG_GET_ALL_OFFSETS = 64;
inline constexpr uint32_t LK_MSG_GET_OFFSET = 65;           // kglPointOffset*
inline constexpr uint32_t LK_MSG_GET_DESC_OFFSETS = 66;     // index
inline constexpr uint32_t LK_MSG_RELEASE_DESC_OFFSETS = 67;
inline constexpr uint32_t LK_MSG_ADD_DESC_OFFSETS = 68;     // index, kglFastMesh<kglVector4>*
inline constexpr uint32_t LK_MSG_COPY_OFFSETS_TO = 71;      // leaf
inline constexpr uint32_t LK_MSG_IS_DEGENERATE = 72;
inline constexpr uint32_t LK_MSG_MAKE_IW_BREP = 73;         // matrix or null, tolerance* or null
inline constexpr uint32_t LK_MSG_MAKE_IW_BREP_SEWN = 74;
inline constexpr uint32_t LK_MSG_SET_FROM_IW_BREP = 75;     // IwBrep*
inline constexpr uint32_t LK_MSG_GET_BOUNDING_BOX = 76;
inline constexpr uint32_t LK_MSG_COMB_BOUNDING_BOX = 78;
inline constexpr uint32_t LK_MSG_MERGE_IW_BREP = 79;        // matrix or null, target IwBrep* or null
inline constexpr uint32_t LK_MSG_SNAP_END_POINTS = 80;
inline constexpr uint32_t LK_MSG_SNAP_MID_POINTS = 81;
inline constexpr uint32_t LK_MSG_SNAP_TANGENTS = 85;
inline constexpr uint32_t LK_MSG_GET_PK_BODIES = 86;        // matrix or null
inline constexpr uint32_t LK_MSG_EXPORT_PK = 87;            // matrix or null, tolerance* or null
inline constexpr uint32_t LK_MSG_IMPORT_PK = 88;            // tags, count
inline constexpr uint32_t LK_MSG_GET_IW_BREP = 89;          // matrix or null
inline constexpr uint32_t LK_MSG_DRAW_BATCHED = 97;         // kglAsyncDraw*
inline constexpr uint32_t LK_MSG_RETESSELLATE = 98;
inline constexpr uint32_t LK_MSG_DRAW_CONTROL_NET = 100;
inline constexpr uint32_t LK_MSG_PK_BODY_OF_FID = 110;      // kglFeatureRef*, matrix or null
inline constexpr uint32_t LK_MSG_ENSURE_PK_BODIES = 112;
inline constexpr uint32_t LK_MSG_DRAW_FID = 113;            // entity kind, kglFeatureID* or null

// The kind ids of the NURBS curve and surface leaves.
inline constexpr int32_t kglNurbsCurveKind = 0, kglNurbsSurfaceKind = 1;

// One control point's pending displacement: curve or surface index, point index, offset.
struct kglPointOffset {
    int32_t nDesc = 0;
    int32_t nPoint = 0;
    kglVector4 vOffset;
};

// A face (nKind 1) or edge (nKind 2) of a leaf's solid-kernel part, named by its feature id.
struct kglFeatureRef {
    int32_t nUnused = 0;
    int32_t nKind = 0;
    const kglFeatureID* fid = nullptr;
};
