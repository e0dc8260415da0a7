// Kit faces into NURBS surface leaves: one surface description with its trim curves per face.
#pragma once

#include "core/kglFastMesh.h"
#include "kits/gs/IwKit.h"

class IwFace;
class kglGroup;
class kglLeaf;

// Without a group every face goes into *leaf (whose surfaces are emptied first with clearFirst);
// with one, each face into a new surface leaf added to the group and left in *leaf. A face whose
// skip entry is non-zero is passed over (faces past the skip list are not). The trims come from
// the face's boundary loops, gaps bridged (kglBuildLoopSegments), or with the legacy setting
// from its boundary curves joined end to end; a face on the whole of its surface gets none.
// True when every face was gone through, also when a face's trims could not be built; false
// for no faces, no leaf or surface data, a face not on a kit B-spline surface or a failure
// before its trims; what was made for earlier faces stays.
int kglFacesToSurfaceLeaves(const IwTA<IwFace*>& faces, kglLeaf** leaf, kglGroup* group,
                            int clearFirst, kglFastMesh<int> skip);
