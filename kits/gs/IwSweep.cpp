// The rail sweepers and the skinned surface on the engine: one rail by the engine's pipe shell;
// turned, two-rail and n-rail sweeps as sections laid at stations along the rails and skinned
// through the engine's section generator and surface approximation.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert.hxx>
#include <GeomFill_AppSurf.hxx>
#include <GeomFill_Line.hxx>
#include <GeomFill_Profiler.hxx>
#include <GeomFill_SectionGenerator.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_GTrsf.hxx>
#include <math_Jacobi.hxx>
#include <math_Matrix.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "kits/gs/IwEngineCurve.h"
#include "kits/gs/IwSweep.h"

namespace {

using SweepCurves = std::vector<Handle(Geom_BSplineCurve)>;

// The most sections a sweep lays, whatever the rail steps ask for, and the stations per step.
constexpr ULONG kMostSweepSections = 1000;
constexpr ULONG kStationsPerStep = 8;
// The highest degree across the sections of a sweep.
constexpr int kSweepHighestDegree = 8;

// Answers the engine's 3D B-spline behind a kit B-spline curve. It answers null for a null curve,
// for any other curve kind, or when the curve has no engine; every caller here turns that null
// into IW_ERR_BAD_DATA.
Handle(Geom_BSplineCurve) SweepEngineCurve(const IwCurve* curve) {
    if (!curve || !curve->IsKindOf(IwBSplineCurve_TYPE)) return nullptr;
    IwBSplineCurve::Engine* e = static_cast<const IwBSplineCurve*>(curve)->GetEngine();
    return e ? e->c3 : nullptr;
}

// A new kit surface in ctx holding its own record of the engine surface.
IwStatus NewSweptSurface(IwContext& ctx, const Handle(Geom_BSplineSurface)& s, IwBSplineSurface*& out) {
    // The record is built in a scratch library context opened here and closed at the end whatever
    // the status, so the record must be copied into the kit surface before that close.
    gwNLib::context scratch;
    N_inurbs(&scratch);
    gwNLib::surface record{};
    IwStatus status = SurfaceRecord(scratch, s, record);
    if (status == IW_SUCCESS) {
        auto made = std::make_unique<IwBSplineSurface>(ctx, &record);
        // The copy outlives the scratch record it was made on.
        status = made->SetRecord(record);
        // Only on success does the new surface leave the unique_ptr. On a failed SetRecord it is
        // deleted, and out keeps whatever it held.
        if (status == IW_SUCCESS) out = made.release();
    }
    N_enurbs(&scratch);
    return status;
}

// The surface through the sections in order, degMin to degMax across them, within tol.
IwStatus SkinEngineSections(const SweepCurves& sections, int degMin, int degMax, double tol,
                            Handle(Geom_BSplineSurface)& out) {
    const int n = int(sections.size());
    // A single section cannot be skinned, and neither can none.
    if (n < 2) return IW_ERR_BAD_DATA;
    // The degree across the sections is capped by the section count and by the highest degree. For
    // example, 3 sections with degMax 8 give min(2, 8) = 2, and a degMin of 3 is then pulled down
    // to 2.
    degMax = std::clamp(degMax, 1, std::min(n - 1, kSweepHighestDegree));
    degMin = std::clamp(degMin, 1, degMax);
    return Guarded([&] {
        GeomFill_SectionGenerator generator;
        for (const Handle(Geom_BSplineCurve)& c : sections) generator.AddCurve(c);
        // The section generator makes the curves compatible (common degree and knots) before the
        // approximation reads them.
        generator.Perform(Precision::PConfusion());
        // The line counts the sections in the order they were added, so the surface's section
        // direction follows the vector order.
        Handle(GeomFill_Line) line = new GeomFill_Line(n);
        GeomFill_AppSurf approx(degMin, degMax, tol, Precision::PApproximation(), 0);
        // Continuity across the sections follows the top degree: C2 from degree 3 up, C1 at degree
        // 2, C0 at degree 1.
        approx.SetContinuity(degMax >= 3 ? GeomAbs_C2 : degMax == 2 ? GeomAbs_C1 : GeomAbs_C0);
        approx.Perform(line, generator);
        if (!approx.IsDone()) return IW_ERR_KERNEL;
        out = new Geom_BSplineSurface(approx.SurfPoles(), approx.SurfWeights(), approx.SurfUKnots(),
                                      approx.SurfVKnots(), approx.SurfUMults(), approx.SurfVMults(),
                                      approx.UDegree(), approx.VDegree());
        return IW_SUCCESS;
    });
}

// A rail walked by length fraction.
struct SweepRailPath {
    Handle(Geom_BSplineCurve) curve;
    GeomAdaptor_Curve adaptor;
    double length = 0;

