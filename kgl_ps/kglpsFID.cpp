// Feature ids: the id attribute and its callbacks, new ids from leaves, ids made unique
// again after copies, and ids carried through the kernel's tracking records.
#include <cstring>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "scene/kglLeaf.h"

// Zero until RealizeFIDAttr finds or creates the attribute definition. The split and copy
// callbacks do nothing while it is zero.
int kglpsUtils::attdefFID = 0;
// When on, the delete callback and SetEntityFID on a tag that is no longer an entity record the id
// in mapDeletedFIDs. GetEntityFID can then still answer for that tag.
bool kglpsUtils::bTrackDeletedFIDs = false;
std::map<int, kglFeatureID> kglpsUtils::mapDeletedFIDs;

namespace {

char kFIDName[] = "BRENNIC/QM/FID";
constexpr uint32_t kProductMark = 0x20000000;

// Any error from PK_ENTITY_is leaves is at 0, so the tag counts as not an entity.
bool IsEntity(int tag)
{
    PK_LOGICAL_t is = 0;
    PK_ENTITY_is(tag, &is);
    return is;
}

// Appends to id rather than replacing it, so callers pass an empty id. Answers false only when the
// kernel refuses to read field 0.
bool ReadValues(int attrib, kglFeatureID& id)
{
    int n = 0;
    int* values = nullptr;
    if (PK_ATTRIB_ask_ints(attrib, 0, &n, &values) != PK_ERROR_no_errors)
        return false;
    kglpsKernelArray<int> hold(values);
    for (int i = 0; i < n; ++i)
        id.Append(uint32_t(values[i]));
    return true;
}

// Replaces field 0 of the attribute with the id's items, in order.
void WriteValues(int attrib, const kglFeatureID& id)
{
    std::vector<int> values(id.GetItems(), id.GetItems() + id.GetCount());
    PK_ATTRIB_set_ints(attrib, 0, int(values.size()), values.data());
}

// The id of the attribute's values onto another entity's attribute, made when missing.
void CopyValues(int attrib, int to)
{
    kglFeatureID id;
    if (ReadValues(attrib, id))
        if (int target = kglpsRealizeAttrib(to, kglpsUtils::attdefFID))
            WriteValues(target, id);
}

kglFeatureID Suffixed(const kglFeatureID& id, uint32_t value)
{
    kglFeatureID out = id;
    out.Append(value);
    return out;
}

}  // namespace

// Split callback: the new piece gets a copy of the original's id. This happens only once the
// definition exists and the piece tag is positive.
void kglpsFIDSplit(int original, int piece, int attrib)
{
    if (kglpsUtils::attdefFID && piece > 0)
        CopyValues(attrib, piece);
}

// Merge callback: when the two ids differ, the survivor keeps the other's id followed by its own.
// For example, survivor {1,2} and other {3} leave the survivor with {3,1,2}. Equal ids, or a
// failed read of either, leave it untouched.
void kglpsFIDMerge(int survivor, int survivorAttrib, int other, int otherAttrib)
{
    if (survivor <= 0 && other <= 0)
        return;
    kglFeatureID mine, theirs;
    if (!ReadValues(survivorAttrib, mine) || !ReadValues(otherAttrib, theirs) || mine == theirs)
        return;
    theirs.Append(mine);
    WriteValues(survivorAttrib, theirs);
}

// Delete callback: it stores the id under the owner's tag only while deleted-id tracking is on.
void kglpsFIDDelete(int owner, int attrib)
{
    kglFeatureID id;
    if (kglpsUtils::bTrackDeletedFIDs && ReadValues(attrib, id))
        kglpsUtils::mapDeletedFIDs[owner] = id;
}

void kglpsFIDCopy(int original, int copy, int attrib)
{
    if (kglpsUtils::attdefFID && copy > 0)
        CopyValues(attrib, copy);
}

// Runs its body once. It first looks the definition up by name, so an existing one is reused, and
// creates one with a single integer field only when none is found. The callbacks are registered in
// both cases.
int kglpsUtils::RealizeFIDAttr()
{
    if (attdefFID)
        return 1;
    attdefFID = kglpsFindAttdef(kFIDName);
    if (!attdefFID) {
        const PK_CLASS_t owners[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_edge, PK_CLASS_vertex,
                                     PK_CLASS_curve, PK_CLASS_surf, PK_CLASS_fin};
        const int fields[] = {PK_ATTRIB_field_integer_c};
        PK_ATTDEF_sf_t sf{kFIDName, PK_ATTRIB_class_01, int(std::size(owners)), owners, 1, fields};
        PK_ATTDEF_create(&sf, &attdefFID);
    }
    PK_ATTDEF_register_callbacks(attdefFID, PK_ATTDEF_callback_fns_t{kglpsFIDSplit, kglpsFIDMerge, kglpsFIDDelete,
                                                                     kglpsFIDCopy, nullptr, nullptr});
    PK_ATTDEF_set_callback_flags(attdefFID, PK_ATTDEF_callback_flags_t{1, 1, 1, 1, 0, 0});
    return 1;
}

