// Kit faces and curves seen as wires and samples: iso-curves trimmed by a face, a grid of face
// points, curves as straight segments, and leaf descriptions as kit objects.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "kits/gs/IwKit.h"

class IwFace;
class IwCurve;
class IwBSplineCurve;
class IwBSplineSurface;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;

// count iso-curves in each direction across the face's domain, trimmed by the face, and the
// face's boundary, appended to out (which owns them), within ten times the model tolerance
// (0.1 at most): 1, or 0 (count below 2, a face that is
// not on a B-spline surface, a kit failure).
int kglFaceWireCurves(IwFace* face, int count, IwTA<IwCurve*>& out);
// count x count surface points over the face's domain, u outer, appended to points.
int kglSampleFaceGrid(IwFace* face, int count, kglFastMesh<kglVector4>* points);
// Each curve as straight kit curves between bisection samples, appended to out; answers 1.
int kglCurvesToLineSegments(const IwTA<IwCurve*>& curves, IwTA<IwCurve*>& out);
int kglSurfDescToIwSurface(kglLKLD_NurbsSurfDesc* desc, IwBSplineSurface** out);
int kglCurveDescToIwCurve(kglLKLD_NurbsCurveDesc* desc, IwBSplineCurve** out);