    // Measures the rail once, so every later fraction is taken against this length. A rail no
    // longer than Precision::Confusion() answers false, which keeps FractionOf from dividing by a
    // near-zero length.
    bool Init(const Handle(Geom_BSplineCurve)& c) {
        curve = c;
        adaptor.Load(c);
        length = GCPnts_AbscissaPoint::Length(adaptor);
        return length > Precision::Confusion();
    }
    // Maps a length fraction to a curve parameter, clamped to the ends outside 0..1. For example,
    // f = 0.5 on a rail 20 long asks for the parameter 10 along from the start. If that search
    // fails, the parameter is interpolated linearly between the curve's ends instead.
    double ParameterAt(double f) const {
        if (f <= 0) return curve->FirstParameter();
        if (f >= 1) return curve->LastParameter();
        GCPnts_AbscissaPoint at(adaptor, f * length, curve->FirstParameter());
        return at.IsDone() ? at.Parameter() : curve->FirstParameter() + f * (curve->LastParameter() - curve->FirstParameter());
    }
    // Works the other way from ParameterAt: the length from the start to u, as a fraction of the
    // whole rail.
    double FractionOf(double u) const {
        return GCPnts_AbscissaPoint::Length(adaptor, curve->FirstParameter(), u) / length;
    }
    gp_Pnt PointAt(double f) const { return curve->Value(ParameterAt(f)); }
    gp_Vec TangentAt(double f) const {
        gp_Pnt p;
        gp_Vec v;
        curve->D1(ParameterAt(f), p, v);
        return v;
    }
};

// A profile made compatible with the others, where it touches each rail and how far along the
// first rail it stands.
struct SweepProfile {
    Handle(Geom_BSplineCurve) curve;
    // One point per rail, in rail order, each lying on the profile where it comes nearest that
    // rail. The list stays empty when the profiles are not anchored.
    std::vector<gp_Pnt> anchors;
    // The fraction along rail 0 of the profile's nearest point. It stays 0 when the profile is not
    // anchored.
    double home = 0;
};

// The orthonormal frame whose first axis runs along the chord and whose second lies towards
// the tangent (any perpendicular when the tangent runs along the chord); columns of the matrix.
gp_Mat SweepChordFrame(const gp_Vec& chord, const gp_Vec& tangent) {
    gp_Dir x(chord);
    // Removes from the tangent its part along the chord. For example, chord (1,0,0) and tangent
    // (1,1,0) leave y = (0,1,0).
    gp_Vec y = tangent - gp_Vec(x) * (tangent * gp_Vec(x));
    if (y.Magnitude() < 1e-9 * std::max(1.0, tangent.Magnitude())) {
        // The fallback perpendicular is the chord crossed with Z. When the chord itself runs along
        // Z, that product vanishes and Y is used instead.
        y = gp_Vec(x) ^ gp_Vec(0, 0, 1);
        if (y.Magnitude() < 1e-9) y = gp_Vec(x) ^ gp_Vec(0, 1, 0);
    }
    gp_Dir yd(y);
    gp_Dir z = x ^ yd;
    return gp_Mat(x.XYZ(), yd.XYZ(), z.XYZ());
}

// The map sends a point p to m·(p − from) + to, so the point from always lands exactly on to.
gp_GTrsf SweepAffineMap(const gp_Mat& m, const gp_XYZ& from, const gp_XYZ& to) {
    gp_GTrsf g;
    g.SetVectorialPart(m);
    g.SetTranslationPart(to - m * from);
    return g;
}

// The similarity that carries the points a onto the points q best in the least-squares sense
// (Horn's quaternion solution).
bool LeastSquaresSimilarity(const std::vector<gp_Pnt>& a, const std::vector<gp_Pnt>& q, gp_GTrsf& out) {
    // The q list must hold at least as many points as a. Callers pass one target per rail and one
    // anchor per rail.
    const size_t n = a.size();
    gp_XYZ ca(0, 0, 0), cq(0, 0, 0);
    for (size_t i = 0; i < n; i++) {
        ca += a[i].XYZ();
        cq += q[i].XYZ();
    }
    ca /= double(n);
    cq /= double(n);
    double s[3][3] = {}, spreadA = 0, spreadQ = 0;
    for (size_t i = 0; i < n; i++) {
        const gp_XYZ da = a[i].XYZ() - ca, dq = q[i].XYZ() - cq;
        spreadA += da.SquareModulus();
        spreadQ += dq.SquareModulus();
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) s[r][c] += da.Coord(r + 1) * dq.Coord(c + 1);
    }
    // When all points of a coincide, there is no spread to scale or turn, so no map is answered. A
    // single anchor always ends here.
    if (spreadA < 1e-24) return false;
    math_Matrix nm(1, 4, 1, 4);
    nm(1, 1) = s[0][0] + s[1][1] + s[2][2];
    nm(1, 2) = nm(2, 1) = s[1][2] - s[2][1];
    nm(1, 3) = nm(3, 1) = s[2][0] - s[0][2];
    nm(1, 4) = nm(4, 1) = s[0][1] - s[1][0];
    nm(2, 2) = s[0][0] - s[1][1] - s[2][2];
    nm(2, 3) = nm(3, 2) = s[0][1] + s[1][0];
    nm(2, 4) = nm(4, 2) = s[2][0] + s[0][2];
    nm(3, 3) = -s[0][0] + s[1][1] - s[2][2];
    nm(3, 4) = nm(4, 3) = s[1][2] + s[2][1];
    nm(4, 4) = -s[0][0] - s[1][1] + s[2][2];
    math_Jacobi jacobi(nm);
    if (!jacobi.IsDone()) return false;
    // The eigenvector of the largest eigenvalue of this symmetric 4×4 matrix is the unit
    // quaternion (w, x, y, z) of the best rotation.
    int best = 1;
    for (int i = 2; i <= 4; i++)
        if (jacobi.Value(i) > jacobi.Value(best)) best = i;
    math_Vector v(1, 4);
    jacobi.Vector(best, v);
    const double w = v(1), x = v(2), y = v(3), z = v(4);
    gp_Mat r(w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y),
             2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x),
             2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z);
    // The scale is the ratio of the root-mean-square spreads of q and a about their centroids.
    r.Multiply(std::sqrt(spreadQ / spreadA));
    // The centroid of a lands on the centroid of q.
    out = SweepAffineMap(r, ca, cq);
    return true;
}

