// What the mesh tools share: the mesh a leaf holds, the current polygon mesh an edit tool
// changes in place (a copy once the user agrees when another tool made it), the frame their
// feedback draws in under their pick names and the hits on it, and the registration of their factories.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/kglFastMesh.h"
#include "scene/history/kglMTMessage.h"

class kglHitRecord;
class kglLeaf;
class kglLKLD_PM_WEdge;
class kglLKLD_PM_WFace;
class kglLKLD_PM_WVert;
class kglLKLD_PointMesh;
class kglLKLD_PolyMesh;
class kglLorix;
class kglModelingServer;
class kglModelingTool;
class kglNode;
class kglWorld;

// Names the factory of every mesh tool by its tool id; the program's start calls it with the
// other tool subsystems' before the registry is built.
void kglSetMeshToolFactories();

// The leaf when the node is a leaf of the kind, else null.
kglLeaf* kglLeafOfKind(kglNode* node, int32_t kind);
// The mesh of a polygon-mesh or point-mesh leaf; null for other nodes and leaves without data.
kglLKLD_PolyMesh* kglPolyMeshOf(kglNode* node);
kglLKLD_PointMesh* kglPointMeshOf(kglNode* node);

// The question before an edit tool changes a copy of a mesh another tool made.
inline constexpr uint32_t kglMeshEditCopyText = 15891;

// The polygon mesh an edit tool changes in place: the current node when it is a polygon-mesh
// leaf. One made by another tool is first replaced by an editable copy once the user agrees to
// the text asked; the original is kept to bring back should the start fail after all.
struct kglMeshEditTarget {
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;
    kglLeaf* original = nullptr;  // set while leaf is a copy made by this start
    uint32_t originalFlags = 0;

    // False, with nothing changed, when there is no such leaf, the user says no or the leaf holds
    // no mesh.
    bool Start(kglModelingServer& server, kglModelingTool& tool, uint32_t askText);
    // Leaves the world as before the start: a copy made is deleted and the original shown again.
    void Undo();
};

// The faces next to any of the vertices, or on either side of the selected edges, each once in
// the order met.
std::vector<kglLKLD_PM_WFace*> kglPMFacesAround(const kglFastMesh<kglLKLD_PM_WVert*>& verts);
std::vector<kglLKLD_PM_WFace*> kglPMFacesOfSelected(const kglFastMesh<kglLKLD_PM_WEdge*>& edges);
// Deletes the faces from the mesh; nothing when there are none.
void kglPMDeleteFaces(kglLKLD_PolyMesh& mesh, const std::vector<kglLKLD_PM_WFace*>& faces);
// Marks the edge not smooth and both its ends sharp.
void kglPMMakeSharp(kglLKLD_PM_WEdge* e);

// Tells the history that the leaf's mesh changed in place: its display data are dropped (unless
// told to keep them), the tools that use it recompute with the message, and the world's input
// matrix becomes the leaf's matrix.
void kglMeshEdited(kglModelingServer& server, kglLeaf* leaf, uint32_t message = MT_MSG_CHANGED, bool invalidate = true);

// Drawing in the leaf's global frame with lighting off, for as long as the frame lives: the
// frame of a mesh tool's feedback and of the hot spot a view highlights.
class kglLeafDrawFrame {
public:
    kglLeafDrawFrame(kglLorix& d, kglLeaf* leaf);
    ~kglLeafDrawFrame();
    kglLeafDrawFrame(const kglLeafDrawFrame&) = delete;
    kglLeafDrawFrame& operator=(const kglLeafDrawFrame&) = delete;

    kglLorix& d;
};

// The feedback of a mesh tool, drawn in the leaf's global frame with lighting off and the
// world's overlay open, under the pick names 1, the tool, the leaf and the names given; the
// item names go innermost.
class kglMeshFeedback {
public:
    kglMeshFeedback(kglLorix& d, kglWorld& world, kglModelingTool* tool, kglLeaf* leaf, int overlay,
                    std::initializer_list<unsigned> names);
    ~kglMeshFeedback();
    kglMeshFeedback(const kglMeshFeedback&) = delete;
    kglMeshFeedback& operator=(const kglMeshFeedback&) = delete;

    // A line between the two points (three doubles each) in the item or the selected-item colour.
    void Line(const double* a, const double* b, bool selected);

    kglLorix& d;
    kglWorld& world;

private:
    kglLeafDrawFrame frame;
    unsigned pushed;
};

// The server's chosen hit when it lies on an item of the tool's feedback on the leaf (names 1, the
// tool, the leaf, the parameter and the item), else null.
const kglHitRecord* kglMeshFeedbackHit(kglModelingServer* server, const kglModelingTool* tool, const kglLeaf* leaf);
