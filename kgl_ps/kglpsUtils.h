// Static helpers of the bridge over kernel entities: names, colours and the description
// index; geometry makers and checks; feature ids; diagnostic dumps and the bulletin board.
#pragma once

#include <map>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"
#include "kgl_ps/kglFeatureID.h"
#include "kgl_ps/kglpsExport.h"
#include "kits/pk/pk.h"

class kglLeaf;

// Ids to the (entity, geometry) pairs that carry them, sorted by ascending entity tag.
using kglpsFIDTempMap = std::map<kglFeatureID, kglFastMesh<int>>;
// Ids of recorded source entities to their tags.
using kglpsFIDSourceMap = std::map<kglFeatureID, int>;

class KGLPS_API kglpsUtils {
public:
    // Names, colours, description index.
    static const char* GetPkClassName(int classToken);
    static int GetEntityName(int entity, kglString& name);
    static int SetEntityName(int entity, const kglString& name, int setUnicode);
    static int GetEntityColor(int entity, kglVector4& colour);
    static int SetEntityColor(int entity, const kglVector4& colour);
    static int SetDescIdxAttribute(int entity, unsigned index, int remove);
    static unsigned GetDescIdxAttribute(int entity);
    static char* GetDescIdxAttributeName();

    // Geometry makers and checks.
    static int CheckGeom(const int& geometry, std::vector<PK_check_fault_s>* faults);
    static int CheckBody(const int& body, std::vector<PK_check_fault_s>* faults);
    static int CreateLineBody(kglVector4 start, kglVector4 end, int* body, int* curve);
    static int CreateTrimCurveBody(const int& bcurve, int* body, int* curve);
    static int FindDistinctKnots(const double* knots, unsigned count, unsigned maxMultiplicity,
                                 kglFastMesh<double>& values, kglFastMesh<unsigned>& multiplicities);
    static int CreateBSurf(unsigned nu, unsigned nv, unsigned orderU, unsigned orderV,
                           const kglVector4* points, const double* uKnots, const double* vKnots);

    // Feature ids.
    static int RealizeFIDAttr();
    static char* GetFIDAttributeName();
    static int RealizeEntityFID(int entity, kglLeaf* leaf, unsigned number);
    static int SetEntityFID(int entity, const kglFeatureID& id);
    static int GetEntityFID(int entity, kglFeatureID& id);
    static int RealizeBodiesFID(int* bodies, unsigned count, kglLeaf* leaf);
    static void TrackFID(const PK_TOPOL_track_r_s& tracking);
    static void TrackFID(const PK_TOPOL_track_r_s* tracking, int count);
    static void TrackDeletedFIDs(bool on);
    static void GetTrackingSourceEntities(const PK_TOPOL_track_r_s& tracking, kglpsFIDSourceMap* edges,
                                          kglpsFIDSourceMap* faces);
    static void ForceFIDBasedOnSource(int body, const kglpsFIDSourceMap& edges, const kglpsFIDSourceMap& faces);
    static int RemoveFIDs(int part);
    static int FindEntity(int body, kglEntityType type, const kglFeatureID& id);

    // Dumps to the debug log and the bulletin board.
    static void Dump_Body(int body, int width);
    static void Dump_Face(int face, int width);
    static void Dump_Loop(int loop, int width);
    static void Dump_Edge(int edge, int width);
    static void Dump_BCurve_sf(const PK_BCURVE_sf_t& sf, int width);
    static void Dump_BSurf_sf(const PK_BSURF_sf_t& sf, int width);
    static void Dump_Tracking(const PK_TOPOL_track_r_s& tracking);
    static void BBEnable(int on);
    static void BBReset();
    static void BBOutput();

    // Reports of an export under debugging; they do nothing.
    static void DebugReportStart(const char* name);
    static void DebugReportStop();

    // Forgets the definition tags kept from the session that ends.
    static void ForgetSessionTags();

    static int attdefFID;
    static bool bTrackDeletedFIDs;
    static std::map<int, kglFeatureID> mapDeletedFIDs;

private:
    static int GetEntityColor(int entity, const int& definition, kglVector4& colour);
    static void PopulateTempFeatureMaps(const kglFeatureID& id, int entity, int geometry, kglpsFIDTempMap* map);
    static void ValidateFeatureFIDs(kglpsFIDTempMap* map);
    static int attdefDescIdx;
};

// The closure and periodicity of a control net (u runs fastest), on x, y and z only.
struct kglpsBSurfClosureFlags {
    bool uClosed = false, vClosed = false, uPeriodic = false, vPeriodic = false;
};
KGLPS_API kglpsBSurfClosureFlags kglpsBSurfClosure(unsigned nu, unsigned nv, const kglVector4* points);

// Attribute callbacks of the feature id definition.
KGLPS_API void kglpsFIDSplit(int original, int piece, int attrib);
KGLPS_API void kglpsFIDMerge(int survivor, int survivorAttrib, int other, int otherAttrib);
KGLPS_API void kglpsFIDDelete(int owner, int attrib);
KGLPS_API void kglpsFIDCopy(int original, int copy, int attrib);