// Where a profile stands at a station: the map that carries it there.
using StationMap = std::function<bool(const SweepProfile&, double, gp_GTrsf&)>;

// The profile's curve with its poles carried by the map.
SweepCurves::value_type SweepMappedProfile(const SweepProfile& p, const gp_GTrsf& map) {
    // The profile is copied, so the prepared profile stays untouched for every later station. Only
    // the poles move and the weights are kept, which for an affine map carries the rational curve
    // exactly.
    Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(p.curve->Copy());
    for (int i = 1; i <= c->NbPoles(); i++) {
        gp_XYZ xyz = c->Pole(i).XYZ();
        map.Transforms(xyz);
        c->SetPole(i, gp_Pnt(xyz));
    }
    return c;
}

// The section at the station: the mapped profiles standing on either side blended by their
// distances along the rail (beyond the first or last, that profile alone).
bool SweepSectionAt(const std::vector<SweepProfile>& profiles, double f, const StationMap& map,
               Handle(Geom_BSplineCurve)& out) {
    // The sort in Prepare keeps the profiles ordered by home. j becomes the last profile whose
    // home is at or before f, or 0 when f lies before every home.
    size_t j = 0;
    while (j + 1 < profiles.size() && profiles[j + 1].home <= f) j++;
    gp_GTrsf m;
    if (!map(profiles[j], f, m)) return false;
    out = SweepMappedProfile(profiles[j], m);
    // Before the first home, after the last one, or exactly on a home, the section is that one
    // profile mapped with no blend.
    if (j + 1 >= profiles.size() || f <= profiles[j].home) return true;
    const double span = profiles[j + 1].home - profiles[j].home;
    // When two homes lie too close together to divide by, the earlier profile stands alone.
    if (!(span > 1e-12)) return true;
    // The blend weight is linear in distance along rail 0. For example, homes 0.1 and 0.6 with f =
    // 0.35 give w = 0.25 / 0.5 = 0.5.
    const double w = (f - profiles[j].home) / span;
    if (!map(profiles[j + 1], f, m)) return false;
    Handle(Geom_BSplineCurve) next = SweepMappedProfile(profiles[j + 1], m);
    // The poles are paired index by index. This relies on the profiler having given every profile
    // the same pole count. Weights are blended the same way as the points.
    for (int i = 1; i <= out->NbPoles(); i++) {
        const gp_XYZ blended = out->Pole(i).XYZ() * (1 - w) + next->Pole(i).XYZ() * w;
        const double weight = out->Weight(i) * (1 - w) + next->Weight(i) * w;
        out->SetPole(i, gp_Pnt(blended), weight);
    }
    return true;
}

