// The host services a plug-in reaches through the resolver, one stub per service with the
// arguments and answer of the host function it stands for. A stub answers 0 (null, or nothing
// for the void ones) until the host has handed over a resolver that knows its service.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "nurbs/kglLoopSegments.h"

class kglGroup;
class kglImage;
class kglLayer;
class kglLeaf;
class kglMain;
class kglModelingTool;
class kglMTParameter;
class kglNode;
class kglRend_LightInfo;
class kglRend_ShaderParam;

// The kernel and tool defaults answer 1 to message 39 by themselves, with or without a host.
intptr_t kglHostKernelDefaultProc(uint32_t message, intptr_t a, intptr_t b);
intptr_t kglHostToolDefaultProc(uint32_t message, intptr_t a, intptr_t b);

void kglHostPropagateUpdate(kglNode* node, uint32_t message);
kglLeaf* kglHostNewLeafByKind(int kind);
intptr_t kglHostToolMessageHook(kglModelingTool* tool, uint32_t message, intptr_t a, intptr_t b);
kglMTParameter* kglHostNewParameterArray(uint32_t n);
void kglHostDeleteParameterArray(kglMTParameter* array);
intptr_t kglHostWalkToolParameters(kglModelingTool* tool);
int kglHostNurbsDataRange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder, int* vCount,
                          kglFastMesh<double>* vKnots, int vOrder, int inU, double* uMin, double* uMax,
                          double* vMin, double* vMax);
int kglHostNurbsDataURange(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order, double* uMin,
                           double* uMax);
kglGroup* kglHostNewGroup();
int kglHostNurbsDataCanonical(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int order, double a,
                              double b);
int kglHostNurbsDataReparam(kglFastMesh<kglVector4>* points, kglFastMesh<double>* uKnots, int uOrder,
                            int* vCount, kglFastMesh<double>* vKnots, int vOrder, double uMin, double uMax,
                            double vMin, double vMax);
kglImage* kglHostNewImage();
kglRend_ShaderParam* kglHostNewShaderParam();
kglRend_LightInfo* kglHostNewLightInfo();
// The host's main window (an HWND), the owner of the plug-in's dialogs and message boxes.
uintptr_t kglHostGetMainWindow();
void kglHostEnableMainWindows(int enable);
int kglHostBuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf,
                             kglLKLD_NurbsSurfDesc* desc);
kglLayer* kglHostNewLayer();
kglMain* kglHostGetMain();
uint32_t kglHostGetFileVersion();
kglLeaf* kglHostLeafToPolyMesh(kglLeaf* leaf, int32_t surfaceMethod, double tolerance, uint32_t triangulate,
                               int32_t global, double weldDistance, double smoothingAngle);
