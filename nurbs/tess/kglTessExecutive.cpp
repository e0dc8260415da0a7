// The kit tessellation executive: body making, parameters, the tessellation run and the
// question-and-answer start of the receiver protocol.
#include "nurbs/tess/kglTessExecutive.h"

#include <memory>
#include <new>
#include <stdexcept>

#include "kits/gs/IwBrep.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglBuildFacesFromSurfaces.h"
#include "nurbs/tess/kglTessDrivers.h"
#include "nurbs/tess/kglTessPolygonOutput.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

namespace {

// The NURBS surface kernels' message for a new kit body of their surfaces, sewn within the
// double the argument points to; the body is built with the model tolerance.
constexpr uint32_t kMakeSewnIwBrep = 74;

// Sets the model tolerance for a while and puts it back on every way out.
class ModelToleranceOverride {
public:
    explicit ModelToleranceOverride(double t) : slot(kglGetMain()->TolerancePtr()), saved(*slot) {
        *slot = t;
    }
    ~ModelToleranceOverride() { *slot = saved; }
    ModelToleranceOverride(const ModelToleranceOverride&) = delete;
    ModelToleranceOverride& operator=(const ModelToleranceOverride&) = delete;

private:
    double* slot;
    double saved;
};

// The least segment count as the drivers take it: truncated, 0 for what no count can hold.
ULONG SegmentCount(double v) {
    return v >= 1 && v < 4294967296.0 ? ULONG(v) : 0;
}

// A new body of tolerance t holding the list's faces sewn within s; null when none could be
// made. The builder's failures show as a body with fewer faces.
IwBrep* BuildBody(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list, double t, double s) {
    IwBrep* body = new (std::nothrow) IwBrep(iwContext(), t);
    if (body) kglBuildFacesFromSurfaces(list, s, body);
    return body;
}

}  // namespace

kglTess_Executive::kglTess_Executive() : data(new (std::nothrow) kglTessExecutiveData) {}

kglTess_Executive::~kglTess_Executive() {
    if (!data) return;
    ReleaseBody();
    delete data;
}

void kglTess_Executive::ReleaseBody() {
    if (data->ownsBody) delete data->body;
    data->body = nullptr;
    data->ownsBody = 0;
}

int kglTess_Executive::TakeBody(IwBrep* body) {
    if (!body) return 0;
    data->body = body;
    data->ownsBody = 1;
    return 1;
}

void kglTess_Executive::Reset() {
    if (!data && !(data = new (std::nothrow) kglTessExecutiveData)) return;
    ReleaseBody();
    data->inPlace = 0;
    data->output = nullptr;
    data->view.modelView.SetIdentity();
    data->view.projection.SetIdentity();
    data->view.width = data->view.height = 1.0;
    for (double& p : data->parameters) p = 0;
    data->parameters[TESS_PARAM_MIN_RATIO] = 0.001;
}

void kglTess_Executive::Release() {
    delete this;
}

int kglTess_Executive::SetBodyFromLeaf(kglLeaf* leaf, double t, double s) {
    if (!data) return 0;
    ReleaseBody();
    if (!leaf) return 0;
    IwBrep* body = nullptr;
    {
        ModelToleranceOverride tolerance(t);
        // No matrix: the body stays in the leaf's own space; the sewing tolerance comes second.
        body = reinterpret_cast<IwBrep*>(leaf->SendKernel(kMakeSewnIwBrep, intptr_t(0), &s));
    }
    return TakeBody(body);
}

int kglTess_Executive::AddSurfaces(kglLKLD_NurbsSurf* surfaces, double t, double s) {
    if (!data) return 0;
    ReleaseBody();
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    if (surfaces) surfaces->Split(&list);
    return TakeBody(BuildBody(&list, t, s));
}

