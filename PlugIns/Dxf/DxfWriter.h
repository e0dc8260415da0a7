// The DXF writer of the Dxf plug-in: the group-code/value pairs of an ASCII DXF file for R12,
// R13, R14 or 2000, their number, handle, colour and layer texts, the header and the fixed
// sections, and the entity writers that turn curve, surface, mesh and dimension leaves into
// drawing entities.
#pragma once

#include <cstdint>
#include <string>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

struct kglStream;
class kglLayer;
class kglLeaf;
class kglLKLD_Dimension_Angle;
class kglLKLD_Dimension_Leader;
class kglLKLD_Dimension_PtPt;
class kglLKLD_Dimension_Radius;
class kglLKLD_PolyMesh;
class kglWorld;

enum DxfVersion : int { DXF_R12 = 0, DXF_R13 = 1, DXF_R14 = 2, DXF_2000 = 3 };

// A layer name of the file: at most 57 bytes, never cut inside a character.
inline constexpr int kDxfLayerNameBytes = 57;

class DxfWriter {
public:
    void Begin(kglStream* stream);
    void SetWorld(kglWorld* w);

    // One pair: the code in decimal, CR LF, the text, CR LF, in one write; a failed write raises
    // the error flag. Non-zero on success.
    int WritePair(int code, const char* text);
    int WritePair(int code, const std::string& text) { return WritePair(code, text.c_str()); }
    int WriteInt(int code, int value);
    // A computed number in the real format (fixed point, the export's precision).
    int WriteReal(int code, double value);
    // x, y and z under code, code + 10 and code + 20.
    int WritePoint(int code, const kglVector4& p);
    int BeginSection(const char* name);
    int EndSection();
    int WriteEof();
    int WriteVariable(const char* name, int code, const char* value);
    int WriteVariable2D(const char* name, int code1, const char* value1, int code2, const char* value2);
    int WriteVariable3D(const char* name, int code1, const char* value1, int code2, const char* value2, int code3,
                        const char* value3);
    // 1 when no write failed since the last checkpoint (nor any since the export began); clears
    // the flag either way.
    int Checkpoint();
    // The handle counter in upper-case hexadecimal; the counter moves on.
    std::string NextHandle();
    // The file's name of the layer ("0" without one): at most 57 bytes, never cut inside a
    // character, spaces and control characters turned into underscores.
    static int LayerName(kglLayer* layer, std::string* out);
    // The real format's text of a number.
    std::string Real(double value) const;

    int WriteHeader();
    void PatchHandleSeed();

    // Fixed sections and the layer table.
    int WriteClasses2000();
    int WriteClassesR14();
    int WriteClassesR13();
    int WriteTables2000();
    int WriteTablesR14();
    int WriteTablesR13();
    int WriteLayerTable();
    int WriteLayerRecord(kglLayer* layer);
    int WriteBlocks();
    int WriteObjects2000();
    int WriteObjectsR14();
    int WriteObjectsR13();

    // Meshes, surfaces and curves; each 1 on success, 0 when the leaf lost its output.
    int WritePolyfaceHeader(int vertexCount, int faceCount, const std::string& layer, const char* colour);
    int Write3dPolylineHeader(const std::string& layer, const char* colour, int closed);
    int WriteSplineHeader(int pointCount, int degree, int closed, int rational, const std::string& layer,
                          const char* colour);
    int WriteSeqEnd(const std::string& layer, const char* colour);
    int WriteTriMesh(kglLeaf* leaf);
    int WritePolyMesh(kglLeaf* leaf);
    int WriteSurfaceFast(kglLeaf* leaf, double tolerance);
    int WriteSurfaceAccurate(kglLeaf* leaf, double tolerance);
    int WriteCurves(kglLeaf* leaf, int tessellate, double tolerance, int asLines);

