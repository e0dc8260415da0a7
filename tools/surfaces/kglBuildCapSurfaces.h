// Caps that close the open ends of skins, lofts, pipes and extrusions: per loop of a section a
// trimmed planar patch when the loop is flat, else a dome of patches meeting at a centre point.
#pragma once

class kglLeaf;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveLoops;

// One cap per loop of the section's curves into the surface leaf. Mode 2 always builds a dome
// raised along the direction (three doubles); the centre is the loop's box centre moved by
// distance along it. A loop without points or extent gets no cap. Always 1.
int kglBuildCapSurfaces(kglLKLD_NurbsCurve& curves, kglLKLD_NurbsCurveLoops& loops, int mode, const double* direction,
                        double distance, kglLeaf& leaf);
