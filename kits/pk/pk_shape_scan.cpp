// The scan of a shape's bytes before the engine reads them: a reader of the engine's text and
// binary shape forms that keeps nothing it reads. It builds each curve and surface as the
// engine's reader would, since that reader builds trimmed, offset and swept geometry on a basis
// it does not check, and it walks every record so that each count, word and reference is
// checked before the engine sizes or follows anything by it.
#include "kits/pk/pk_shape_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Hyperbola.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_Parabola.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <GeomAbs_Shape.hxx>
#include <TopAbs_Orientation.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopLoc_IndexedMapOfLocation.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

namespace pk {
namespace {

// Levels of trimmed or offset geometry on its basis: the engine's reader recurses per level.
constexpr int kMaxBasisDepth = 8;
// Elementary transforms one location may chain: the engine multiplies chains recursively.
constexpr int64_t kMaxLocationItems = 1024;
// The engine reads words into 255 bytes, lines into 256 and version lines into 101.
constexpr size_t kMaxWord = 254, kMaxLine = 255, kMaxVersionLine = 99;
// The engine's limit of curve and surface degrees.
constexpr int kEngineMaxDegree = 25;
// Levels of sub-shapes, and uses of sub-shapes (a shared one counts once per use, as a walk of
// every use meets it) per byte of the shape: the engine builds, walks and frees shapes
// recursively, and a shape this kernel writes needs far fewer of both.
constexpr int kMaxShapeDepth = 64;
// Example: for 1000 bytes, ScanShape allows 16 × 1000 + 4096 = 20096 uses, counted over the root
// and every shape in the TShapes section.
constexpr uint64_t kShapeUsesPerByte = 16, kShapeUses = 4096;

// These are the six characters the C locale counts as white space, so a word ends wherever `>>`
// would end it.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The parts both forms share: a position in the bytes, words and the version line.
class ShapeBytes {
public:
    // Only a reference to the bytes is kept, so the string must outlive this object and every
    // scanner reading through it.
    explicit ShapeBytes(const std::string& s) : s_(s) {}
    // at_ stays within the string: each reader below moves it only up to the end or fails without
    // moving it, and Seek receives only positions taken from At.
    size_t Left() const { return s_.size() - at_; }

    // A word as the engine's `>>` into a 255-byte buffer reads it.
    bool Word(std::string_view& w)
    {
        // Leading blanks are skipped even when no word follows, which leaves the position at the
        // end of the bytes.
        while (at_ < s_.size() && Blank(s_[at_]))
            ++at_;
        size_t end = at_;
        while (end < s_.size() && !Blank(s_[end]))
            ++end;
        // An empty word (only blanks left) fails, and so does one of 255 or more characters: it is
        // rejected rather than split the way a fixed buffer would split it.
        if (end == at_ || end - at_ > kMaxWord)
            return false;
        w = std::string_view(s_).substr(at_, end - at_);
        at_ = end;
        return true;
    }
    // A line as the engine's getline into n + 1 bytes reads it.
    bool Line(std::string_view& line, size_t n)
    {
        // At the end of the bytes there is no line at all. An empty last line still counts as one
        // when a newline precedes it.
        if (at_ == s_.size())
            return false;
        size_t end = s_.find('\n', at_);
        const size_t stop = end == std::string::npos ? s_.size() : end;
        // Example: with n = 99, a 100-character line fails, so Version gives up rather than
        // skipping it.
        if (stop - at_ > n)
            return false;
        line = std::string_view(s_).substr(at_, stop - at_);
        // The newline is consumed but not returned. A last line without a newline leaves the
        // position at the end.
        at_ = end == std::string::npos ? s_.size() : end + 1;
        return true;
    }
    // Lines up to the version line the engine looks for, which must be this one.
    bool Version(const char* version)
    {
        std::string_view line;
        // Lines before the version line are skipped, but only while each fits in kMaxVersionLine
        // characters. Trailing carriage returns are dropped so that CRLF line ends still match.
        while (Line(line, kMaxVersionLine)) {
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line == version)
                return true;
        }
        return false;
    }
    // A decimal integer as `>>` reads it, the whole word.
    bool Decimal(int& v)
    {
        std::string_view w;
        if (!Word(w))
            return false;
        // from_chars takes no leading '+' and fails on overflow. Requiring the end pointer at the
        // word's end rejects words such as "12x".
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        return ec == std::errc() && end == w.data() + w.size();
    }

protected:
    // The caller's bytes; both sources read straight from this string without copying it.
    const std::string& s_;
    size_t at_ = 0;
};

// The text form: every value is a word.
class TextSource : public ShapeBytes {
public:
    // Besides selecting branches in Scanner, kText is also passed as the last argument when an
    // offset surface is built.
    static constexpr bool kText = true;
    static constexpr const char* kVersion = "CASCADE Topology V3, (c) Open Cascade";
    using ShapeBytes::ShapeBytes;