class RailSweepBuild {
public:
    RailSweepBuild(const IwAdvancedSurfacing& settings, const IwTA<IwSweepRail>& railList,
                   const IwTA<IwCurve*>& profileList)
        : settings(settings), railList(railList), profileList(profileList) {}

    // The rails and profiles read, the profiles made compatible and, when asked, anchored on
    // every rail.
    IwStatus Prepare(bool anchored) {
        // Rails are read in the order given. A rail that is not an engine B-spline, or is too
        // short, stops the build before any profile is read.
        for (ULONG i = 0; i < railList.GetSize(); i++) {
            SweepRailPath path;
            Handle(Geom_BSplineCurve) c = SweepEngineCurve(railList[i].curve);
            if (!c || !path.Init(c)) return IW_ERR_BAD_DATA;
            rails.push_back(path);
        }
        // The profiler brings every profile to a common degree and knot vector, so sections can be
        // blended pole by pole and later skinned.
        GeomFill_Profiler compat;
        for (ULONG i = 0; i < profileList.GetSize(); i++) {
            Handle(Geom_BSplineCurve) c = SweepEngineCurve(profileList[i]);
            if (!c) return IW_ERR_BAD_DATA;
            compat.AddCurve(c);
        }
        if (rails.empty() || profileList.GetSize() == 0) return IW_ERR_BAD_DATA;
        compat.Perform(Precision::PConfusion());
        for (ULONG i = 0; i < profileList.GetSize(); i++) {
            SweepProfile p;
            // The profiler numbers its curves from 1, in the order they were added.
            p.curve = Handle(Geom_BSplineCurve)::DownCast(compat.Curve(int(i) + 1));
            if (!p.curve) return IW_ERR_KERNEL;
            for (size_t r = 0; anchored && r < rails.size(); r++) {
                IwSolutionArray near;
                // The nearest points are searched on the caller's original profile and rail, not
                // on the compatible copy. The first solution found is the one used.
                const IwCurve& profile = *profileList[i];
                IwStatus st = IwNearestCurvePoints(profile, profile.GetNaturalInterval(), *railList[ULONG(r)].curve,
                                                   railList[ULONG(r)].curve->GetNaturalInterval(), near);
                // A search that succeeds but finds nothing is taken as bad data. Any other failure
                // is passed on as it was returned.
                if (st != IW_SUCCESS || near.GetSize() == 0) return st == IW_SUCCESS ? IW_ERR_BAD_DATA : st;
                IwPoint3d at;
                profile.EvaluatePoint(near[0].param, at);
                p.anchors.push_back(gp_Pnt(at.x, at.y, at.z));
                // otherStart is read as the parameter on the rail curve, and it is turned into the
                // profile's home fraction along rail 0.
                if (r == 0) p.home = rails[0].FractionOf(near[0].otherStart);
            }
            profiles.push_back(p);
        }
        // The stable sort keeps the input order among equal homes. So unanchored profiles, which
        // all have home 0, stay in the order they were given.
        std::stable_sort(profiles.begin(), profiles.end(),
                         [](const SweepProfile& a, const SweepProfile& b) { return a.home < b.home; });
        return IW_SUCCESS;
    }

