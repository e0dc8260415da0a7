// The geometry kit kgl_gs: status values, the kit context, arrays, vectors, extents and the root
// of the kit's object classes.
//
// Every operation answers an IwStatus; IW_SUCCESS (1000) is the only success. Objects the kit
// makes belong to whoever asked for them and are deleted through their virtual destructor.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using IwStatus = long;
using ULONG = unsigned long;

constexpr IwStatus IW_SUCCESS = 1000;
constexpr IwStatus IW_ERR_BAD_DATA = 1001;       // inputs the kit cannot build from
constexpr IwStatus IW_ERR_OUT_OF_RANGE = 1005;   // a parameter or index outside its range
constexpr IwStatus IW_ERR_BAD_EXTENT = 1007;     // an extent whose minimum lies above its maximum
constexpr IwStatus IW_ERR_NOT_SUPPORTED = 1010;  // an object kind the operation does not take
constexpr IwStatus IW_ERR_KERNEL = 1020;         // the modelling engine failed underneath

class IwObject;

// The kit context: one global context serves the whole process (iwContext()) and keeps nothing;
// a local context, made with its four working sizes, deletes on its destruction every object
// made in it that its owner has not deleted yet.
class IwContext {
public:
    IwContext() = default;
    // The sizes tune the engine's working storage; the layer needs none of them.
    IwContext(ULONG objects, ULONG curves, ULONG surfaces, ULONG breps);
    ~IwContext();
    IwContext(const IwContext&) = delete;
    IwContext& operator=(const IwContext&) = delete;
    // Tolerance below which two parameter or space values count as equal.
    double GetEpsilon() const { return 1e-10; }
    bool IsLocal() const { return local; }

    // Kit sources only: an object made in this context, and one deleted by its owner.
    void Register(IwObject* object);
    void Unregister(IwObject* object);

private:
    bool local = false;
    std::vector<IwObject*> made;
};
IwContext& iwContext();

// The kit's error report: remembered as the last error (code, and the text when given).
void iwos_ErrorMessage(IwStatus code, const char* text, long line, const char* file);
IwStatus iwos_LastError();
// Frees memory the kit handed over as a plain block (null is ignored).
void iwos_Free(void* memory);

template <class T>
class IwTA {
public:
    IwTA() = default;
    explicit IwTA(ULONG reserve) { items.reserve(reserve); }
    void Add(const T& v) { items.push_back(v); }
    ULONG GetSize() const { return ULONG(items.size()); }
    void RemoveAll() { items.clear(); }
    void ReSize(ULONG n) { items.resize(n); }
    T& operator[](ULONG i) { return items[i]; }
    const T& operator[](ULONG i) const { return items[i]; }
    T* GetData() { return items.data(); }
    const T* GetData() const { return items.data(); }

private:
    std::vector<T> items;
};

struct IwVector3d {
    double x = 0, y = 0, z = 0;
    IwVector3d() = default;
    IwVector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    double Length() const;
    bool IsFinite() const;
    // Scales the vector to length 1; a vector shorter than 1e-12 stays as it is
    // (IW_ERR_BAD_DATA).
    IwStatus Unitize();
    // The angle in radians, in [0, 2π), that turns `from` onto `to` counter-clockwise about
    // this vector, both seen in the plane across it. A zero axis or a vector along it answers
    // IW_ERR_BAD_DATA.
    IwStatus CCWAngleBetween(const IwVector3d& from, const IwVector3d& to, double& angle) const;
};
using IwPoint3d = IwVector3d;

struct IwVector2d {
    double x = 0, y = 0;
    IwVector2d() = default;
    IwVector2d(double ax, double ay) : x(ax), y(ay) {}
};
using IwPoint2d = IwVector2d;

struct IwExtent1d {
    double min = 0, max = 0;
    IwExtent1d() = default;
    IwExtent1d(double a, double b) : min(a), max(b) {}
    double GetMin() const { return min; }
    double GetMax() const { return max; }
    double GetLength() const { return max - min; }
    double Evaluate(double f) const { return min + f * (max - min); }
    // True when v lies within tol of either end.
    bool IsValueOnBoundary(double v, double tol) const { return std::fabs(v - min) <= tol || std::fabs(v - max) <= tol; }
};

// Minimum and maximum corners of a parameter box; an empty extent has its minimum above its
// maximum in both coordinates.
struct IwExtent2d {
    IwVector2d min{1e20, 1e20}, max{-1e20, -1e20};
    IwExtent2d() = default;
    IwExtent2d(double u0, double v0, double u1, double v1) : min(u0, v0), max(u1, v1) {}
    bool IsEmpty() const { return min.x > max.x || min.y > max.y; }
    IwExtent1d GetUInterval() const { return {min.x, max.x}; }
    IwExtent1d GetVInterval() const { return {min.y, max.y}; }
};

// Minimum and maximum corners of a box in space; an empty extent has its minimum above its
// maximum.
struct IwExtent3d {
    IwPoint3d min{1e20, 1e20, 1e20}, max{-1e20, -1e20, -1e20};
    IwExtent3d() = default;
    IwExtent3d(const IwPoint3d& a, const IwPoint3d& b) : min(a), max(b) {}
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    // The box holding both (an empty one adds nothing).
    IwExtent3d Union(const IwExtent3d& other) const;
    // The edge lengths of the box (0 for an empty one); its length is the diagonal.
    IwVector3d GetSize() const { return IsEmpty() ? IwVector3d() : IwVector3d(max.x - min.x, max.y - min.y, max.z - min.z); }
    // The largest distance between a point of this box and a point of the other: the diagonal
    // of their union. Of a box with itself, its diagonal; 0 when either is empty.
    double MaximumDistance(const IwExtent3d& other) const;
};

// Object kinds for IwObject::IsKindOf.
enum IwTypeId : long {
    IwObject_TYPE = 10000,
    IwCurve_TYPE = 14000,
    IwBSplineCurve_TYPE = 14001,
    IwCompositeCurve_TYPE = 14002,
    IwSurface_TYPE = 15000,
    IwBSplineSurface_TYPE = 15002,
    IwFace_TYPE = 16000,
};

class IwObject {
public:
    virtual ~IwObject();
    // True for the object's own kind and every kind it derives from.
    virtual bool IsKindOf(long type) const { return type == IwObject_TYPE; }

protected:
    IwObject() = default;
    IwObject(const IwObject&) = delete;
    IwObject& operator=(const IwObject&) = delete;
    // Records the object in a local context, which deletes it if nobody else has by then.
    void MadeIn(IwContext& ctx);

private:
    friend class IwContext;
    IwContext* context = nullptr;
};