    bool Int(int& v) { return Decimal(v); }
    // from_chars accepts "inf" and "nan", so the isfinite test is what keeps them out. An
    // out-of-range word such as "1e999" fails through ec.
    bool Real(double& v)
    {
        std::string_view w;
        if (!Word(w))
            return false;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        return ec == std::errc() && end == w.data() + w.size() && std::isfinite(v);
    }
    // Only the words "0" and "1" are accepted, unlike the binary form, where any nonzero byte
    // reads as true.
    bool Bool(bool& v)
    {
        int i = 0;
        if (!Int(i) || (i != 0 && i != 1))
            return false;
        v = i == 1;
        return true;
    }
    // In text, codes, degrees and normals are ordinary words. The separate names let Scanner call
    // one member that each form reads at its own width.
    bool Code(int& v) { return Int(v); }      // kinds of records
    bool Degree(int& v) { return Int(v); }
    bool Normal(double& v) { return Real(v); }
    // The word must match the section name exactly, and a negative count fails.
    bool Section(const char* name, int& n)
    {
        std::string_view w;
        return Word(w) && w == name && Int(n) && n >= 0;
    }
    // n items of the given number of values fit in what is left (a value takes two bytes).
    bool Fits(int64_t n, int64_t values, int64_t) const { return n >= 0 && n <= int64_t(Left() / 2) / values; }
};

// The binary form: little-endian numbers, with section words and counts as text.
class BinarySource : public ShapeBytes {
public:
    static constexpr bool kText = false;
    static constexpr const char* kVersion = "Open CASCADE Topology V4, (c) Open Cascade";
    using ShapeBytes::ShapeBytes;

    // Four bytes are copied into an int32_t, so any value in its range is accepted here. Callers
    // check the range.
    bool Int(int& v)
    {
        int32_t x;
        return Raw(&x, sizeof x) && (v = x, true);
    }
    // Eight bytes are read as a double, and NaN or infinite values fail as in text.
    bool Real(double& v) { return Raw(&v, sizeof v) && std::isfinite(v); }
    // One byte is read; any nonzero value is true.
    bool Bool(bool& v)
    {
        int b = 0;
        return Code(b) && (v = b != 0, true);
    }
    // One unsigned byte, so a code is always within 0 to 255 and never negative.
    bool Code(int& v)
    {
        unsigned char c;
        return Raw(&c, 1) && (v = c, true);
    }
    // Two bytes give a value from 0 to 65535. Callers bound it by kEngineMaxDegree before any
    // array is sized from it.
    bool Degree(int& v)
    {
        uint16_t x;
        return Raw(&x, sizeof x) && (v = x, true);
    }
    // Normals are four-byte floats, widened to double after the finiteness check.
    bool Normal(double& v)
    {
        float x;
        return Raw(&x, sizeof x) && std::isfinite(x) && (v = x, true);
    }
    // The section word, its count as text and the line end after it.
    bool Section(const char* name, int& n)
    {
        std::string_view w;
        return Word(w) && w == name && Decimal(n) && n >= 0 && Skip(1);
    }
    // The value count is ignored here. Example: with 100 bytes left and 24 bytes per item, n may
    // be at most 4.
    bool Fits(int64_t n, int64_t, int64_t bytes) const { return n >= 0 && n <= int64_t(Left()) / bytes; }
    // A character as `>>` reads one: white space before it is skipped.
    bool Char(int& v)
    {
        while (at_ < s_.size() && Blank(s_[at_]))
            ++at_;
        return Code(v);
    }
    // At and Seek exist only so that PointKind can try one reading of a vertex record and fall
    // back to another.
    size_t At() const { return at_; }
    void Seek(size_t at) { at_ = at; }
    // Fails without moving when fewer than n bytes remain.
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        at_ += n;
        return true;
    }

private:
    // The bytes are copied in the host's order. A short read fails and leaves the position
    // unchanged.
    bool Raw(void* to, size_t n)
    {
        if (Left() < n)
            return false;
        std::memcpy(to, s_.data() + at_, n);
        at_ += n;
        return true;
    }
};

// What the geometry sections hold, for the references of the shapes.
struct ShapeTables {
    // Entry counts of each section. References from later records are 1-based indices checked
    // against these.
    int curves2d = 0, curves = 0, polygons3d = 0, surfaces = 0;
    std::vector<int> polygonNodes;       // the largest node index of each polygon on a triangulation
    std::vector<int> triangulationNodes;  // the node count of each triangulation
    // Distinct non-identity locations. References range from 0, meaning none, to this count.
    int locations = 0;
    // Each shape read so far: its levels of sub-shapes and its uses.
    struct Shape {
        // depth counts levels below the shape, and uses counts the shape itself plus every use
        // reached through its sub-shapes.
        int depth;
        uint64_t uses;
    };
    // Kept in reading order, so a reference can name only a shape that has already been read.
    std::vector<Shape> shapes;
};

// Source is TextSource or BinarySource. Both offer the same member names, and the kText branches
// pick the form-specific record layouts.
template <class Source>
class Scanner {
public:
    Scanner(Source& in, uint64_t maxUses) : in_(in), maxUses_(maxUses) {}

    bool Run()
    {
        try {
            // The sections must come in this fixed order, and the first failure ends the chain
            // without reading further. Bytes after the root reference are not looked at.
            return in_.Version(Source::kVersion) && Locations() && Section("Curve2ds", &Scanner::Curve2dEntry) &&
                   Section("Curves", &Scanner::CurveEntry) && Section("Polygon3D", &Scanner::Polygon3D) &&
                   Section("PolygonOnTriangulations", &Scanner::PolygonOnTriangulation) &&
                   Section("Surfaces", &Scanner::SurfaceEntry) &&
                   Section("Triangulations", &Scanner::Triangulation) && Shapes() && Root();
        } catch (const Standard_Failure&) {
            // Geometry constructors throw Standard_Failure on values they reject, such as a
            // zero-length direction or a negative radius.
            return false;  // the engine would build nothing here either
        }
    }

private:
    // Fits(n, 1, 1) only bounds n coarsely by the bytes left. Each entry reader then checks its
    // own counts.
    template <class Each>
    bool Section(const char* name, Each each)
    {
        int n = 0;
        if (!in_.Section(name, n) || !in_.Fits(n, 1, 1))
            return false;
        for (int i = 0; i < n; ++i)
            if (!(this->*each)())
                return false;
        return true;
    }