    // Sections at the stations through the map, skinned.
    IwStatus Skin(const StationMap& map, IwContext& ctx, IwBSplineSurface*& out) const {
        // At least 2 steps are used. With the default of 10 steps, the count is min(80, 999) + 1 =
        // 81 stations. No setting can exceed 1000 stations, and the fewest is 17.
        const ULONG steps = std::max<ULONG>(settings.GetNumberRailSteps(), 2);
        const ULONG count = std::min<ULONG>(steps * kStationsPerStep, kMostSweepSections - 1) + 1;
        SweepCurves sections;
        IwStatus status = Guarded([&] {
            for (ULONG k = 0; k < count; k++) {
                Handle(Geom_BSplineCurve) section;
                // Stations run evenly by fraction from 0 to 1 inclusive, k / (count − 1). Any
                // station whose map fails stops the whole sweep with IW_ERR_BAD_DATA.
                if (!SweepSectionAt(profiles, double(k) / double(count - 1), map, section)) return IW_ERR_BAD_DATA;
                sections.push_back(section);
            }
            return IW_SUCCESS;
        });
        if (status != IW_SUCCESS) return status;
        // Only interpolation mode 2 keeps the tolerance as set. Every other mode loosens it
        // tenfold.
        const double tol = settings.GetTolerance() * (settings.GetSurfaceInterpolation() == 2 ? 1 : 10);
        Handle(Geom_BSplineSurface) surface;
        // The blend degree is the lowest degree and 8 the highest. SkinEngineSections clamps both
        // against the section count.
        status = SkinEngineSections(sections, int(settings.GetBlendDegree()), kSweepHighestDegree, tol, surface);
        return status == IW_SUCCESS ? NewSweptSurface(ctx, surface, out) : status;
    }

    // Two rails: the profile's two rail points carried onto the rails' points at the station,
    // its frame turned from the rails' tangents at home to those at the station.
    StationMap TwoRailMap(bool uniform) const {
        // The map captures this, so it must not be called after the build is gone. It needs at
        // least two anchors on each profile, which an anchored Prepare with two or more rails
        // gives.
        return [this, uniform](const SweepProfile& p, double f, gp_GTrsf& out) {
            const gp_Vec chord0(p.anchors[0], p.anchors[1]);
            const gp_Pnt q1 = rails[0].PointAt(f), q2 = rails[1].PointAt(f);
            const gp_Vec chord(q1, q2);
            if (chord0.Magnitude() < Precision::Confusion() || chord.Magnitude() < Precision::Confusion())
                return false;
            // p.home is a fraction along rail 0, but it is read on rail 1 too. This works because
            // stations on the two rails are matched by length fraction.
            const gp_Mat from = SweepChordFrame(chord0, rails[0].TangentAt(p.home) + rails[1].TangentAt(p.home));
            const gp_Mat to = SweepChordFrame(chord, rails[0].TangentAt(f) + rails[1].TangentAt(f));
            const double s = chord.Magnitude() / chord0.Magnitude();
            // The first frame axis is the chord, so s always stretches along it. For example, a
            // home chord of 2 and a station chord of 3 give s = 1.5, and the other two axes get
            // 1.5 or stay 1.
            gp_Mat scale(s, 0, 0, 0, uniform ? s : 1, 0, 0, 0, uniform ? s : 1);
            // from.Transposed takes world vectors into the home frame, and to brings them back out
            // along the station frame. Anchor 0 lands on q1, and the home chord becomes (|chord0|,
            // 0, 0), then (|chord|, 0, 0), then the station chord, so anchor 1 lands exactly on
            // q2.
            out = SweepAffineMap(to * scale * from.Transposed(), p.anchors[0].XYZ(), q1.XYZ());
            return true;
        };
    }

    // The targets are one point per rail at the station. From three rails on, the anchors land on
    // the rails only as nearly as a single similarity allows.
    StationMap LeastSquaresMap() const {
        return [this](const SweepProfile& p, double f, gp_GTrsf& out) {
            std::vector<gp_Pnt> targets;
            for (const SweepRailPath& r : rails) targets.push_back(r.PointAt(f));
            return LeastSquaresSimilarity(p.anchors, targets, out);
        };
    }