    // Dimensions and the plain entities they are drawn with.
    int WriteLine(const kglVector4& start, const kglVector4& end, const std::string& layer, const char* colour);
    int WriteArc(const kglVector4& centre, double radius, double startAngle, double endAngle, const std::string& layer,
                 const char* colour);
    int WriteArrow(const kglVector4& corner1, const kglVector4& corner2, const kglVector4& tip,
                   const std::string& layer, const char* colour);
    int WriteDimensionLine(const kglVector4& a, const kglVector4& b, int bothArrows, const std::string& layer,
                           const char* colour, int* outside = nullptr);
    int WriteAngularArc(const kglVector4& c, kglVector4 p1, kglVector4 p2, const std::string& layer, const char* colour,
                        double* sweep = nullptr);
    int WriteText(const kglVector4& position, const kglVector4& direction, const std::string& text,
                  const std::string& layer, const char* colour, int alignment);
    int WriteDimension(kglLeaf* leaf);

    // The entity layer of a leaf: "0" for R12, else its layer's name.
    std::string EntityLayer(kglLeaf* leaf) const;
    bool Modern() const { return version != DXF_R12; }
    int Version() const { return version; }

    kglStream* file = nullptr;
    int32_t error = 0;
    int32_t handle = 0x100;
    kglWorld* world = nullptr;
    int32_t layerCount = 0;
    uint32_t handleSeedPosition = 0;
    double textOffset = 0.2;
    double textHeight = 1.0;
    double arrowSize = 1.0;

private:
    // One fixed text of the compact "code value;..." form, laid out and written in one piece.
    int WriteFixed(const char* items);
    int WriteTables(const char* first, const char* second);
    // Reads and clears the error flag: 1 when it was clear.
    int EntityDone() { return Checkpoint(); }
    // A polyface mesh of a scratch mesh (its large faces are cut into triangles here), placed,
    // layered and coloured as the leaf.
    int WriteMeshAs(kglLKLD_PolyMesh* mesh, kglLeaf* leaf);
    int WritePolyfaceVertex(const kglVector4& p, const std::string& layer, const char* colour);
    // The leaf's colour as its colour index text.
    static std::string LeafColour(kglLeaf* leaf);
    int WriteCurveTessellated(kglLeaf* leaf, int index, const kglMatrix44& matrix, double tolerance, int asLines,
                              const std::string& layer, const char* colour);
    int WriteCurveSpline(kglLeaf* leaf, int index, const kglMatrix44& matrix, const std::string& layer,
                         const char* colour);
    // The kinds' own parts of a dimension; a dimension with points that are not finite, or with
    // no measuring line in the reference view, writes nothing.
    void WriteDimensionStart(const std::string& layer);
    void WritePointToPoint(kglLeaf* leaf, kglLKLD_Dimension_PtPt* data, const std::string& layer, const char* colour);
    void WriteAngular(kglLKLD_Dimension_Angle* data, const std::string& layer, const char* colour);
    void WriteRadius(kglLKLD_Dimension_Radius* data, const std::string& layer, const char* colour);
    void WriteLeader(kglLKLD_Dimension_Leader* data, const std::string& layer, const char* colour);
    // The entity start: (0, kind), handle, [AcDbEntity], layer, colour, [the subclass markers].
    void WriteEntityStart(const char* kind, const std::string& layer, const char* colour, const char* marker = nullptr,
                          const char* marker2 = nullptr);

    int version = DXF_2000;
    char realFormat[8] = "%.15f";
    std::string line;
    // Raised with the error flag but never cleared by an entity writer, so that a write lost
    // inside the entities still fails the export at its next checkpoint.
    int32_t lost = 0;
};

// The colour index (1 to 255) of the palette entry nearest to the colour (fractions 0 to 1).
int DxfColorIndex(const kglVector4& colour);
// DxfColorIndex as decimal text in a buffer shared by every caller, valid until the next call.
const char* DxfColorString(const kglVector4& colour);

// x, y and z are numbers: neither infinite nor NaN. Nothing else is ever written as a coordinate.
bool DxfFinite(const kglVector4& p);

// The plug-in's one writer.
extern DxfWriter dxfWriter;
