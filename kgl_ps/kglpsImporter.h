// The importer: kernel parts, read from a part file or handed over as tags, into the model as
// groups for files and named assemblies and NURBS curve, NURBS surface and point-mesh leaves for
// bodies. The geometry and body converters are its private steps, each family in a source file
// of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "core/kglVector.h"
#include "kgl_ps/kglpsDump.h"
#include "kgl_ps/kglpsExport.h"
#include "kgl_ps/kglpsImportOptions.h"
#include "kits/pk/pk.h"

// Built-in leaf kinds the importer makes.
inline constexpr int32_t kglpsCurveKind = 0, kglpsSurfaceKind = 1, kglpsPointMeshKind = 9;

class kglGroup;
class kglLeaf;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglNode;
class kglWorld;

// The tolerances a face's trimmed surface is asked for: x = t x 0.1 / s for the surface, and for
// its parameter-plane curves 1e-5, or 0.4 x where 0.5 x falls below 1e-5 (t the model tolerance,
// s the import scale).
struct kglpsFaceTolerances {
    double curve;
    double surface;
};
KGLPS_API kglpsFaceTolerances kglpsFaceTolerancesFor(double modelTolerance, double scale);

class KGLPS_API kglpsImport {
public:
    // Why a file import failed; left untouched on success.
    enum ImportResult : int32_t {
        ImportNoSession = 1,     // the kernel session is not running
        ImportNotRead = 2,       // the name is too short or the kernel refused the file
        ImportNotConverted = 3,  // the parts were read but their import failed
    };

    explicit kglpsImport(const kglpsImportOptions& options);
    ~kglpsImport();
    kglpsImport(const kglpsImport&) = delete;
    kglpsImport& operator=(const kglpsImport&) = delete;

    // A part file into the group; the parts received never outlive the call.
    int Import(const kglString& file, kglGroup* group, ImportResult* result);
    // Parts (bodies and assemblies) into the group; they stay the caller's.
    int Import(const std::vector<int>& parts, kglGroup* group);
    // Bodies into one leaf of their kind, lengths scaled from the unit.
    int Import(const std::vector<int>& bodies, unsigned unit, double factor, kglLeaf* leaf);
    // The curve of one edge, lengths scaled from the unit.
    int ConvertEdge(const int& edge, unsigned unit, double factor, kglLKLD_NurbsCurveDesc* desc);

private:
    // Tests reach the private steps through this.
    friend struct kglpsImportTesting;

    // Assemblies, transforms, units, orientation and the camera.
    int ImportAssembly(const int& assembly, kglGroup* group);
    int TraverseAssembly(const int& part, const int& transform, kglGroup* group);
    int ConvertTransf(const int& transform, kglMatrix44* matrix);
    int SetScale(unsigned unit, double factor);
    int RotatePartsYToZ(const std::vector<int>& parts);
    int CreatePerspCam(kglWorld* world);
    int ZoomFit(kglWorld* world);

    // Curves, surfaces and trimmed faces.
    int ConvertEdge(const int& edge, kglLKLD_NurbsCurveDesc* desc);
    int ConvertCurve(const int& curve, const PK_INTERVAL_t& interval, kglLKLD_NurbsCurveDesc* desc);
    int ConvertCurve(const int& curve, kglLKLD_NurbsCurveDesc* desc);
    int ConvertBCurve(const int& bcurve, kglLKLD_NurbsCurveDesc* desc);
    int ConvertFace(const int& face, kglLeaf* leaf);
    int ConvertSurf(const int& surface, const PK_UVBOX_t& box, kglLKLD_NurbsSurfDesc* desc);
    int ConvertSurf(const int& surface, kglLKLD_NurbsSurfDesc* desc);
    int ConvertBSurf(const int& bsurf, kglLKLD_NurbsSurfDesc* desc);
    int AddTrimCurves(const PK_SURF_trim_data_t& trims, double uRange, double vRange, kglLeaf* leaf,
                      kglLKLD_NurbsSurfDesc* desc);
    // Takes a face's description out of the leaf again, and the face's description index.
    void RemoveFaceDesc(const int& face, kglLeaf* leaf, kglLKLD_NurbsSurfDesc* desc);
    // The edge's curve reversed into the description when the edge runs against it.
    int ReverseDesc(kglLKLD_NurbsCurveDesc* desc);
    double ModelTolerance() const;

    // Bodies.
    int ImportBody(const int& body, kglNode* node, const kglMatrix44* matrix);
    int ImportSurfsBody(const int& body, kglNode* node, const kglMatrix44* matrix);
    int ImportCurvesBody(const int& body, kglNode* node, const kglMatrix44* matrix);
    int ImportPointsBody(const int& body, kglNode* node, const kglMatrix44* matrix);
    int ImportGenBody(const int& body, kglNode* node, const kglMatrix44* matrix);
    int ConvertVertices(const std::vector<int>& vertices, kglFastMesh<kglVector4>* points);
    int ConvertVertex(const int& vertex, kglVector4* point);
    // The leaf a body goes into: the node when it is a leaf of the kind, else a new leaf of the
    // kind (made when asked and the node is a group); null when neither.
    kglLeaf* TargetLeaf(kglNode* node, int kind, bool make, bool* made);
    // A new leaf joins the group, takes the matrix, and, when new, the body's name and colour.
    void PlaceLeaf(const int& body, kglNode* node, kglLeaf* leaf, bool made, const kglMatrix44* matrix);

    kglpsImportOptions options;
    kglpsDump dump;
    kglString topGroupName;
    kglNode* cameraLeaf = nullptr;
    double scale = 1.0;  // model units per kernel length unit (the metre)
    kglMatrix44 transform;
    bool startedNow = false;
};