    // One rail with the profile turned about the axis through the origin along d: the rail
    // point's angle, distance from the axis and height at the station against those at home.
    StationMap RotationalMap(const gp_Dir& d) const {
        return [this, d](const SweepProfile& p, double f, gp_GTrsf& out) {
            const gp_XYZ axis = d.XYZ();
            const gp_Pnt home = rails[0].PointAt(p.home), at = rails[0].PointAt(f);
            // Distances from the axis are taken through the origin, not through any point of the
            // rail.
            const double rho0 = Across(home, axis).Modulus(), rho = Across(at, axis).Modulus();
            const double h0 = home.XYZ() * axis, h = at.XYZ() * axis;
            const double angle = TurnedAngle(p.home, f, axis);
            // Home radius 2 and station radius 3 give k = 1.5. A home point on the axis leaves the
            // radial part unscaled.
            const double k = rho0 > Precision::Confusion() ? rho / rho0 : 1.0;
            gp_Mat turn;
            turn.SetRotation(axis, angle);
            gp_Mat along(axis.X() * axis.X(), axis.X() * axis.Y(), axis.X() * axis.Z(), axis.Y() * axis.X(),
                         axis.Y() * axis.Y(), axis.Y() * axis.Z(), axis.Z() * axis.X(), axis.Z() * axis.Y(),
                         axis.Z() * axis.Z());
            gp_Mat identity;
            identity.SetIdentity();
            // The part across the axis is scaled by k and turned, while the part along the axis is
            // kept. The translation then lifts it by h − h0, so the rail point at home goes to the
            // rail point at the station.
            gp_Mat m = turn * (identity - along) * k + along;
            out = SweepAffineMap(m, gp_XYZ(0, 0, 0), axis * (h - h0));
            return true;
        };
    }

    std::vector<SweepRailPath> rails;
    std::vector<SweepProfile> profiles;

private:
    // The angle the rail turns about the axis from fraction a to fraction b, followed through
    // small steps so that turns beyond half a circle add up.
    double TurnedAngle(double a, double b, const gp_XYZ& axis) const {
        // Each call walks the rail in 256 steps. AngleWithRef answers a signed angle of at most
        // half a circle per step, so turns add up correctly as long as each step turns less than
        // that.
        constexpr int kTurnSteps = 256;
        const gp_Dir d(axis);
        double total = 0;
        gp_XYZ prev = Across(rails[0].PointAt(a), axis);
        for (int i = 1; i <= kTurnSteps; i++) {
            gp_XYZ next = Across(rails[0].PointAt(a + (b - a) * i / kTurnSteps), axis);
            // A step is skipped when either of its points lies on the axis, where no angle is
            // defined.
            if (prev.Modulus() > Precision::Confusion() && next.Modulus() > Precision::Confusion())
                total += gp_Vec(prev).AngleWithRef(gp_Vec(next), gp_Vec(d));
            prev = next;
        }
        return total;
    }
    static gp_XYZ Across(const gp_Pnt& at, const gp_XYZ& axis) { return at.XYZ() - axis * (at.XYZ() * axis); }

    // All three are references. settings is the sweeper itself, so the build must not outlive the
    // sweeper or its lists.
    const IwAdvancedSurfacing& settings;
    const IwTA<IwSweepRail>& railList;
    const IwTA<IwCurve*>& profileList;
};

