// The draft extrusion that the extrusion tools share: the closed chains of a curve list swept
// along a direction with a draft angle by the geometry kit, the faces handed to a surface leaf
// as trimmed surfaces.
#pragma once

class kglLeaf;
class kglLKLD_NurbsCurve;

// Sweeps the chains of the curves (left as they are) along direction (x, y, z) over length,
// the walls leaning outwards from the profile by draft degrees (negative leans inwards); nested
// closed chains become outer boundaries and holes first. 1 when the leaf took the faces, and
// when there is nothing to sweep (no curves, |length| below 1e-6); 0 when the kit cannot sweep
// them or the leaf refuses them, the leaf then left as it was.
int kglDraftExtrudeCurves(const kglLKLD_NurbsCurve* curves, double length, const double* direction, double draft,
                          kglLeaf* surfaceLeaf);
