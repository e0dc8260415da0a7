// Solid-kernel faceting into display lists: the stale display data of NURBS surface and curve
// leaves rebuilt from their kernel bodies (faces faceted as sheet bodies, edges polylined),
// the faceting call and its facet record, and the "QmDescId" attribute that ties kernel faces
// and edges to the leaf's descriptions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kglPtrMesh.h"
#include "kits/pk/pk.h"

// Kernel message of the NURBS leaves: a new counted array of kernel bodies, or 0.
inline constexpr uint32_t kglMsgExportPK = 87;

class kglLeaf;
class kglLorix;
class kglLX_DisplayList;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsSurf;
class kglTexInverseMap;
class kglWorld;

// The angular tolerance of faceting and edge polylines: 20 degrees.
inline constexpr double kglPSAngle = 0.3490658503988;

// An array the kernel handed out, freed on every path.
template <class T>
struct kglPKArray {
    int n = 0;
    T* items = nullptr;
    kglPKArray() = default;
    kglPKArray(const kglPKArray&) = delete;
    kglPKArray& operator=(const kglPKArray&) = delete;
    ~kglPKArray() { PK_MEMORY_free(items); }
};

// The facet tables kept of one faceting call, one slot per table kind.
class kglPSFacets {
public:
    static constexpr int kSlots = 12;
    // The kernel's table kinds in slot order.
    static const int kKinds[kSlots];

    kglPSFacets() = default;
    kglPSFacets(const kglPSFacets&) = delete;
    kglPSFacets& operator=(const kglPSFacets&) = delete;
    ~kglPSFacets() { Clear(); }
    void Clear();

    // The slot of a table kind, -1 for a kind not kept.
    static int SlotOf(int kind);
    // Copies count rows of width bytes into the kind's slot; false (slot unchanged) when memory
    // fails or the kind is not kept.
    bool Store(int kind, const void* rows, int count, size_t width);

    int Count(int kind) const;
    template <class T>
    const T* Rows(int kind) const
    {
        const int s = SlotOf(kind);
        return s >= 0 && slots[s] ? static_cast<const T*>(slots[s]->rows) : nullptr;
    }

private:
    // An owned block: the header and then the rows.
    struct Table {
        const void* rows;
        int32_t count;
    };
    Table* slots[kSlots] = {};
};

// The tolerances a faceting uses for a model of the given size.
struct kglPSFacetTolerances {
    double plane;    // size x t, at least 1e-5
    double chord;    // the plane tolerance below t = 0.001, a tenth of it from there; at least 1e-5
    double angle;    // 20 degrees
    double width;    // size / resolution, 0 when no resolution is given
};
// t is the tolerance raised to 1e-5 when smaller.
kglPSFacetTolerances kglPSFacetTolerancesFor(double size, double tolerance, int resolution);

// The mean edge of the box of the sheet bodies, or of the one face's box when they hold a
// single face; 1 when the kernel gives no box.
double kglPSFacetSize(kglLeaf* leaf, const int* sheets, int count);

// Facets the sheet bodies in one kernel call; true when it succeeded and filled the record.
bool kglPSFacetBody(kglLeaf* leaf, const int* sheets, int count, double tolerance, int resolution, int flag,
                    kglPSFacets* record);
// Sets size to the mean edge of the face's box when the kernel gives one; true.
bool kglPSFaceBoxSize(kglLeaf* leaf, int face, double* size);
// The first integer of the entity's first attribute of the definition; false when missing.
bool kglPSGetDescId(int entity, int attdef, int* value);
// The pre-check of the bodies: logs a line when some face or edge lacks the attribute. It
// never fails, so the bodies are never imported again.
bool PS_CreateDLs(int count, const int* bodies, int attdef);

// Rebuilds what is stale of a surface leaf's display data from its kernel bodies, or through
// the NURBS tessellation when it has none. False when the attribute definition is missing or
// faceting failed; the stale marks then stay for the next draw. The texture map (may be null)
// gives the in-house tessellation's texture coordinates when the leaf has a texture or the map
// is of surface kind, as for curvature maps.
bool PS_ValidateTess(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglTexInverseMap* texture);
// The same for a curve leaf: kernel edges polylined, NURBS curves drawn for what is left.
bool PS_ValidateTess(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsCurve* data);

// Faces of the leaf's bodies whose descriptions are stale, faceted into the data's per-face
// shaded, hatch and edge lists; the bodies must be there. False when the attribute definition
// is missing or faceting failed.
bool kglPSBuildFaceLists(kglWorld* world, kglLeaf* leaf, kglLKLD_NurbsSurf* data);

// ---- Shared by the surface and curve forms ------------------------------------------------

// The "QmDescId" definition; false, with the error line in the debug log, when it is missing.
bool kglPSFindDescIdDef(int* attdef);

// The description a face or edge was made from, or null.
template <class Desc>
Desc* kglPSDescOf(int entity, int attdef, kglPtrMesh<Desc*>& descs)
{
    int d = -1;
    return kglPSGetDescId(entity, attdef, &d) && d >= 0 && uint32_t(d) < descs.GetCount() ? descs[uint32_t(d)]
                                                                                            : nullptr;
}

// Deletes a list (and nulls the pointer) or every list of a list array (and empties it).
void kglPSDeleteList(kglLorix* display, kglLX_DisplayList*& list);
void kglPSDeleteLists(kglLorix* display, kglFastMesh<kglLX_DisplayList*>& lists);