// One rail by the engine's pipe shell, the rotation type choosing its frame.
IwStatus PipeShellSweep(const Handle(Geom_BSplineCurve)& rail, const SweepCurves& profiles, int rotation,
                        const IwVector3d& direction, double tol, Handle(Geom_BSplineSurface)& out) {
    return Guarded([&] {
        // The rail becomes a one-edge wire for the pipe shell's spine.
        BRepOffsetAPI_MakePipeShell pipe(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rail).Edge()).Wire());
        // A Frenet frame, a binormal fixed along the direction vector, or otherwise the corrected
        // Frenet frame.
        if (rotation == IW_ROTATION_FRENET)
            pipe.SetMode(Standard_True);
        else if (rotation == IW_ROTATION_FIXED_BINORMAL)
            pipe.SetMode(gp_Dir(direction.x, direction.y, direction.z));
        else
            pipe.SetMode(Standard_False);
        // The 3D tolerance is a tenth of tol, the boundary tolerance is tol itself, and the
        // angular tolerance is 0.01.
        pipe.SetTolerance(tol / 10, tol, 1e-2);
        // Each profile is added as a one-edge wire, with neither contact nor correction.
        for (const Handle(Geom_BSplineCurve)& p : profiles)
            pipe.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(p).Edge()).Wire(), Standard_False,
                     Standard_False);
        pipe.Build();
        if (!pipe.IsDone()) return IW_ERR_KERNEL;
        TopExp_Explorer faces(pipe.Shape(), TopAbs_FACE);
        if (!faces.More()) return IW_ERR_KERNEL;
        const TopoDS_Face face = TopoDS::Face(faces.Current());
        faces.Next();
        // Only a single-face result can be answered as one surface. A shell with more faces is
        // refused, and one with none is a kernel error.
        if (faces.More()) return IW_ERR_NOT_SUPPORTED;
        TopLoc_Location loc;
        Handle(Geom_Surface) s = BRep_Tool::Surface(face, loc);
        // The face's location is applied, so the surface comes out in world coordinates.
        if (!loc.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        // The surface is trimmed to the face's UV bounds before converting, so the B-spline covers
        // only the swept face.
        out = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1));
        return out ? IW_SUCCESS : IW_ERR_KERNEL;
    });
}

bool UsableSweepDirection(const IwVector3d& v) {
    // The direction is checked even for sweeps that never read it. It must be finite and have a
    // length above 1e-12.
    return v.IsFinite() && v.Length() > 1e-12;
}

}  // namespace

IwStatus IwSurfaceSweeper::SetUpTwoRailSweep(IwContext&, IwCurve* rail1, IwCurve* rail2, int rotation1, int,
                                             const IwVector3d& dir, const IwTA<IwCurve*>& profileCurves, void*,
                                             void*, void*, void*) {
    // Both lists are emptied before any check, so a refused call never leaves an earlier set-up in
    // place.
    rails.RemoveAll();
    profiles.RemoveAll();
    if (!rail1 || profileCurves.GetSize() == 0 || !UsableSweepDirection(dir)) return IW_ERR_BAD_DATA;
    rails.Add(IwSweepRail(rail1));
    if (rail2) rails.Add(IwSweepRail(rail2));
    for (ULONG i = 0; i < profileCurves.GetSize(); i++) {
        if (!profileCurves[i]) return IW_ERR_BAD_DATA;
        profiles.Add(profileCurves[i]);
    }
    direction = dir;
    // Only the first rail's rotation type is kept. The second int is not read.
    rotationType = rotation1;
    return IW_SUCCESS;
}

bool IwAdvancedSurfacing::UsableTolerance() const {
    // A NaN tolerance fails the first test, and an infinite one fails the second.
    return tolerance > 0 && std::isfinite(tolerance);
}

IwStatus IwSurfaceSweeper::CreateRailSweep(IwContext& ctx, IwBSplineSurface*& out) {
    out = nullptr;
    if (rails.GetSize() == 0 || profiles.GetSize() == 0 || !UsableTolerance()) return IW_ERR_BAD_DATA;
    RailSweepBuild build(*this, rails, profiles);
    // The pipe shell places the profiles itself.
    IwStatus status = build.Prepare(rails.GetSize() >= 2 || rotational);
    if (status != IW_SUCCESS) return status;
    // Two rails always take the two-rail map. Rotational and pipe-shell sweeps are reached only
    // with one rail.
    if (rails.GetSize() >= 2) return build.Skin(build.TwoRailMap(uniformScaling), ctx, out);
    if (rotational) {
        IwVector3d d = direction;
        // The direction was refused at set-up if zero, so it can be made unit here.
        d.Unitize();
        return build.Skin(build.RotationalMap(gp_Dir(d.x, d.y, d.z)), ctx, out);
    }
    SweepCurves sections;
    // The pipe shell is given the compatible copies, in home order. Since they are unanchored,
    // that is the input order.
    for (const SweepProfile& p : build.profiles) sections.push_back(p.curve);
    Handle(Geom_BSplineSurface) surface;
    status = PipeShellSweep(build.rails[0].curve, sections, rotationType, direction, tolerance, surface);
    return status == IW_SUCCESS ? NewSweptSurface(ctx, surface, out) : status;
}

