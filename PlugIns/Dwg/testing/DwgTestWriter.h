// A small DWG writer for the tests, fuzz corpus and timing of the DWG reader, written from the
// published file format and sharing no code with the reader: releases 13, 14 and 2000 with the
// file header, section locators, header variables, classes, object data and object map.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DwgPoint {
    double x = 0, y = 0, z = 0;
};

// Bits appended most significant first, with the DWG field codes.
class DwgBitWriter {
public:
    void Bit(int b);
    void Bits(uint64_t value, int count);
    void RC(uint8_t v) { Bits(v, 8); }
    void RS(uint16_t v);
    void RL(uint32_t v);
    void RD(double v);
    void BS(int v);
    void BL(int64_t v);
    void BD(double v);
    // A DD against the default, in the shortest form that gives v.
    void DD(double v, double defaultValue);
    void BT(double v, int release);
    void BE(double x, double y, double z, int release);
    void MC(int64_t v, bool isSigned);
    void MS(uint32_t v);
    // A handle with its code and the fewest bytes that hold it.
    void H(uint64_t value, int code = 0);
    void T(const std::string& text);
    void Bytes(const std::string& bytes);
    void Point(const DwgPoint& p);
    void Append(const DwgBitWriter& other);
    // Zero bits up to the next byte boundary.
    void Pad();
    // Overwrites 32 bits at a bit position already written, least significant byte first.
    void PatchRL(uint64_t at, uint32_t v);

    uint64_t BitCount() const { return bits; }
    const std::string& Data() const { return data; }

private:
    std::string data;
    uint64_t bits = 0;
};

// What an entity carries besides its own fields.
struct DwgTestEntity {
    uint64_t layer = 0;  // the LAYER's handle
    int colour = 256;
    uint64_t owner = 0;  // the BLOCK_HEADER of a block's entity; 0 in model space
};

// A VERTEX object of a POLYLINE: a point (types 10 to 13) or a polyface's face record (14).
struct DwgTestVertex {
    int type = 0;
    DwgPoint point;
    int flags = 0;
    int face[4] = {};
};

class DwgTestWriter {
public:
    // version is the file's first six bytes, such as "AC1015"; the layout follows its release.
    explicit DwgTestWriter(std::string version);

