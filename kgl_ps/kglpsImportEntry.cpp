// The importer's entry points: part files, part lists and bodies for one leaf; units, assembly
// transforms, the Y-to-Z turn and the camera it can set up.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/kglBBox.h"
#include "core/kglDebug.h"
#include "core/kglFile.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsSession.h"
#include "kgl_ps/kglpsUnitTable.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/pk_part.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The kind id of the perspective camera.
constexpr int kPerspCameraKind = 6;

// Gives elapsed wall time as a fractional millisecond count from a steady clock, so the debug
// timings cannot go negative when the system clock is changed.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The part of the name after its last folder separator, either kind.
kglString FileTitle(const kglString& file) {
    // Either separator counts, whichever comes last, and the extension stays: "C:\parts/gear.x_t"
    // gives "gear.x_t", and a name without any separator comes back whole.
    std::u16string_view name(file.GetBuffer(), file.GetLength());
    const size_t slash = name.find_last_of(u"\\/");
    return kglString(std::u16string(slash == name.npos ? name : name.substr(slash + 1)).c_str());
}

// Text files end in ".x_t" or ".xmt_txt", whatever the case; everything else is binary.
bool IsTextFile(const kglString& file) {
    // Only the text after the last dot is compared, lower-cased for ASCII A to Z only: "Gear.X_T"
    // is text, "gear" (no dot) and "gear.x_b" are binary.
    std::u16string name(file.GetBuffer(), file.GetLength());
    const size_t dot = name.rfind(u'.');
    if (dot == name.npos) return false;
    std::u16string ext = name.substr(dot + 1);
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return ext == u"x_t" || ext == u"xmt_txt";
}

// False both when the query itself fails and when it succeeds but reports no running session.
bool SessionRunning() {
    PK_LOGICAL_t running = PK_LOGICAL_false;
    return PK_SESSION_is_running(&running) == PK_ERROR_no_errors && running;
}

// The parts and every part their assemblies hold, each once: what a file import received.
std::vector<int> WithHeldParts(const std::vector<int>& parts) {
    // Walks the assemblies with a stack, and skips a part already collected by a linear search, so
    // a part held by two assemblies, or listed twice, is deleted only once; the search makes this
    // quadratic in the number of parts.
    std::vector<int> all, pending(parts);
    while (!pending.empty()) {
        const int part = pending.back();
        pending.pop_back();
        if (std::find(all.begin(), all.end(), part) != all.end()) continue;
        all.push_back(part);
        if (kglpsClassOf(part) != PK_CLASS_assembly) continue;
        const std::vector<int> held = kglpsAskList(PK_ASSEMBLY_ask_parts, part);
        pending.insert(pending.end(), held.begin(), held.end());
    }
    return all;
}

}  // namespace

// The model tolerance is taken a tenth finer and divided by scale into kernel lengths. For
// example, tolerance 0.001 at scale 1000 (millimetres) gives x = 1e-7; half of that is under 1e-5,
// so the first value is 4e-8. At scale 1, x = 1e-4 and the first value is capped at 1e-5.
kglpsFaceTolerances kglpsFaceTolerancesFor(double modelTolerance, double scale) {
    const double x = modelTolerance * 0.1 / scale;
    return {0.5 * x < 1e-5 ? 0.4 * x : 1e-5, x};
}

// Opens the log and picks the top group's default name. Start reports through startedNow whether
// this object started the session, so that the destructor stops only a session it started.
kglpsImport::kglpsImport(const kglpsImportOptions& importOptions) : options(importOptions) {
    dump.InitLog(u"GavrinImportLog.txt", options.FileLog, options.DebugLog);
    topGroupName = options.TopGroupName.IsEmpty() ? kglString(u"Parasolid") : options.TopGroupName;
    kglpsSession::Start(&startedNow);
}

kglpsImport::~kglpsImport() {
    if (startedNow) kglpsSession::Stop();
}