char* kglpsUtils::GetFIDAttributeName() { return kFIDName; }

// Leaves an existing non-empty id alone. Otherwise it writes five values: the leaf's four guid
// words, which stay zero without a leaf or guid, followed by number. Tags that are not entities
// are ignored, and the answer is always 1.
int kglpsUtils::RealizeEntityFID(int entity, kglLeaf* leaf, unsigned number)
{
    RealizeFIDAttr();
    if (!IsEntity(entity))
        return 1;
    int attrib = kglpsFirstAttrib(entity, attdefFID);
    int n = 0;
    if (attrib && PK_ATTRIB_ask_ints(attrib, 0, &n, nullptr) == PK_ERROR_no_errors && n != 0)
        return 1;
    uint32_t guid[4] = {};
    if (leaf)
        if (auto* g = reinterpret_cast<const kglGuid*>(leaf->Send(NODE_MSG_GUID_PTR)))
            std::memcpy(guid, g, sizeof guid);
    if (!attrib)
        attrib = kglpsRealizeAttrib(entity, attdefFID);
    if (attrib)
        WriteValues(attrib, kglFeatureID{guid[0], guid[1], guid[2], guid[3], number});
    return 1;
}

int kglpsUtils::SetEntityFID(int entity, const kglFeatureID& id)
{
    RealizeFIDAttr();
    if (!IsEntity(entity)) {
        if (bTrackDeletedFIDs)
            mapDeletedFIDs[entity] = id;
        return 1;
    }
    if (int attrib = kglpsRealizeAttrib(entity, attdefFID))
        WriteValues(attrib, id);
    return 1;
}

// Clears id first, so an entity with no attribute, or an untracked dead tag, answers an empty id.
int kglpsUtils::GetEntityFID(int entity, kglFeatureID& id)
{
    id.Clear();
    RealizeFIDAttr();
    if (!IsEntity(entity)) {
        auto it = bTrackDeletedFIDs ? mapDeletedFIDs.find(entity) : mapDeletedFIDs.end();
        if (it != mapDeletedFIDs.end())
            id = it->second;
        return 1;
    }
    if (int attrib = kglpsFirstAttrib(entity, attdefFID))
        ReadValues(attrib, id);
    return 1;
}

// The map holds, for each id, a flat list of (entity, geometry) pairs kept in ascending entity
// order. The scan steps two at a time and stops at the first entity not below the new one. For
// example, [5,50, 9,90] with entity 7 and geometry 70 becomes [5,50, 7,70, 9,90].
void kglpsUtils::PopulateTempFeatureMaps(const kglFeatureID& id, int entity, int geometry, kglpsFIDTempMap* map)
{
    if (entity <= 0 || !map)
        return;
    kglFastMesh<int>& pairs = (*map)[id];
    uint32_t at = 0;
    while (at < pairs.GetCount() && pairs[at] < entity)
        at += 2;
    const int pair[2] = {entity, geometry};
    pairs.InsertN(at, pair, 2);
}

// An id that more than one entity shares (more than one pair) is made unique for each owner by
// appending the pair's offset p: 0, 2, 4 and so on. For example, edges 5 and 9 sharing X get X·0
// and X·2, and their geometry gets the same. An id held by a single owner is left as it is.
void kglpsUtils::ValidateFeatureFIDs(kglpsFIDTempMap* map)
{
    for (const auto& [id, pairs] : *map) {
        if (pairs.GetCount() <= 2)
            continue;
        for (uint32_t p = 0; p < pairs.GetCount(); p += 2) {
            kglFeatureID unique = Suffixed(id, p);
            SetEntityFID(pairs[p], unique);
            if (pairs[p + 1] > 0)
                SetEntityFID(pairs[p + 1], unique);
        }
    }
}

// number runs across all edges, then all faces, of every body, so fresh ids from one leaf differ
// in their last value. Ids already on copied entities may still collide; that is settled only
// after every body is seen, by the two Validate calls.
int kglpsUtils::RealizeBodiesFID(int* bodies, unsigned count, kglLeaf* leaf)
{
    RealizeFIDAttr();
    kglpsFIDTempMap edgeMap, faceMap;
    unsigned number = 0;
    for (unsigned b = 0; bodies && b < count; ++b) {
        for (int edge : kglpsAskList(PK_BODY_ask_edges, bodies[b])) {
            kglFeatureID id;
            RealizeEntityFID(edge, leaf, number++);
            GetEntityFID(edge, id);
            int curve = 0;
            // curve stays 0 for an edge without geometry. Then only the edge is recorded and
            // suffixed.
            PK_EDGE_ask_geometry(edge, PK_LOGICAL_false, &curve, nullptr, nullptr);
            if (curve)
                SetEntityFID(curve, id);
            PopulateTempFeatureMaps(id, edge, curve, &edgeMap);
        }
        for (int face : kglpsAskList(PK_BODY_ask_faces, bodies[b])) {
            kglFeatureID id;
            RealizeEntityFID(face, leaf, number++);
            GetEntityFID(face, id);
            int surf = 0;
            PK_FACE_ask_surf(face, &surf);
            if (surf)
                SetEntityFID(surf, id);
            PopulateTempFeatureMaps(id, face, surf, &faceMap);
        }
    }
    ValidateFeatureFIDs(&edgeMap);
    ValidateFeatureFIDs(&faceMap);
    return 1;
}