IwStatus IwNRailSweeper::SetUpNRailSweepCurves(IwContext&, const IwTA<IwCurve*>& railCurves,
                                               const IwTA<IwSurface*>&, int rotation, const IwVector3d& dir,
                                               const IwTA<int>& morphTypes, const IwTA<ULONG>& morphControlPoints,
                                               const IwTA<double>& fallOffs, const IwTA<double>& strengths,
                                               const IwTA<int>& railUsages, const IwTA<IwCurve*>& profileCurves,
                                               const IwTA<double>&, const IwTA<double>&, int, int) {
    rails.RemoveAll();
    profiles.RemoveAll();
    const ULONG n = railCurves.GetSize();
    // Every per-rail list must hold exactly one entry per rail. The rail surfaces and the trailing
    // lists are not read.
    if (n < 2 || profileCurves.GetSize() == 0 || !UsableSweepDirection(dir) || morphTypes.GetSize() != n ||
        morphControlPoints.GetSize() != n || fallOffs.GetSize() != n || strengths.GetSize() != n ||
        railUsages.GetSize() != n)
        return IW_ERR_BAD_DATA;
    for (ULONG i = 0; i < n; i++) {
        if (!railCurves[i]) return IW_ERR_BAD_DATA;
        IwSweepRail rail(railCurves[i]);
        // The morph settings are stored on each rail; the building code never reads them.
        rail.SetMorphType(morphTypes[i]);
        rail.SetNumMorphControlPoints(morphControlPoints[i]);
        rail.SetMorphFallOff(fallOffs[i]);
        rail.SetMorphStrength(strengths[i]);
        rail.SetRailUsage(railUsages[i]);
        rails.Add(rail);
    }
    for (ULONG i = 0; i < profileCurves.GetSize(); i++) {
        if (!profileCurves[i]) return IW_ERR_BAD_DATA;
        profiles.Add(profileCurves[i]);
    }
    direction = dir;
    rotationType = rotation;
    return IW_SUCCESS;
}

IwStatus IwNRailSweeper::CreateRailSweep(IwContext& ctx, IwBSplineSurface*& out) {
    out = nullptr;
    if (rails.GetSize() < 2 || profiles.GetSize() == 0 || !UsableTolerance()) return IW_ERR_BAD_DATA;
    RailSweepBuild build(*this, rails, profiles);
    IwStatus status = build.Prepare(true);
    if (status != IW_SUCCESS) return status;
    // Exactly two rails use the two-rail map, landing both anchors exactly. More rails use the
    // least-squares similarity.
    return build.Skin(rails.GetSize() == 2 ? build.TwoRailMap(uniformScaling) : build.LeastSquaresMap(), ctx, out);
}

IwStatus IwBSplineSurface::CreateSkinnedSurface(IwContext& ctx, const IwTA<IwCurve*>& sections, int, int, double tol,
                                                IwCurve*, IwCurve*, int, const IwTA<double>*, void*,
                                                IwBSplineSurface*& out, ULONG degree) {
    out = nullptr;
    // The tolerance must be positive and finite, the degree from 1 to 8, and the section count at
    // most 1000.
    if (!(tol > 0) || !std::isfinite(tol) || degree < 1 || degree > ULONG(kSweepHighestDegree) ||
        sections.GetSize() > kMostSweepSections)
        return IW_ERR_BAD_DATA;
    SweepCurves curves;
    for (ULONG i = 0; i < sections.GetSize(); i++) {
        Handle(Geom_BSplineCurve) c = SweepEngineCurve(sections[i]);
        if (!c) return IW_ERR_BAD_DATA;
        curves.push_back(c);
    }
    Handle(Geom_BSplineSurface) surface;
    // The degree is asked as both lowest and highest, but it is still capped by the section count.
    // For example, 3 sections at degree 5 give degree 2, and a single section is refused as bad
    // data.
    IwStatus status = SkinEngineSections(curves, int(degree), int(degree), tol, surface);
    return status == IW_SUCCESS ? NewSweptSurface(ctx, surface, out) : status;
}