int kglTess_Executive::AddSurface(kglLKLD_NurbsSurfDesc* desc, double t, double s) {
    if (!data) return 0;
    ReleaseBody();
    // The builder normalises the knots of what it is given: it gets a copy, so the caller's
    // description stays as it was.
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> list;
    if (desc) {
        auto* copy = new (std::nothrow) kglLKLD_NurbsSurfDesc;
        if (!copy) return 0;
        *copy = *desc;
        list.Append(copy);
    }
    return TakeBody(BuildBody(&list, t, s));
}

void kglTess_Executive::SetOption(int32_t index, uint8_t value) {
    if (data && index == 0) data->inPlace = value;
}

void kglTess_Executive::SetOutput(kglTess_Callbacks* output) {
    if (data) data->output = output;
}

void kglTess_Executive::SetViewMatrices(const kglMatrix44& modelView,
                                        const kglMatrix44& projection) {
    if (!data) return;
    data->view.modelView = modelView;
    data->view.projection = projection;
    data->view.combined = projection;
    data->view.combined.PreMultiply(modelView);
}

void kglTess_Executive::SetViewport(uint32_t width, uint32_t height) {
    if (!data) return;
    data->view.width = width;
    data->view.height = height;
}

void kglTess_Executive::SetParameter(uint32_t index, double value) {
    if (data && index < TESS_PARAM_COUNT) data->parameters[index] = value;
}

int kglTess_Executive::Tessellate() {
    if (!data || !data->body) return 0;
    const double* p = data->parameters;
    My_CurveViewBasedTessDriver curves(
        &data->view, p[TESS_PARAM_PIXEL_TOLERANCE], p[TESS_PARAM_RESERVED],
        SegmentCount(p[TESS_PARAM_MIN_SEGMENTS]), p[TESS_PARAM_CHORD_HEIGHT], p[TESS_PARAM_ANGLE],
        p[TESS_PARAM_MAX_EDGE], p[TESS_PARAM_MIN_RATIO]);
    My_SurfViewBasedTessDriver surfaces(
        &data->view, p[TESS_PARAM_PIXEL_TOLERANCE], p[TESS_PARAM_RESERVED],
        p[TESS_PARAM_CHORD_HEIGHT], p[TESS_PARAM_ANGLE], p[TESS_PARAM_MAX_EDGE],
        p[TESS_PARAM_MIN_EDGE], p[TESS_PARAM_MIN_RATIO], p[TESS_PARAM_MAX_ASPECT]);
    IwTess tess(iwContext(), curves, surfaces, p[TESS_PARAM_CHORD_HEIGHT]);

    // Without the in-place option the kit meshes a copy, freed after its polygons are out, so
    // the executive's body stays as it was for the next run. In place, the body stays the
    // executive's: the kit never takes a body over.
    std::unique_ptr<IwBrep> copy;
    IwBrep* body = data->body;
    if (!data->inPlace) {
        try {
            copy.reset(new IwBrep(*data->body));
        } catch (const std::exception&) {
            return 0;
        }
        body = copy.get();
    }
    long status = 0;
    tess.DoTessellation(body, status);
    if (status != 0) return 0;

    kglTess_Callbacks* receiver = data->output;
    if (!receiver) return 1;
    My_PolygonOutput out(receiver);
    out.SetMinimumFanTriangles(receiver->Proc(TESS_CB_MIN_FAN_TRIANGLES));
    out.SetPolygonOutputType(kglTessKitOutputType(receiver->Proc(TESS_CB_OUTPUT_TYPE)));
    out.SetOutputNormals(receiver->Proc(TESS_CB_NORMALS) != 0);
    out.SetTextureCoords(receiver->Proc(TESS_CB_TEXTURE_COORDS) != 0);
    receiver->Proc(TESS_CB_BEGIN);
    tess.OutputPolygons(out);
    receiver->Proc(TESS_CB_END);
    return 1;
}

kglTess_Executive* kglNewTessExecutive() {
    auto* executive = new (std::nothrow) kglTess_Executive;
    if (executive && !executive->GetData()) {
        delete executive;
        return nullptr;
    }
    return executive;
}
