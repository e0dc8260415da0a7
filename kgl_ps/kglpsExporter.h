// The exporter: leaves of the model into kernel bodies, left in the session for the caller or
// written to a part file. Sewing, healing and the curve and surface converters are its private
// steps, each family in a source file of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "kgl_ps/kglpsDump.h"
#include "kgl_ps/kglpsExport.h"
#include "kgl_ps/kglpsExportOptions.h"
#include "kits/pk/pk.h"

class kglLeaf;
class kglLKLD_NurbsSurfDesc;
class kglNCurve;
class kglNode;
class kglNSurface;
class kglWorld;
struct kglMatrix44;
struct PK_SURF_trim_data_t;

class KGLPS_API kglpsExport {
public:
    // The outcome of the single-leaf entry points.
    enum ExportResult : int32_t {
        ExportOK = 0,
        ExportNoListOrSession = 1,
        ExportNotSaved = 2,
        ExportNotConverted = 3,
        ExportNotValid = 4,
    };

    explicit kglpsExport(const kglpsExportOptions& options);
    ~kglpsExport();
    kglpsExport(const kglpsExport&) = delete;
    kglpsExport& operator=(const kglpsExport&) = delete;

    // Entry points. Body lists are appended to, never cleared; 1 on success.
    int Export(kglWorld& world, const kglString& file);
    int Export(kglWorld& world, std::vector<int>* bodies);
    int Export(kglLeaf& leaf, unsigned unit, double unitFactor, std::vector<int>* bodies, ExportResult* result);
    int Export(kglLeaf& leaf, unsigned unit, double unitFactor, double sewTolerance, std::vector<int>* bodies,
               ExportResult* result);
    int Export(kglLeaf& leaf, unsigned unit, double unitFactor, const kglString& file, ExportResult* result);
    int Export(const std::vector<kglLeaf*>& leaves, unsigned unit, double unitFactor, const kglString& file,
               int* anyNotConverted, int* anyNotValid);
    int Export(kglLKLD_NurbsSurfDesc* desc, const kglMatrix44& matrix, int* body);

    // Sewing and edge merging.
    double GetSewTol(unsigned unit, double unitFactor);
    int SewBodies(std::vector<int>& bodies, unsigned unit, double unitFactor);
    int MergeEdges(std::vector<int>& bodies, unsigned unit, double unitFactor, double g1AngleTolerance);

    // Closure of curves and control nets at the model tolerance.
    int CheckCurveIsClosedOrPeriodic(const kglNCurve* curve, int* closed, int* periodic);
    int CheckSurfIsClosedOrPeriodic(const kglNSurface* surface, int* closedU, int* closedV, int* periodicU,
                                    int* periodicV);

    // Stores CheckGeomBody and answers its previous value.
    int SetCheckGeomBody(int on);
    int GetCheckGeomBody();

private:
    // Tests reach the private steps through this.
    friend struct kglpsExportTesting;

    // The single-leaf entry into a list, keeping bodies that fail validation for a file; and
    // the last steps of a file export: rotation, assembly, save, and the parts deleted.
    int ExportToList(kglLeaf& leaf, unsigned unit, double unitFactor, std::vector<int>* bodies,
                     ExportResult& result);
    int SaveAndDelete(std::vector<int>& bodies, const kglString& file);

    // Traversal and the leaves that need no converter.
    int TraverseNode(kglNode& node, std::vector<int>* bodies);
    int ExportLeaf(kglLeaf* leaf, std::vector<int>* bodies);
    int ExportLeafBodies(kglLeaf* leaf, std::vector<int>* bodies);
    int ExportPolyMesh(kglLeaf* leaf, std::vector<int>* bodies);
    int ExportPointMesh(kglLeaf* leaf, std::vector<int>* bodies);
    int GetLeafMtx(kglLeaf* leaf, kglMatrix44* matrix);
    int SetScale();

    // Sewing and edge merging.
    double GetSewTol();
    int SewBodies(std::vector<int>& bodies);
    int SewBodies(std::vector<int>& bodies, double tolerance, int* sewnCount, int** sewn, int* unsewnCount,
                  int** unsewn);
    int MergeEdgeChain(int* face, const std::vector<int>& chain, int alsoClosed, double tolerance);

    // Validation, healing and repair.
    int ValidateParts(std::vector<int>& bodies);
    int HealBodies(std::vector<int>& bodies);
    int HealBodyEdges(const int& body, double* largestPrecision);
    int AskEdgesPrecision(const std::vector<int>& bodies, double* largestPrecision);
    int RepairBody(const int& body, double tolerance, int checkAfter);
    int RepairDegenCurve(int curve, double tolerance, std::vector<int>* pieces);
    int RepairSelfIntersCurve(int curve, std::vector<int>* pieces);
    int RepairDegenSurf(int* surface, double tolerance);
    int BSurfHasDistinctPoints(const int* surface, int* distinct);
    int RepairInvalidClosedSurf(int surface, double tolerance, int* body);

    // Curves.
    int ExportCurve(kglLeaf* leaf, std::vector<int>* bodies);
    int ConvertCurve(const kglNCurve* curve, PK_INTERVAL_t* domain, PK_BCURVE_sf_t* sf, int planar);
    int GetDistinctKnots(const kglFastMesh<double>& knots, double tolerance, unsigned maxMultiplicity,
                         std::vector<double>* values, std::vector<int>* multiplicities);

    // Surfaces.
    int ExportSurface(kglLeaf* leaf, std::vector<int>* bodies);
    int ConvertSurf(const kglNSurface* surface, PK_UVBOX_t* box, PK_BSURF_sf_t* sf);
    int ConvertTrimData(kglLKLD_NurbsSurfDesc* desc, const int& surface, PK_SURF_trim_data_t* trim, int* hasTrims);
    int CheckBSurfHasG1Discontinuities(const int& surface, int* hasDiscontinuities);

    // Part file, side file, attributes, rotation and assembly.
    int SetAttributesFromLeaf(kglLeaf* leaf, const int& entity);
    int SetCustomAttributes(const int& part);
    int RotatePartsZToY(const std::vector<int>& parts);
    int MakeAssembly(std::vector<int>& parts);
    int SaveParts(const std::vector<int>& parts, const kglString& file);
    int DeleteParts(const std::vector<int>& parts);

    kglpsExportOptions options;
    kglpsDump dump;
    double scale = 1.0;        // model units to the kernel's units
    int32_t unit = 9;          // unit index of the model being exported
    double unitFactor = 1.0;   // metres per unit of the model's custom unit (index 0)
    bool startedNow = false;   // this object started the kernel session
};
