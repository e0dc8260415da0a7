// Drawing of the NURBS curve and surface leaves, on screen and on drawing pages: each kernel
// hands its drawing messages (LK_MSG_DRAW, LK_MSG_DRAW_GDI, LK_MSG_DRAW_BATCHED,
// LK_MSG_RETESSELLATE, LK_MSG_DRAW_CONTROL_NET, LK_MSG_DRAW_HIT, LK_MSG_DRAW_FID) to these.
#pragma once

#include <cstdint>

class kglLeaf;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsSurf;

// The answer of the curve kernel to one drawing message of its leaf (pLeaf, may be null).
intptr_t kglNurbsCurveDrawProc(kglLeaf* leaf, kglLKLD_NurbsCurve& data, uint32_t message, intptr_t a, intptr_t b);
// The same for the surface kernel.
intptr_t kglNurbsSurfDrawProc(kglLeaf* leaf, kglLKLD_NurbsSurf& data, uint32_t message, intptr_t a, intptr_t b);
// 1 for the messages the two procedures above answer.
bool kglIsNurbsDrawMessage(uint32_t message);