    // Objects, in the order of the object data; each answers its handle.
    uint64_t AddBlockHeader(const std::string& name);
    // Puts a second copy of an object before the object at index, one the object map does not
    // list, as files that hold one entity twice do.
    void CopyObject(uint64_t handle, size_t index);
    size_t ObjectCount() const { return objects.size(); }
    // The handle the next object gets.
    uint64_t PeekHandle() const { return nextHandle; }
    uint64_t AddLayer(const std::string& name, int colour = 7, int flags = 0);
    // Any object with the body given after its type (the common header is the caller's).
    uint64_t AddRaw(int type, const DwgBitWriter& body);
    // An entity: the common header, the fields, the common handles and then its own.
    uint64_t AddEntity(int type, const DwgTestEntity& e, const std::function<void(DwgBitWriter&)>& fields,
                       const std::function<void(DwgBitWriter&)>& handles = nullptr);
    uint64_t AddLine(const DwgTestEntity& e, DwgPoint a, DwgPoint b, double thickness = 0);
    uint64_t AddCircle(const DwgTestEntity& e, DwgPoint centre, double radius, double thickness = 0);
    // Angles in radians.
    uint64_t AddArc(const DwgTestEntity& e, DwgPoint centre, double radius, double start, double end);
    uint64_t AddEllipse(const DwgTestEntity& e, DwgPoint centre, DwgPoint major, double ratio, double start,
                        double end);
    uint64_t Add3dFace(const DwgTestEntity& e, const std::vector<DwgPoint>& corners);
    // A SOLID (type 31) or TRACE (32) of four corners in its plane at the elevation.
    uint64_t AddOutline(int type, const DwgTestEntity& e, const std::vector<DwgPoint>& corners, double thickness = 0,
                        double elevation = 0);
    // An INSERT (or a MINSERT) of the block whose BLOCK_HEADER is given; rotation in radians.
    uint64_t AddInsert(const DwgTestEntity& e, uint64_t block, DwgPoint at, DwgPoint scale = {1, 1, 1},
                       double rotation = 0, bool minsert = false);
    // A block definition: its BLOCK_HEADER, the BLOCK entity, what entities adds (given the
    // owner to put in its entities) and the ENDBLK; answers the BLOCK_HEADER's handle.
    uint64_t AddBlock(const std::string& name, DwgPoint base, const std::function<void(uint64_t owner)>& entities);
    // A POLYLINE (type 15, 16, 29 or 30) whose header fields the callback writes, with its
    // vertices and SEQEND.
    uint64_t AddPolyline(int type, const DwgTestEntity& e, const std::function<void(DwgBitWriter&)>& header,
                         const std::vector<DwgTestVertex>& vertices);
    // A 2D polyline of points (flags as the POLYLINE has them: 1 closed, 4 spline-fit).
    uint64_t AddPolyline2d(const DwgTestEntity& e, const std::vector<DwgPoint>& points, int flags = 0,
                           int curveType = 0, double thickness = 0, double elevation = 0,
                           const std::vector<int>& vertexFlags = {});
    // An M x N polygon or smooth mesh (flags: 1 closed in M, 32 closed in N; curve type 5 or 6
    // makes it smooth).
    uint64_t AddPolymesh(const DwgTestEntity& e, int m, int n, int flags, int curveType,
                         const std::vector<DwgPoint>& points);
    // A polyface of point vertices and face records with the counts its header gives.
    uint64_t AddPolyface(const DwgTestEntity& e, int vertexCount, int faceCount,
                         const std::vector<DwgTestVertex>& vertices);
    // A SPLINE of control points (weights in w when weighted) and knots.
    uint64_t AddSpline(const DwgTestEntity& e, int degree, const std::vector<double>& knots,
                       const std::vector<DwgPoint>& points, const std::vector<double>& weights = {});
    // A SPLINE through fit points with end tangents.
    uint64_t AddFitSpline(const DwgTestEntity& e, const std::vector<DwgPoint>& points, DwgPoint start, DwgPoint end);
    // A DIMENSION of type 20 to 26 with its definition points 10 to 16 (the 11-point is the
    // text midpoint, the 12-point is not written).
    uint64_t AddDimension(int type, const DwgTestEntity& e, const DwgPoint (&p)[7], const std::string& text,
                          double rotation = 0);
    // Bulges only when given (one per point); flags as the LWPOLYLINE has them (512 closed).
    uint64_t AddLwPolyline(const DwgTestEntity& e, const std::vector<DwgPoint>& points,
                           const std::vector<double>& bulges = {}, int flags = 0, double elevation = 0);

    // The whole file.
    std::string File() const;

    int release;  // 13, 14 or 2000 from the version digits
    std::string version;
    // The class number LWPOLYLINE gets in releases 13 and 14.
    int lwpolylineClass = 500;

private:
    struct Object {
        uint64_t handle;
        std::string bytes;  // MS size, data and check bytes
        bool mapped = true;
    };
    uint64_t NextHandle() { return nextHandle++; }
    // Appends an object from its bits from the type on (before the object at index when given).
    uint64_t Add(uint64_t handle, const DwgBitWriter& body, size_t index = size_t(-1));
    // A BLOCK_HEADER with its first and last entity (0 for none), before the object at index.
    uint64_t WriteBlockHeader(uint64_t handle, const std::string& name, DwgPoint base, uint64_t first, uint64_t last,
                              size_t index);
    // The start of a non-entity object: 2000 size, handle, no extended data, 13-14 size,
    // reactors; the answer is where the size in bits is to be patched (or ~0).
    uint64_t ObjectHead(DwgBitWriter& w, uint64_t handle) const;
    std::string HeaderVariables() const;
    std::string Classes() const;
    std::string ObjectMap(uint32_t dataStart, std::vector<uint32_t>& offsets) const;

    std::vector<Object> objects;
    uint64_t nextHandle = 1;
};

// Adds every entity kind the reader builds, on two layers, with a block placed twice; rounds
// repeats the entities (for drawings of any size).
void DwgAddSampleEntities(DwgTestWriter& w, int rounds = 1);
