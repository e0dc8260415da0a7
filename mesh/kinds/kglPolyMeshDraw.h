// Drawing a polygon mesh's faces and edges into display blocks: triangles share one triangle
// primitive, larger faces go through the display's polygon tessellator once and keep the
// triangle stream it made in the face (mshVerts) for every later build.
#pragma once

#include "mesh/kglLKLD_PolyMesh.h"

class kglLorix;

// A corner handed to the tessellator: the normal sent with it, its position, its vertex.
struct kglLKLD_PM_FaceVert {
    kglVector4 vNormal;
    kglVector4 vPos;
    kglLKLD_PM_WVert* pVert;
};

// The face block's primitives, each face skipped when the edge hook refuses it.
void kglPolyMeshDrawFaces(kglLorix& display, kglLKLD_PolyMesh& mesh, int drawMode);
// The edge block's one line primitive.
void kglPolyMeshDrawEdges(kglLorix& display, kglLKLD_PolyMesh& mesh, int drawMode);