    // Stops at the first value that fails, with the rest of v left unset.
    bool Reals(double* v, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!in_.Real(v[i]))
                return false;
        return true;
    }
    bool Point(gp_Pnt& p)
    {
        double v[3];
        return Reals(v, 3) && (p.SetCoord(v[0], v[1], v[2]), true);
    }
    bool Point(gp_Pnt2d& p)
    {
        double v[2];
        return Reals(v, 2) && (p.SetCoord(v[0], v[1]), true);
    }
    bool Dir(gp_Dir& d)
    {
        double v[3];
        // gp_Dir normalises the three values and throws on a zero vector; Run catches the failure.
        return Reals(v, 3) && (d = gp_Dir(v[0], v[1], v[2]), true);
    }
    bool Dir(gp_Dir2d& d)
    {
        double v[2];
        return Reals(v, 2) && (d = gp_Dir2d(v[0], v[1]), true);
    }
    // Both bounds are inclusive. An empty table (last 0) with first 1 therefore accepts no index.
    bool Index(int& v, int first, int last) { return in_.Int(v) && v >= first && v <= last; }
    bool Location(int& l) { return Index(l, 0, tables_.locations); }

    // ---- Locations ---------------------------------------------------------------------

    bool Locations()
    {
        // The smallest location is a kind followed by a terminating 0: two words in text, or one
        // byte plus a four-byte int (five bytes) in binary.
        int n = 0;
        if (!in_.Section("Locations", n) || !in_.Fits(n, 2, 5))
            return false;
        // The map assigns indices in the order locations are added. Kind-2 records refer back into
        // it, so they can name only earlier locations.
        TopLoc_IndexedMapOfLocation map;
        // items stays parallel to the map: items[k] belongs to map index k + 1.
        std::vector<int64_t> items;  // elementary transforms of each location in the map
        for (int i = 0; i < n; ++i) {
            int kind = 0;
            if (!in_.Code(kind))
                return false;
            TopLoc_Location location;
            int64_t chained = 0;
            if (kind == 1) {
                // A kind-1 record holds the twelve values of a 3×4 matrix. SetValues may throw for
                // a matrix gp_Trsf rejects, and Run catches that.
                double v[12];
                if (!Reals(v, 12))
                    return false;
                gp_Trsf trsf;
                trsf.SetValues(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
                location = TopLoc_Location(trsf);
                chained = 1;
            } else if (kind == 2) {
                int l = 0, power = 0;
                for (;;) {
                    // The range 0 to map.Extent() admits only locations already in the map, with 0
                    // ending the chain.
                    if (!Index(l, 0, map.Extent()))
                        return false;
                    if (l == 0)
                        break;
                    if (!in_.Int(power) || power < -kMaxLocationItems || power > kMaxLocationItems)
                        return false;
                    // Example: naming a location of 3 transforms with power −4 adds 3 × 4 = 12.
                    // Power 0 still counts as 1. Both factors are at most 1024, so the int64
                    // product cannot overflow.
                    chained += items[size_t(l) - 1] * std::max(1, std::abs(power));
                    if (chained > kMaxLocationItems)
                        return false;
                    // Each factor multiplies the location from the left, so the first pair read
                    // ends up rightmost.
                    location = map.FindKey(l).Powered(power) * location;
                }
            } else {
                return false;
            }
            // Add returns the existing index for a location already present, so items grows only
            // when the map grows. An identity result is not added and takes no index.
            if (!location.IsIdentity() && map.Add(location) > int(items.size()))
                items.push_back(chained);
        }
        // This is the map's size, which may be less than n when identities or duplicates were
        // read.
        tables_.locations = map.Extent();
        return true;
    }

    // ---- Curves and surfaces -------------------------------------------------------------

    // Counts of poles and knots that the rest of the bytes can hold, checked before the engine
    // sizes its arrays by them.
    bool Poles(int64_t n, int dimension, bool rational)
    {
        // Example: a rational 3D pole takes 4 values, or 32 bytes in binary, so 100 bytes left
        // allow at most 3 poles. Fewer than 2 poles always fails.
        const int values = dimension + (rational ? 1 : 0);
        return n >= 2 && in_.Fits(n, values, 8 * values);
    }
    // Each knot is a real with an int multiplicity: two words in text, or 8 + 4 bytes in binary.
    bool Knots(int n) { return n >= 2 && in_.Fits(n, 2, 12); }
    // The headers of a Bezier and of a B-spline curve record, the same for 2D and 3D curves
    // but for the pole's dimension; the poles' count is checked against the bytes left.
    bool BezierCurveHeader(int dimension, bool& rational, int& degree)
    {
        // A Bezier curve of degree d has d + 1 poles, so degree 1 to 25 gives 2 to 26 poles.
        return in_.Bool(rational) && in_.Degree(degree) && degree >= 1 &&
               degree <= kEngineMaxDegree && Poles(degree + 1, dimension, rational);
    }
    // The knot count is read here but checked only in Knots after the poles, because the knots
    // follow the poles and Fits measures what is left at that point.
    bool BSplineCurveHeader(int dimension, bool& rational, bool& periodic, int& degree, int& nPoles,
                            int& nKnots)
    {
        return in_.Bool(rational) && in_.Bool(periodic) && in_.Degree(degree) && degree >= 1 &&
               degree <= kEngineMaxDegree && in_.Int(nPoles) && in_.Int(nKnots) &&
               Poles(nPoles, dimension, rational);
    }
    // A curve's poles in order, each followed by its weight when the curve is rational; a
    // template only so that 2D and 3D poles read alike.
    template <class PoleArray>
    bool CurvePoles(PoleArray& poles, TColStd_Array1OfReal& weights, bool rational)
    {
        // Weights are read only for rational curves. Otherwise the weights array stays unread and
        // unused.
        for (int i = poles.Lower(); i <= poles.Upper(); ++i)
            if (!Point(poles(i)) || (rational && !in_.Real(weights(i))))
                return false;
        return true;
    }
    bool KnotsAndMults(TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults)
    {
        // Each knot is followed directly by its multiplicity, as the stream lays them out in
        // pairs.
        for (int i = knots.Lower(); i <= knots.Upper(); ++i)
            if (!in_.Real(knots(i)) || !in_.Int(mults(i)))
                return false;
        return true;
    }

    bool Curve2dEntry()
    {
        ++tables_.curves2d;
        // The curve is built only to be checked and is dropped at once; only the count is kept for
        // references.
        return !Curve2d(0).IsNull();
    }
    // Returns a null handle on any failure. depth counts the trimmed or offset wrappers above this
    // curve.
    Handle(Geom2d_Curve) Curve2d(int depth)
    {
        int kind = 0;
        if (!in_.Code(kind))
            return {};
        gp_Pnt2d p;
        gp_Dir2d x, y;
        double r[2];
        switch (kind) {
        case 1:
            if (!Point(p) || !Dir(x))
                return {};
            return new Geom2d_Line(p, x);
        case 2:
        case 3:
        case 4:
        case 5: {
            // Ellipses (3) and hyperbolas (5) carry two radii; circles (2) and parabolas (4) carry
            // one.
            const int radii = kind == 3 || kind == 5 ? 2 : 1;
            if (!Point(p) || !Dir(x) || !Dir(y) || !Reals(r, radii))
                return {};
            const gp_Ax22d axes(p, x, y);
            if (kind == 2)
                return new Geom2d_Circle(axes, r[0]);
            if (kind == 3)
                return new Geom2d_Ellipse(axes, r[0], r[1]);
            if (kind == 4)
                return new Geom2d_Parabola(axes, r[0]);
            return new Geom2d_Hyperbola(axes, r[0], r[1]);
        }
        case 6: {
            bool rational = false;
            int degree = 0;
            if (!BezierCurveHeader(2, rational, degree))
                return {};
            // The array sizes come from a degree already bounded and checked against the bytes
            // left.
            TColgp_Array1OfPnt2d poles(1, degree + 1);
            TColStd_Array1OfReal weights(1, degree + 1);
            if (!CurvePoles(poles, weights, rational))
                return {};
            return rational ? new Geom2d_BezierCurve(poles, weights) : new Geom2d_BezierCurve(poles);
        }
        case 7: {
            bool rational = false, periodic = false;
            int degree = 0, nPoles = 0, nKnots = 0;
            if (!BSplineCurveHeader(2, rational, periodic, degree, nPoles, nKnots))
                return {};
            TColgp_Array1OfPnt2d poles(1, nPoles);
            TColStd_Array1OfReal weights(1, nPoles);
            if (!CurvePoles(poles, weights, rational))
                return {};
            // Fits now measures the bytes after the poles, so the knot count is bounded by what
            // can still follow.
            if (!Knots(nKnots))
                return {};
            TColStd_Array1OfReal knots(1, nKnots);
            TColStd_Array1OfInteger mults(1, nKnots);
            if (!KnotsAndMults(knots, mults))
                return {};
            // The B-spline constructors throw when poles, knots, multiplicities and degree
            // disagree; Run catches that.
            return rational ? new Geom2d_BSplineCurve(poles, weights, knots, mults, degree, periodic)
                            : new Geom2d_BSplineCurve(poles, knots, mults, degree, periodic);
        }
        case 8:
        case 9: {
            const int values = kind == 8 ? 2 : 1;
            // The values are read before the depth test. Example: wrappers may sit at depths 0 to
            // 7, and a ninth one, at depth 8, fails.
            if (!Reals(r, values) || depth >= kMaxBasisDepth)
                return {};
            Handle(Geom2d_Curve) basis = Curve2d(depth + 1);
            if (basis.IsNull())
                return {};
            if (kind == 8)
                return new Geom2d_TrimmedCurve(basis, r[0], r[1]);
            return new Geom2d_OffsetCurve(basis, r[0]);
        }
        default:
            return {};
        }
    }

    bool CurveEntry()
    {
        ++tables_.curves;
        return !Curve(0).IsNull();
    }
    // Same layout as the 2D reader, plus a normal for conics and a direction for offset curves.
    Handle(Geom_Curve) Curve(int depth)
    {
        int kind = 0;
        if (!in_.Code(kind))
            return {};
        gp_Pnt p;
        gp_Dir n, x, y;
        double r[2];
        switch (kind) {
        case 1:
            if (!Point(p) || !Dir(x))
                return {};
            return new Geom_Line(p, x);
        case 2:
        case 3:
        case 4:
        case 5: {
            const int radii = kind == 3 || kind == 5 ? 2 : 1;
            // y is read to keep the stream position, but gp_Ax2 is built from n and x alone and
            // throws when they are parallel.
            if (!Point(p) || !Dir(n) || !Dir(x) || !Dir(y) || !Reals(r, radii))
                return {};
            const gp_Ax2 axes(p, n, x);
            if (kind == 2)
                return new Geom_Circle(axes, r[0]);
            if (kind == 3)
                return new Geom_Ellipse(axes, r[0], r[1]);
            if (kind == 4)
                return new Geom_Parabola(axes, r[0]);
            return new Geom_Hyperbola(axes, r[0], r[1]);
        }
        case 6: {
            bool rational = false;
            int degree = 0;
            if (!BezierCurveHeader(3, rational, degree))
                return {};
            TColgp_Array1OfPnt poles(1, degree + 1);
            TColStd_Array1OfReal weights(1, degree + 1);
            if (!CurvePoles(poles, weights, rational))
                return {};
            return rational ? new Geom_BezierCurve(poles, weights) : new Geom_BezierCurve(poles);
        }
        case 7: {
            bool rational = false, periodic = false;
            int degree = 0, nPoles = 0, nKnots = 0;
            if (!BSplineCurveHeader(3, rational, periodic, degree, nPoles, nKnots))
                return {};
            TColgp_Array1OfPnt poles(1, nPoles);
            TColStd_Array1OfReal weights(1, nPoles);
            if (!CurvePoles(poles, weights, rational))
                return {};
            if (!Knots(nKnots))
                return {};
            TColStd_Array1OfReal knots(1, nKnots);
            TColStd_Array1OfInteger mults(1, nKnots);
            if (!KnotsAndMults(knots, mults))
                return {};
            return rational ? new Geom_BSplineCurve(poles, weights, knots, mults, degree, periodic)
                            : new Geom_BSplineCurve(poles, knots, mults, degree, periodic);
        }
        case 8:
        case 9: {
            const int values = kind == 8 ? 2 : 1;
            // An offset curve's distance comes before its direction. Both are read before the
            // depth test.
            if (!Reals(r, values) || (kind == 9 && !Dir(n)) || depth >= kMaxBasisDepth)
                return {};
            Handle(Geom_Curve) basis = Curve(depth + 1);
            if (basis.IsNull())
                return {};
            if (kind == 8)
                return new Geom_TrimmedCurve(basis, r[0], r[1]);
            return new Geom_OffsetCurve(basis, r[0], n);
        }
        default:
            return {};
        }
    }

    bool SurfaceEntry()
    {
        ++tables_.surfaces;
        return !Surface(0).IsNull();
    }
    bool Axes(gp_Ax3& axes)
    {
        gp_Pnt p;
        gp_Dir n, x, y;
        if (!Point(p) || !Dir(n) || !Dir(x) || !Dir(y))
            return false;
        // Example: for n = (0,0,1) and x = (1,0,0), n × x = (0,1,0), so y = (0,−1,0) gives a dot
        // product of −1 and the axes are made left-handed.
        axes = gp_Ax3(p, n, x);
        if (y.DotCross(n, x) < 0)
            axes.YReverse();
        return true;
    }
    Handle(Geom_Surface) Surface(int depth)
    {
        int kind = 0;
        if (!in_.Code(kind))
            return {};
        gp_Ax3 axes;
        gp_Pnt p;
        gp_Dir d;
        double r[4];
        switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            // A plane has no values, a cylinder and a sphere one radius, and a cone and a torus
            // two values.
            const int values = kind == 1 ? 0 : kind == 3 || kind == 5 ? 2 : 1;
            if (!Axes(axes) || !Reals(r, values))
                return {};
            switch (kind) {
            case 1: return new Geom_Plane(axes);
            case 2: return new Geom_CylindricalSurface(axes, r[0]);
            // The stream holds the radius before the semi-angle, while the constructor takes the
            // angle first.
            case 3: return new Geom_ConicalSurface(axes, r[1], r[0]);
            case 4: return new Geom_SphericalSurface(axes, r[0]);
            default: return new Geom_ToroidalSurface(axes, r[0], r[1]);
            }
        }
        case 6:
        case 7: {
            // Only revolution (7) stores an axis point. The basis is a 3D curve read one level
            // deeper, sharing the depth count with surfaces.
            if ((kind == 7 && !Point(p)) || !Dir(d) || depth >= kMaxBasisDepth)
                return {};
            Handle(Geom_Curve) basis = Curve(depth + 1);
            if (basis.IsNull())
                return {};
            if (kind == 6)
                return new Geom_SurfaceOfLinearExtrusion(basis, d);
            return new Geom_SurfaceOfRevolution(basis, gp_Ax1(p, d));
        }
        case 8:
            return BezierSurface();
        case 9:
            return BSplineSurface();
        case 10:
        case 11: {
            // A trimmed surface reads four parameter bounds; an offset surface reads one distance.
            const int values = kind == 10 ? 4 : 1;
            if (!Reals(r, values) || depth >= kMaxBasisDepth)
                return {};
            Handle(Geom_Surface) basis = Surface(depth + 1);
            if (basis.IsNull())
                return {};
            if (kind == 10)
                return new Geom_RectangularTrimmedSurface(basis, r[0], r[1], r[2], r[3]);
            return new Geom_OffsetSurface(basis, r[0], Source::kText);
        }
        default:
            return {};
        }
    }
    // Poles are read row by row, with u in rows and v in columns, each followed by its weight when
    // rational.
    bool Net(TColgp_Array2OfPnt& poles, TColStd_Array2OfReal& weights, bool rational)
    {
        for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
            for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j)
                if (!Point(poles(i, j)) || (rational && !in_.Real(weights(i, j))))
                    return false;
        return true;
    }
    Handle(Geom_Surface) BezierSurface()
    {
        bool uRational = false, vRational = false;
        int uDegree = 0, vDegree = 0;
        if (!in_.Bool(uRational) || !in_.Bool(vRational) || !in_.Degree(uDegree) || !in_.Degree(vDegree) ||
            uDegree < 1 || uDegree > kEngineMaxDegree || vDegree < 1 || vDegree > kEngineMaxDegree)
            return {};
        // A weight is read per pole if either direction is rational.
        const bool rational = uRational || vRational;
        // The product is at most 26 × 26 = 676, and is checked against the bytes left like a
        // curve's poles.
        if (!Poles(int64_t(uDegree + 1) * (vDegree + 1), 3, rational))
            return {};
        TColgp_Array2OfPnt poles(1, uDegree + 1, 1, vDegree + 1);
        TColStd_Array2OfReal weights(1, uDegree + 1, 1, vDegree + 1);
        if (!Net(poles, weights, rational))
            return {};
        return rational ? new Geom_BezierSurface(poles, weights) : new Geom_BezierSurface(poles);
    }
    Handle(Geom_Surface) BSplineSurface()
    {
        bool uRational = false, vRational = false, uPeriodic = false, vPeriodic = false;
        int uDegree = 0, vDegree = 0, nu = 0, nv = 0, nuKnots = 0, nvKnots = 0;
        if (!in_.Bool(uRational) || !in_.Bool(vRational) || !in_.Bool(uPeriodic) || !in_.Bool(vPeriodic) ||
            !in_.Degree(uDegree) || !in_.Degree(vDegree) || uDegree < 1 || uDegree > kEngineMaxDegree || vDegree < 1 ||
            vDegree > kEngineMaxDegree || !in_.Int(nu) || !in_.Int(nv) || !in_.Int(nuKnots) || !in_.Int(nvKnots))
            return {};
        const bool rational = uRational || vRational;
        // The int64 product cannot overflow. Example: nu = nv = 100000 gives 10^10 poles, which
        // fails Fits for any stream held in memory.
        if (nu < 2 || nv < 2 || !Poles(int64_t(nu) * nv, 3, rational))
            return {};
        TColgp_Array2OfPnt poles(1, nu, 1, nv);
        TColStd_Array2OfReal weights(1, nu, 1, nv);
        // As with curves, each knot count is checked only once the values before it have been
        // read.
        if (!Net(poles, weights, rational) || !Knots(nuKnots))
            return {};
        TColStd_Array1OfReal uKnots(1, nuKnots);
        TColStd_Array1OfInteger uMults(1, nuKnots);
        if (!KnotsAndMults(uKnots, uMults) || !Knots(nvKnots))
            return {};
        TColStd_Array1OfReal vKnots(1, nvKnots);
        TColStd_Array1OfInteger vMults(1, nvKnots);
        if (!KnotsAndMults(vKnots, vMults))
            return {};
        if (rational)
            return new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults, uDegree, vDegree,
                                           uPeriodic, vPeriodic);
        return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, uDegree, vDegree, uPeriodic,
                                       vPeriodic);
    }

    // ---- Polygons and triangulations -----------------------------------------------------

    bool Polygon3D()
    {
        int n = 0;
        bool parameters = false;
        double deflection = 0;
        // Each node takes three coordinates, plus one parameter when parameters is set. The text
        // and binary sizes follow that count.
        if (!in_.Int(n) || !in_.Bool(parameters) || !in_.Real(deflection) || n < 2 ||
            !in_.Fits(n, parameters ? 4 : 3, parameters ? 32 : 24))
            return false;
        // The values are only consumed. deflection serves as scratch, so its first value is lost.
        for (int i = 0; i < n * (parameters ? 4 : 3); ++i)
            if (!in_.Real(deflection))
                return false;
        ++tables_.polygons3d;
        return true;
    }
    bool PolygonOnTriangulation()
    {
        int n = 0, largest = 0;
        // A node index takes at least one word or four bytes.
        if (!in_.Int(n) || n < 2 || !in_.Fits(n, 1, 4))
            return false;
        for (int i = 0; i < n; ++i) {
            int node = 0;
            if (!in_.Int(node) || node < 1)
                return false;
            // Which triangulation the polygon lies on is known only from the edge record, so only
            // the largest index is kept for OnTriangulation.
            largest = std::max(largest, node);
        }
        std::string_view mark;
        double deflection = 0;
        bool parameters = false;
        // The text form holds one extra word before the deflection. Its content is not checked.
        if ((Source::kText && !in_.Word(mark)) || !in_.Real(deflection) || !in_.Bool(parameters))
            return false;
        for (int i = 0; parameters && i < n; ++i)
            if (!in_.Real(deflection))
                return false;
        tables_.polygonNodes.push_back(largest);
        return true;
    }
    bool Triangulation()
    {
        int nodes = 0, triangles = 0;
        bool uv = false, normals = false;
        double v[3];
        // Example in binary with uv and normals: each node needs 24 + 16 + 12 = 52 bytes, and each
        // triangle three 4-byte indices.
        if (!in_.Int(nodes) || !in_.Int(triangles) || !in_.Bool(uv) || !in_.Bool(normals) || !in_.Real(v[0]) ||
            nodes < 1 || triangles < 0 || !in_.Fits(nodes, 3 + (uv ? 2 : 0) + (normals ? 3 : 0), 24 + (uv ? 16 : 0) + (normals ? 12 : 0)) ||
            !in_.Fits(triangles, 3, 12))
            return false;
        // Each node's three coordinates are directly followed by its two uv values.
        for (int i = 0; i < nodes; ++i)
            if (!Reals(v, 3) || (uv && !Reals(v, 2)))
                return false;
        for (int i = 0; i < 3 * triangles; ++i) {
            int node = 0;
            // Triangle corners must name nodes from 1 to the node count.
            if (!Index(node, 1, nodes))
                return false;
        }
        // Normals come after the triangles, three per node, as floats in binary.
        for (int i = 0; normals && i < 3 * nodes; ++i)
            if (!in_.Normal(v[0]))
                return false;
        tables_.triangulationNodes.push_back(nodes);
        return true;
    }

    // ---- Shapes ----------------------------------------------------------------------

    bool Shapes()
    {
        int n = 0;
        // The smallest shape is a type, a flags word and the end mark: three words in text, or 1 +
        // 7 + 1 = 9 bytes in binary.
        if (!in_.Section("TShapes", n) || !in_.Fits(n, 3, 9))
            return false;
        for (int i = 0; i < n; ++i) {
            TopAbs_ShapeEnum type;
            // A shape starts at depth 0 and counts one use, for itself.
            ShapeTables::Shape shape{0, 1};
            // The shape is appended only after its references are read, so it can never name
            // itself or a later shape.
            if (!Type(type) || !Record(type) || !Flags() || !Subs(n, shape))
                return false;
            tables_.shapes.push_back(shape);
        }
        return true;
    }
    bool Type(TopAbs_ShapeEnum& type)
    {
        if constexpr (Source::kText) {
            // The position of each name gives its TopAbs_ShapeEnum value, 0 to 7.
            static const char* const names[] = {"Co", "CS", "So", "Sh", "Fa", "Wi", "Ed", "Ve"};
            std::string_view w;
            if (!in_.Word(w))
                return false;
            for (int t = 0; t < 8; ++t)
                if (w == names[t])
                    return type = TopAbs_ShapeEnum(t), true;
            return false;
        } else {
            int t = 0;
            // Code cannot be negative, so only the upper bound needs a check.
            return in_.Code(t) && t <= int(TopAbs_VERTEX) && (type = TopAbs_ShapeEnum(t), true);
        }
    }
    bool Flags()
    {
        if constexpr (Source::kText) {
            std::string_view w;
            // In text the flags must be exactly seven characters of 0 or 1. In binary the seven
            // bytes are skipped unchecked.
            return in_.Word(w) && w.size() == 7 && w.find_first_not_of("01") == std::string_view::npos;
        } else {
            return in_.Skip(7);
        }
    }
    // The sub-shape references up to the end mark: each names a shape read before.
    bool Subs(int n, ShapeTables::Shape& shape)
    {
        // Depth and uses are checked after each reference, so an over-long list fails as soon as
        // it passes a limit.
        for (;;) {
            bool end = false;
            if (!Sub(n, end, shape))
                return false;
            if (end)
                return true;
        }
    }
    // A sub-shape reference; the shape that holds it grows by its levels and uses.
    bool Sub(int n, bool& end, ShapeTables::Shape& holder)
    {
        int index = 0, l = 0;
        if constexpr (Source::kText) {
            std::string_view w;
            if (!in_.Word(w))
                return false;
            // Word never returns an empty word, so w[0] exists. Any extra character after '*'
            // fails the end mark.
            if (w[0] == '*')
                return end = true, w.size() == 1;
            auto [stop, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), index);
            // The first character must be one of the four orientation marks. A mark with no digits
            // fails in from_chars.
            if (std::strchr("+-ie", w[0]) == nullptr || ec != std::errc() || stop != w.data() + w.size())
                return false;
        } else {
            int orientation = 0;
            if (!in_.Char(orientation))
                return false;
            if (orientation == '*')
                return end = true, true;
            // The orientation byte must be one of the four orientation values, 0 to
            // TopAbs_EXTERNAL.
            if (orientation > int(TopAbs_EXTERNAL) || !in_.Int(index))
                return false;
        }
        // Indices count back from the total. Example: with n = 10, index 10 names the first shape
        // read and index 8 the third. While the third is being read, only indices 9 and 10 pass.
        const int64_t at = int64_t(n) - index + 1;
        if (at < 1 || at > int64_t(tables_.shapes.size()) || !Location(l))
            return false;
        const ShapeTables::Shape& sub = tables_.shapes[size_t(at) - 1];
        // Example: a shape naming twice a sub with depth 2 and 5 uses gets depth 3 and 1 + 5 + 5 =
        // 11 uses.
        holder.depth = std::max(holder.depth, sub.depth + 1);
        holder.uses += sub.uses;
        // Each addition is checked, so uses never exceeds twice maxUses and cannot overflow.
        return holder.depth <= kMaxShapeDepth && holder.uses <= maxUses_;
    }
    bool Root()
    {
        bool end = false;
        ShapeTables::Shape root{0, 1};
        if constexpr (Source::kText) {
            if (tables_.shapes.empty())
                return false;
        }
        // The root reference counts from the last shape read (index 1 names it) and must not be
        // the end mark. It is held to the same depth and use limits.
        return Sub(int(tables_.shapes.size()), end, root) && !end;
    }

    bool Record(TopAbs_ShapeEnum type)
    {
        // Only vertices, edges and faces carry a geometry record; the other types go straight to
        // their flags.
        switch (type) {
        case TopAbs_VERTEX: return Vertex();
        case TopAbs_EDGE: return Edge();
        case TopAbs_FACE: return Face();
        default: return true;
        }
    }
    bool Vertex()
    {
        double v[4];
        // Four reals come first; after them the point records repeat until kind 0.
        if (!Reals(v, 4))
            return false;
        for (;;) {
            int kind = 0, c = 0, s = 0, l = 0;
            if (!PointKind(kind))
                return false;
            if (kind == 0)
                return true;
            // Kind 1 names a 3D curve, kind 2 a 2D curve on a surface, and kind 3 a second
            // parameter with a surface. Each is followed by a location, and v[0] is reused as
            // scratch.
            const bool ok = kind == 1   ? Index(c, 1, tables_.curves)
                            : kind == 2 ? Index(c, 1, tables_.curves2d) && Index(s, 1, tables_.surfaces)
                                        : in_.Real(v[0]) && Index(s, 1, tables_.surfaces);
            if (!ok || !Location(l))
                return false;
        }
    }
    // The kind of a vertex's next point record, with its first parameter read.
    bool PointKind(int& kind)
    {
        double p = 0;
        if constexpr (Source::kText) {
            // A parameter is read before the kind, even for the closing kind 0.
            return in_.Real(p) && in_.Int(kind) && kind >= 0 && kind <= 3;
        } else {
            // The engine first takes the bytes for a parameter followed by the kind, as older
            // versions wrote them, and reads them again as the kind first when that gives none.
            const size_t at = in_.At();
            if (in_.Skip(8) && in_.Code(kind) && kind >= 1 && kind <= 3)
                return true;
            in_.Seek(at);
            // In the fallback a kind of 0 ends the vertex with nothing after it, and any other
            // kind is followed by its parameter.
            return in_.Code(kind) && kind <= 3 && (kind == 0 || in_.Real(p));
        }
    }
    bool Regularity()
    {
        // In text any word is accepted as the regularity. In binary it is a GeomAbs_Shape code no
        // larger than GeomAbs_CN.
        if constexpr (Source::kText) {
            std::string_view w;
            return in_.Word(w);
        } else {
            int r = 0;
            return in_.Code(r) && r <= int(GeomAbs_CN);
        }
    }
    bool Edge()
    {
        double v[2];
        // A tolerance and three flags come first; after them the representations repeat until code
        // 0.
        if (!in_.Real(v[0]))
            return false;
        for (int i = 0; i < 3; ++i) {
            bool flag = false;
            if (!in_.Bool(flag))
                return false;
        }
        for (;;) {
            int kind = 0, c = 0, c2 = 0, s = 0, l = 0, t = 0;
            if (!in_.Code(kind))
                return false;
            bool ok = false;
            switch (kind) {
            case 0:
                return true;
            case 1:
                // A 3D curve is followed by its location and a two-value parameter range.
                ok = Index(c, 1, tables_.curves) && Location(l) && Reals(v, 2);
                break;
            case 2:
            case 3:
                // Kind 3 names two 2D curves with a regularity between them; kind 2 names one.
                // Both then name a surface, a location and a range.
                ok = Index(c, 1, tables_.curves2d) &&
                     (kind == 2 || (Index(c2, 1, tables_.curves2d) && Regularity())) &&
                     Index(s, 1, tables_.surfaces) && Location(l) && Reals(v, 2);
                break;
            case 4:
                // Kind 4 holds a regularity between two surfaces, each with its own location.
                ok = Regularity() && Index(s, 1, tables_.surfaces) && Location(l) && Index(s, 1, tables_.surfaces) &&
                     Location(l);
                break;
            case 5:
                ok = Index(c, 1, tables_.polygons3d) && Location(l);
                break;
            case 6:
            case 7:
                // Kind 7 names two polygons on the same triangulation, and both must fit it.
                ok = Index(c, 1, int(tables_.polygonNodes.size())) &&
                     (kind == 6 || Index(c2, 1, int(tables_.polygonNodes.size()))) &&
                     Index(t, 1, int(tables_.triangulationNodes.size())) && Location(l) &&
                     OnTriangulation(c, t) && (kind == 6 || OnTriangulation(c2, t));
                break;
            default:
                return false;
            }
            if (!ok)
                return false;
        }
    }
    // The polygon's nodes are nodes of the triangulation.
    bool OnTriangulation(int polygon, int triangulation) const
    {
        // Example: a polygon whose largest node is 12 fails on a triangulation of 10 nodes.
        return tables_.polygonNodes[size_t(polygon) - 1] <= tables_.triangulationNodes[size_t(triangulation) - 1];
    }
    bool Face()
    {
        const int triangulations = int(tables_.triangulationNodes.size());
        double tolerance = 0;
        int s = 0, l = 0, t = 0;
        if constexpr (Source::kText) {
            int kind = 0;
            if (!in_.Int(kind))
                return false;
            // Kind 2 names only a triangulation, with no tolerance or surface.
            if (kind == 2)
                return Index(t, 1, triangulations);
            if ((kind != 0 && kind != 1) || !in_.Real(tolerance) || !Index(s, 1, tables_.surfaces) || !Location(l))
                return false;
            // The engine reads the rest of this line, then the next one, which may name a
            // triangulation.
            std::string_view line;
            // The first Line takes what remains of the current line after the location; the second
            // is the line the engine then examines.
            if (!in_.Line(line, kMaxLine) || !in_.Line(line, kMaxLine))
                return false;
            if (line.empty() || line[0] != '2')
                return true;
            // Example: the line "2 3" names triangulation 3. Text after the digits is allowed, and
            // the index must fall within the triangulations read.
            return line.size() > 2 && std::from_chars(line.data() + 2, line.data() + line.size(), t).ec == std::errc() &&
                   t >= 1 && t <= triangulations;
        } else {
            bool natural = false;
            int mark = 0;
            // In binary the surface index may be 0, where text requires at least 1. A mark of 2 is
            // followed by a triangulation index.
            if (!in_.Bool(natural) || !in_.Real(tolerance) || !Index(s, 0, tables_.surfaces) || !Location(l) ||
                !in_.Code(mark))
                return false;
            return mark != 2 || Index(t, 1, triangulations);
        }
    }

    // The source is held by reference and must outlive the scanner.
    Source& in_;
    const uint64_t maxUses_;
    // Filled section by section. Each later section checks its references against the counts kept
    // here.
    ShapeTables tables_;
};

}  // namespace

bool ScanShape(const std::string& bytes, StreamForm form)
{
    // Example: 10000 bytes allow 16 × 10000 + 4096 = 164096 uses. Nothing read is kept once Run
    // returns.
    const uint64_t maxUses = kShapeUsesPerByte * bytes.size() + kShapeUses;
    if (form == StreamForm::text) {
        TextSource in(bytes);
        return Scanner<TextSource>(in, maxUses).Run();
    }
    BinarySource in(bytes);
    return Scanner<BinarySource>(in, maxUses).Run();
}

}  // namespace pk