// Answers 0 without a world, a running session, or a name longer than four characters, filling
// result where it can. The top group takes the file's title only when no name is configured and
// the path has a separator.
int kglpsImport::Import(const kglString& file, kglGroup* group, ImportResult* result) {
    if (!group || !group->GetWorld()) return 0;
    if (!SessionRunning()) {
        if (result) *result = ImportNoSession;
        return 0;
    }
    if (file.GetLength() <= 4) {
        if (result) *result = ImportNotRead;
        return 0;
    }
    if (options.CreateTopGroup && options.TopGroupName.IsEmpty()) {
        const kglString title = FileTitle(file);
        if (title.GetLength() != file.GetLength()) topGroupName = title;
    }
    const bool text = IsTextFile(file);
    const PK_PART_receive_o_t receive{6, text ? PK_transmit_format_text_c : PK_transmit_format_xt_binary_c,
                                      PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
    int n = 0;
    int* received = nullptr;
    auto start = std::chrono::steady_clock::now();
    const PK_ERROR_code_t error = PK_PART_receive(kglNativePath(file).c_str(), &receive, &n, &received);
    kglDebugPrintf("[kglpsImport::Import(strFileName)] PK_PART_receive took %.0fms\n", MillisecondsSince(start));
    if (error != PK_ERROR_no_errors) {
        kglDebugPrintf("[kglpsImport::Import(strFileName)] the kernel refused the file (error %d)\n", error);
        if (result) *result = ImportNotRead;
        return 0;
    }
    // The received array is released when hold goes out of scope; the tags are copied into parts
    // first, so they outlive it.
    kglpsKernelArray<int> hold(received);
    const std::vector<int> parts(received, received + n);
    // The turn is applied to the kernel parts before conversion, so the geometry comes in already
    // turned.
    if (options.RotateYToZ) RotatePartsYToZ(parts);
    start = std::chrono::steady_clock::now();
    const int imported = Import(parts, group);
    kglDebugPrintf("[kglpsImport::Import(strFileName)] Import(parts) took %.0fms\n", MillisecondsSince(start));
    // On success result is left as the caller set it.
    if (imported != 1 && result) *result = ImportNotConverted;
    // Once converted, the received parts and everything their assemblies hold are deleted, so
    // repeated imports do not pile up in the session.
    const std::vector<int> doomed = WithHeldParts(parts);
    PK_ENTITY_delete(int(doomed.size()), doomed.data());
    return imported;
}

// With ForceUnits at 0 or above, it overrides the world's unit: 0 means custom, with the
// configured factor and name; any other unit takes its factor from the world. The scale then
// always follows the world's unit, forced or not.
int kglpsImport::Import(const std::vector<int>& parts, kglGroup* group) {
    kglWorld* world = group ? group->GetWorld() : nullptr;
    if (!world || !SessionRunning()) return 0;
    if (options.ScaleToUnits) {
        if (options.ForceUnits >= 0) {
            *world->GetUnit() = options.ForceUnits;
            if (options.ForceUnits != 0) {
                *world->GetCustomUnitFactor() = world->ToUnits(1.0, options.ForceUnits);
            } else {
                *world->GetCustomUnitFactor() = options.ForceUnitsCustomConv;
                *world->GetCustomUnitName() = options.ForceUnitsCustomName;
            }
        }
        SetScale(unsigned(*world->GetUnit()), *world->GetCustomUnitFactor());
    }
    kglGroup* target = group;
    if (options.CreateTopGroup) {
        target = kglHostNewGroup();
        if (!target) return 0;
        *reinterpret_cast<kglString*>(target->Send(NODE_MSG_GET_NAME)) = topGroupName;
        group->Send(NODE_MSG_ADD_CHILD, target);
    }
    // A part that fails does not stop the others; the answer says that one did.
    int all = 1;
    for (int part : parts) {
        int imported = 0;
        if (kglpsClassOf(part) == PK_CLASS_assembly) {
            // Each top-level assembly starts from identity, so transforms do not carry over from
            // one assembly to the next.
            transform.SetIdentity();
            imported = TraverseAssembly(part, 0, target);
        } else {
            imported = ImportBody(part, target, nullptr);
        }
        if (imported != 1) all = 0;
    }
    return all;
}

// Zero tags are skipped without making the answer 0.
int kglpsImport::Import(const std::vector<int>& bodies, unsigned unit, double factor, kglLeaf* leaf) {
    if (options.ScaleToUnits) SetScale(unit, factor);
    int all = 1;
    for (int body : bodies)
        if (body && ImportBody(body, leaf, nullptr) != 1) all = 0;
    return all;
}

// The traversal's answer is dropped: any non-null group answers 1.
int kglpsImport::ImportAssembly(const int& assembly, kglGroup* group) {
    if (!group) return 0;
    transform.SetIdentity();
    TraverseAssembly(assembly, 0, group);
    return 1;
}

// Recurses through the assembly tree, with the member transform holding the product of the
// enclosing instances. A body becomes a leaf with that matrix combined with its own instance.
// Entities that are neither bodies nor assemblies are passed over with answer 1. A named assembly
// gets its own group; an unnamed one puts its parts into the parent's group. transform is restored
// on every exit after it is changed, so sibling parts all see their parent's transform.
int kglpsImport::TraverseAssembly(const int& part, const int& transf, kglGroup* group) {
    kglMatrix44 instance;
    if (!ConvertTransf(transf, &instance)) return 0;
    const int cls = kglpsClassOf(part);
    if (cls == PK_CLASS_body) {
        kglMatrix44 body = transform;
        body.PreMultiply(instance);
        return ImportBody(part, group, &body);
    }
    if (cls != PK_CLASS_assembly) return 1;

    const kglMatrix44 saved = transform;
    transform.PreMultiply(instance);
    kglString name;
    kglpsUtils::GetEntityName(part, name);
    kglGroup* into = group;
    if (!name.IsEmpty()) {
        into = kglHostNewGroup();
        if (!into) {
            transform = saved;
            return 0;
        }
        *reinterpret_cast<kglString*>(into->Send(NODE_MSG_GET_NAME)) = name;
        group->Send(NODE_MSG_ADD_CHILD, into);
    }
    int n = 0;
    int* parts = nullptr;
    int* transfs = nullptr;
    if (PK_ASSEMBLY_ask_parts_transfs(part, &n, &parts, &transfs) != PK_ERROR_no_errors) {
        transform = saved;
        return 0;
    }
    // Frees both kernel arrays on every path out of the loop.
    kglpsKernelArray<int> holdParts(parts), holdTransfs(transfs);
    // A part that fails leaves the rest of the assembly to come in, and the answer 0.
    int ok = 1;
    for (int i = 0; i < n; ++i)
        if (TraverseAssembly(parts[i], transfs[i], into) != 1) ok = 0;
    transform = saved;
    return ok;
}

// Transform 0 stands for the identity. Element (row, col) of the kernel's 3x3 part goes to
// m[col*4+row]. The translation column is scaled into model units, so 0.05 m at scale 1000 becomes
// 50.
int kglpsImport::ConvertTransf(const int& transf, kglMatrix44* matrix) {
    if (!matrix) return 0;
    if (transf == 0) {
        matrix->SetIdentity();
        return 1;
    }
    PK_TRANSF_sf_t sf;
    if (PK_TRANSF_ask(transf, &sf) != PK_ERROR_no_errors) return 0;
    // The kernel acts on column vectors, the model's matrices on row vectors: transposed, with
    // the translation into the model's unit.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) matrix->m[col * 4 + row] = sf.matrix[row][col];
    for (int row = 0; row < 3; ++row) matrix->m[12 + row] = sf.matrix[row][3] * scale;
    matrix->m[15] = sf.matrix[3][3];
    return 1;
}

// Unit 0 takes factor as metres per unit; a unit not found in the table counts as metres.
// Millimetres at 0.001 m give scale 1000; a factor of 0, a negative one or NaN gives 1.
int kglpsImport::SetScale(unsigned unit, double factor) {
    const double metres = unit == 0 ? factor : kglpsIsUnit(int32_t(unit)) ? kglpsUnits[unit].metres : 1.0;
    // A custom factor that is no length leaves lengths in metres rather than scaling by it.
    scale = std::isfinite(metres) && metres > 0 ? 1.0 / metres : 1.0;
    return 1;
}

// A quarter turn about X carries the Y axis onto Z.
int kglpsImport::RotatePartsYToZ(const std::vector<int>& parts) {
    return kglpsTurnPartsAboutX(parts, kglpsQuarterTurn);
}

// The camera goes under the root group and is remembered for ZoomFit.
int kglpsImport::CreatePerspCam(kglWorld* world) {
    kglLeaf* camera = world ? kglHostNewLeafByKind(kPerspCameraKind) : nullptr;
    if (!camera) return 0;
    camera->SendKernel(LK_MSG_SET_DISPLAY_MODE);
    world->GetRootGroup()->Send(NODE_MSG_ADD_CHILD, camera);
    cameraLeaf = camera;
    return 1;
}

// Acts only while the remembered leaf is a perspective camera. The view direction is fixed at (22,
// -36, 22) with zoom 2. For a 0..10 cube, d = 10 and distance = 5 + 20 = 25; the view length is
// about 47.58, so unit ≈ 0.525, target (5, 5, 5) and eye ≈ (16.56, -13.91, 16.56). Boxes thinner
// than 1e-6 in both x and y keep the default eye and target.
int kglpsImport::ZoomFit(kglWorld* world) {
    auto* camera = static_cast<kglLeaf*>(cameraLeaf);
    const auto* kind = camera ? reinterpret_cast<const int32_t*>(camera->Send(NODE_MSG_KIND_PTR)) : nullptr;
    auto* data = kind && *kind == kPerspCameraKind ? reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA))
                                                   : nullptr;
    if (world && data) {
        kglBBox box;
        world->GetNodeBoundingBox(world->GetRootGroup(), NODE_BOX_KERNEL, &box);
        const kglVector4 view{22, -36, 22, 0};
        data->eye = {22, -36, 22, 1};
        data->target = {0, 0, 0, 1};
        data->up = {22, -36, 23, 1};
        data->zoom = 2;
        const kglVector4 &lo = box.vMin, &hi = box.vMax;
        const double d = std::max(hi.x - lo.x, hi.y - lo.y);
        if (d >= 1e-6) {
            // The eye looks along the fixed direction at the box's centre from far enough away.
            const double distance = (hi.z - lo.z) / 2 + 2 * d;
            const double unit = distance / std::sqrt(view.x * view.x + view.y * view.y + view.z * view.z);
            data->target = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
            data->eye = {data->target.x + view.x * unit, data->target.y + view.y * unit,
                         data->target.z + view.z * unit, 1};
        }
    }
    // Cleared whatever happened, so a second call does nothing until CreatePerspCam runs again.
    cameraLeaf = nullptr;
    return 1;
}
