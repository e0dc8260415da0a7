// Drawing of the NURBS leaves: the messages each kernel forwards here.
#include "scene/leaves/kglNurbsLeafDraw.h"

#include "scene/kglLeafKernel.h"
#include "scene/leaves/kglNurbsKernel.h"

// True for the seven drawing messages a NURBS kernel hands to the draw procs below; every other
// message stays with the kernel.
bool kglIsNurbsDrawMessage(uint32_t message)
{
    switch (message) {
        case LK_MSG_DRAW:
        case LK_MSG_DRAW_GDI:
        case LK_MSG_DRAW_BATCHED:
        case LK_MSG_RETESSELLATE:
        case LK_MSG_DRAW_CONTROL_NET:
        case LK_MSG_DRAW_HIT:
        case LK_MSG_DRAW_FID: return true;
        default: return false;
    }
}

intptr_t kglNurbsCurveDrawProc(kglLeaf*, kglLKLD_NurbsCurve&, uint32_t message, intptr_t a, intptr_t b)
{
    // Leaf and data are ignored; the answer is whatever DefaultProc gives.
    return kglLeafKernel::DefaultProc(message, a, b);
}

intptr_t kglNurbsSurfDrawProc(kglLeaf*, kglLKLD_NurbsSurf&, uint32_t message, intptr_t a, intptr_t b)
{
    // Same as the curve proc: the surface data is unused.
    return kglLeafKernel::DefaultProc(message, a, b);
}
