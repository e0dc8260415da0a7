// The NURBS leaves' solid-kernel bodies: export and import through the program's bridge objects,
// the cache in the program's partition, moved copies and the bodies of one face or edge.
#include "leaves/kglNurbsLeafBodies.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/kglMatrix44.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/pk/pk.h"
#include "kits/pk/pk_part.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglUnits.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernelEdges.h"
#include "leaves/kglNurbsKernel.h"

namespace {

constexpr double kDefaultSewFactor = 5;

// A counted array of the tags; null when there are none or no memory, the tags then deleted.
int32_t* NewCountedArray(const std::vector<int>& tags)
{
    int32_t* array = tags.empty() ? nullptr : new (std::nothrow) int32_t[tags.size() + 1];
    if (!array) {
        if (!tags.empty())
            PK_ENTITY_delete(int(tags.size()), tags.data());
        return nullptr;
    }
    array[0] = int32_t(tags.size());
    std::copy(tags.begin(), tags.end(), array + 1);
    return array;
}

// Moves the array's bodies by m, whose translation is in model units while the bodies are in
// the kernel's; false when the kernel takes no such transformation (shear, non-finite values).
bool TransformBodies(const int32_t* bodies, const kglMatrix44& m, kglLeaf* leaf)
{
    kglWorld* world = leaf ? leaf->GetWorld() : nullptr;
    const double s = kglModelToKernel(world);
    kglMatrix44 scaled = m;
    for (int i = 12; i < 15; i++)
        scaled.m[i] *= s;
    kglMatrix44 columns;
    scaled.Transpose(columns);
    PK_TRANSF_sf_t sf;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            sf.matrix[r][c] = columns.m[4 * r + c];
    PK_TRANSF_t transf = 0;
    if (PK_TRANSF_create(&sf, &transf) != PK_ERROR_no_errors)
        return false;
    bool moved = true;
    for (int32_t i = 1; i <= bodies[0]; i++)
        moved &= PK_BODY_transform(bodies[i], transf, s * kglGetMain()->GetTolerance()) == PK_ERROR_no_errors;
    PK_ENTITY_delete(1, &transf);
    return moved;
}

// The array moved by m when given; null, with its bodies deleted, when they cannot be moved.
int32_t* Moved(int32_t* bodies, const kglMatrix44* m, kglLeaf* leaf)
{
    if (bodies && m && !TransformBodies(bodies, *m, leaf)) {
        kglFreePKEntities(bodies);
        return nullptr;
    }
    return bodies;
}

// The leaves whose export runs now.
std::vector<const kglLeaf*>& LeavesUnderExport()
{
    static std::vector<const kglLeaf*> leaves;
    return leaves;
}

class ExportScope {
public:
    explicit ExportScope(const kglLeaf* leaf) { LeavesUnderExport().push_back(leaf); }
    ~ExportScope() { LeavesUnderExport().pop_back(); }
    ExportScope(const ExportScope&) = delete;
    ExportScope& operator=(const ExportScope&) = delete;

    static bool Running(const kglLeaf* leaf)
    {
        const auto& leaves = LeavesUnderExport();
        return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
    }
};

// A body of a copy of the face or edge: the edge's copy takes the edge's feature id through the
// tracking, the face's copy carries the face's attributes itself. 0 on a failure.
int BodyOfEntity(int entity, bool face)
{
    int body = 0;
    if (face)
        return PK_FACE_make_sheet_body(1, &entity, &body) == PK_ERROR_no_errors ? body : 0;
    PK_TOPOL_track_r_t tracking{};
    if (PK_EDGE_make_wire_body(1, &entity, &body, &tracking) != PK_ERROR_no_errors)
        return 0;
    kglpsUtils::TrackFID(tracking);
    PK_TOPOL_track_r_f(&tracking);
    return body;
}

}  // namespace

int32_t* kglExportNurbsLeaf(kglLeaf* leaf, const kglMatrix44* m, const double* tolerance)
{
    kglpsExport* exporter = kglGetMain()->psExport;
    kglWorld* world = leaf ? leaf->GetWorld() : nullptr;
    // A sewing tolerance that is no length would sew at random rather than fail.
    const bool badTolerance = tolerance && !(std::isfinite(*tolerance) && *tolerance >= 0);
    if (!exporter || !world || badTolerance || ExportScope::Running(leaf))
        return nullptr;
    ExportScope scope(leaf);
    PK_PARTITION_set_current(kglGetMain()->partition);
    const double sew = tolerance ? *tolerance : kDefaultSewFactor * kglGetMain()->GetTolerance();
    std::vector<int> tags;
    if (!exporter->Export(*leaf, unsigned(*world->GetUnit()), *world->GetCustomUnitFactor(), sew, &tags, nullptr))
        return nullptr;
    return Moved(NewCountedArray(tags), m, leaf);
}

void kglRealizeLeafBodies(const int32_t* bodies, kglLeaf* leaf)
{
    if (bodies)
        kglpsUtils::RealizeBodiesFID(const_cast<int*>(bodies + 1), unsigned(bodies[0]), leaf);
}

void kglEnsureLeafBodies(int32_t*& cache, kglLeaf* leaf)
{
    if (cache)
        return;
    kglProgramPartition partition;
    cache = kglExportNurbsLeaf(leaf, nullptr, nullptr);
    kglRealizeLeafBodies(cache, leaf);
}

void kglCacheLeafBodies(int32_t*& cache, const int32_t* tags, intptr_t count, kglLeaf* leaf)
{
    kglFreePKEntities(cache);
    cache = nullptr;
    if (count <= 0 || count > INT32_MAX || !tags)
        return;
    kglProgramPartition partition;
    cache = kglCopyPKEntities(int(count), tags);
    kglRealizeLeafBodies(cache, leaf);
}

int kglImportLeafBodies(int32_t*& cache, const int32_t* tags, intptr_t count, kglLeaf* leaf, bool keep)
{
    kglFreePKEntities(cache);
    cache = nullptr;
    kglpsImport* importer = kglGetMain()->psImport;
    kglWorld* world = leaf ? leaf->GetWorld() : nullptr;
    if (!importer || !world || !tags || count <= 0 || count > INT32_MAX)
        return 0;
    const std::vector<int> bodies(tags, tags + count);
    if (!importer->Import(bodies, unsigned(*world->GetUnit()), *world->GetCustomUnitFactor(), leaf))
        return 0;
    if (keep)
        kglCacheLeafBodies(cache, tags, count, leaf);
    return cache != nullptr;
}

int32_t* kglCopyLeafBodies(const int32_t* cache, const kglMatrix44* m, kglLeaf* leaf)
{
    if (!cache)
        return nullptr;
    return Moved(kglCopyPKEntities(cache[0], cache + 1), m, leaf);
}

int32_t* kglLeafBodyOfFID(int32_t*& cache, const kglFeatureRef* ref, bool faces, const kglMatrix44* m,
                          kglLeaf* leaf)
{
    if (!ref || !ref->fid || ref->fid->IsEmpty())
        return nullptr;
    const bool face = ref->nKind == kglEntityFace;
    if (!(face && faces) && ref->nKind != kglEntityEdge)
        return nullptr;
    kglEnsureLeafBodies(cache, leaf);
    if (!cache)
        return nullptr;
    for (int32_t i = 1; i <= cache[0]; i++) {
        const int entity = kglpsUtils::FindEntity(cache[i], kglEntityType(ref->nKind), *ref->fid);
        if (!entity)
            continue;
        const int body = BodyOfEntity(entity, face);
        return body ? Moved(NewCountedArray({body}), m, leaf) : nullptr;
    }
    return nullptr;
}