// Only create and derive records are used. The product's id is the ids of all originals joined in
// order, and records whose originals have no ids are skipped. A joined id met again in the same
// call gets its earlier count appended. For example, on the second time J is seen, products get
// J·1, J·1·(kProductMark+1), J·1·(kProductMark+2), and so on.
void kglpsUtils::TrackFID(const PK_TOPOL_track_r_s& tracking)
{
    RealizeFIDAttr();
    std::map<kglFeatureID, uint32_t> occurrences;
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const PK_TOPOL_track_record_t& record = tracking.track_records[r];
        if (record.track != PK_TOPOL_track_create_c && record.track != PK_TOPOL_track_derive_c)
            continue;
        kglFeatureID joined;
        for (int i = 0; i < record.n_original_topols; ++i) {
            kglFeatureID id;
            GetEntityFID(record.original_topols[i], id);
            joined.Append(id);
        }
        if (joined.IsEmpty())
            continue;
        uint32_t& seen = occurrences[joined];
        if (seen != 0)
            joined.Append(seen);
        ++seen;
        for (int j = 0; j < record.n_product_topols; ++j)
            SetEntityFID(record.product_topols[j], j == 0 ? joined : Suffixed(joined, kProductMark + uint32_t(j)));
    }
}

void kglpsUtils::TrackFID(const PK_TOPOL_track_r_s* tracking, int count)
{
    for (int i = 0; tracking && i < count; ++i)
        TrackFID(tracking[i]);
}

// The map is emptied whether tracking is being turned on or off.
void kglpsUtils::TrackDeletedFIDs(bool on)
{
    mapDeletedFIDs.clear();
    bTrackDeletedFIDs = on;
}

// For every record type, each original edge or face with a non-empty id is stored under that id. A
// later original with the same id overwrites an earlier one. A null map skips its class.
void kglpsUtils::GetTrackingSourceEntities(const PK_TOPOL_track_r_s& tracking, kglpsFIDSourceMap* edges,
                                           kglpsFIDSourceMap* faces)
{
    RealizeFIDAttr();
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const PK_TOPOL_track_record_t& record = tracking.track_records[r];
        for (int i = 0; i < record.n_original_topols; ++i) {
            int input = record.original_topols[i];
            kglFeatureID id;
            GetEntityFID(input, id);
            if (id.IsEmpty())
                continue;
            int cls = kglpsClassOf(input);
            kglpsFIDSourceMap* map = cls == PK_CLASS_edge ? edges : cls == PK_CLASS_face ? faces : nullptr;
            if (map)
                (*map)[id] = input;
        }
    }
}

// An edge or face whose id names a different source entity gets the id with 0 appended, so it no
// longer matches that source. Entities that are themselves the source, or have no id, keep theirs.
void kglpsUtils::ForceFIDBasedOnSource(int body, const kglpsFIDSourceMap& edges, const kglpsFIDSourceMap& faces)
{
    RealizeFIDAttr();
    auto force = [](const std::vector<int>& entities, const kglpsFIDSourceMap& sources) {
        if (sources.empty())
            return;
        for (int entity : entities) {
            kglFeatureID id;
            GetEntityFID(entity, id);
            auto it = id.IsEmpty() ? sources.end() : sources.find(id);
            if (it != sources.end() && it->second != entity)
                SetEntityFID(entity, Suffixed(id, 0));
        }
    };
    force(kglpsAskList(PK_BODY_ask_edges, body), edges);
    force(kglpsAskList(PK_BODY_ask_faces, body), faces);
}

// Answers 1 without touching the part when the part tag is 0. Otherwise the result is whether the
// kernel's delete succeeded.
int kglpsUtils::RemoveFIDs(int part)
{
    RealizeFIDAttr();
    if (!attdefFID || part == 0)
        return 1;
    PK_PART_delete_attribs_o_t options{1, PK_PART_attribs_all_c};
    int n;
    return PK_PART_delete_attribs(part, attdefFID, &options, &n) == PK_ERROR_no_errors;
}

// A linear search over the body's faces or edges that returns the first whose id equals id. Other
// entity types, or no match, give 0.
int kglpsUtils::FindEntity(int body, kglEntityType type, const kglFeatureID& id)
{
    if (type != kglEntityFace && type != kglEntityEdge)
        return 0;
    RealizeFIDAttr();
    for (int entity : kglpsAskList(type == kglEntityFace ? PK_BODY_ask_faces : PK_BODY_ask_edges, body)) {
        kglFeatureID own;
        GetEntityFID(entity, own);
        if (own == id)
            return entity;
    }
    return 0;
}
