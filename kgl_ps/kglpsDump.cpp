// The bridge's diagnostic log of kernel geometry and parts.
#include "kgl_ps/kglpsDump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "core/kglString.h"
#include "kgl_ps/kglpsKernel.h"

namespace {

// Longest format string Outputv accepts; the buffer holds one more byte for the terminator, and
// the expanded text is cut at this many characters.
constexpr size_t kMaxText = 2048;

const char* Logical(int value) { return value ? "true" : "false"; }

// One entry of a token-to-name table; NameOf compares only the token field.
struct TokenName {
    int token;
    const char* name;
};

// Linear search of the first n entries; the first entry with the token wins, and otherwise is
// returned when none matches.
const char* NameOf(const TokenName* names, size_t n, int token, const char* otherwise)
{
    for (size_t i = 0; i < n; ++i)
        if (names[i].token == token)
            return names[i].name;
    return otherwise;
}

// std::size works only on real arrays, so the tables must be passed by name, never as pointers.
#define NAME_OF(table, token, otherwise) NameOf(table, std::size(table), token, otherwise)

const TokenName kCurveForms[] = {
    {8650, "PK_BCURVE_form_unset_c"},      {8651, "PK_BCURVE_form_arbitrary_c"},
    {8652, "PK_BCURVE_form_polyline_c"},   {8653, "PK_BCURVE_form_circular_c"},
    {8654, "PK_BCURVE_form_elliptic_c"},   {8655, "PK_BCURVE_form_parabolic_c"},
    {8656, "PK_BCURVE_form_hyperbolic_c"}};
const TokenName kSurfForms[] = {
    {8700, "PK_BSURF_form_unset_c"},       {8701, "PK_BSURF_form_arbitrary_c"},
    {8702, "PK_BSURF_form_planar_c"},      {8703, "PK_BSURF_form_cylindrical_c"},
    {8704, "PK_BSURF_form_conical_c"},     {8705, "PK_BSURF_form_spherical_c"},
    {8706, "PK_BSURF_form_toroidal_c"},    {8707, "PK_BSURF_form_revolved_c"},
    {8708, "PK_BSURF_form_ruled_c"},       {8709, "PK_BSURF_form_gen_cone_c"},
    {8710, "PK_BSURF_form_quadric_c"},     {8711, "PK_BSURF_form_swept_c"}};
const TokenName kSelfIntersection[] = {
    {8550, "PK_self_intersect_unset_c"}, {8551, "PK_self_intersect_false_c"},
    {8552, "PK_self_intersect_true_c"}};
// The class names carry their own "class:\t" prefix and newline because they go straight to
// Output; the form names have neither because they fill a "%s" in an Outputv format.
const TokenName kCurveClasses[] = {
    {3001, "class:\tPK_CLASS_line\n"},   {3002, "class:\tPK_CLASS_circle\n"},
    {3003, "class:\tPK_CLASS_ellipse\n"}, {3004, "class:\tPK_CLASS_icurve\n"},
    {3005, "class:\tPK_CLASS_bcurve\n"},  {3006, "class:\tPK_CLASS_spcurve\n"}};
const TokenName kSurfClasses[] = {
    {4001, "class:\tPK_CLASS_plane\n"},  {4002, "class:\tPK_CLASS_cyl\n"},
    {4003, "class:\tPK_CLASS_cone\n"},   {4004, "class:\tPK_CLASS_sphere\n"},
    {4005, "class:\tPK_CLASS_torus\n"},  {4006, "class:\tPK_CLASS_bsurf\n"},
    {4007, "class:\tPK_CLASS_blendsf\n"}, {4008, "class:\tPK_CLASS_offset\n"},
    {4009, "class:\tPK_CLASS_swept\n"},  {4010, "class:\tPK_CLASS_spun\n"},
    {4011, "class:\tPK_CLASS_fsurf\n"}};

}  // namespace

kglpsDump::~kglpsDump()
{
    if (file.is_open())
        file.close();
}

// Only the flag is cleared and an open file stays open, but Write checks FileOn, so nothing more
// reaches it.
void kglpsDump::Init(int echoOn)
{
    fileOutput = false;
    echo = echoOn;
}

void kglpsDump::Init(const char* path, int echoOn)
{
    fileOutput = true;
    echo = echoOn;
    // clear() resets the fail bits a previous failed open left, so FileOn's good() check reflects
    // only this open. A null path opens "", which fails and leaves the file output silent. trunc
    // starts every log empty.
    if (file.is_open())
        file.close();
    file.clear();
    file.open(path ? path : "", std::ios::out | std::ios::trunc);
}

void kglpsDump::InitLog(const char16_t* logName, int fileLog, int echoOn)
{
    if (!fileLog) {
        Init(echoOn);
        return;
    }
    // The log path is the logs folder joined directly to logName, so the folder string must
    // already end in a separator for the name to land inside it.
    kglString path(kglGetFolder(KGL_FOLDER_LOGS));
    path += logName;
    Init(path.ToUtf8().c_str(), echoOn);
}

void kglpsDump::Write(const char* text)
{
    // Flushing after every piece keeps the file up to date with everything written so far, even if
    // the process stops before the destructor runs.
    if (FileOn())
        file << text << std::flush;
    if (echo)
        kglDebugPrintf("%s", text);
}

void kglpsDump::Indent()
{
    // One tab per level, so level 2 puts two tabs before the text.
    for (int i = 0; i < level; ++i)
        Write("\t");
}

void kglpsDump::Output(const char* text)
{
    Indent();
    // A null text still writes the indent, which leaves a line that has only tabs.
    Write(text ? text : "");
}

void kglpsDump::Outputv(const char* format, ...)
{
    char buffer[kMaxText + 1];
    // Only the format's length is checked, not the expanded length; vsnprintf cuts longer results
    // to 2048 characters. A null format gets the same message as an over-long one.
    if (!format || std::strlen(format) > kMaxText) {
        Output("DUMP ERROR: STRING TOO LONG\n");
        return;
    }
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Output(buffer);
}

void kglpsDump::OutputCurve(const int& curve, const PK_INTERVAL_t& interval)
{
    Output("PK_CURVE_t\n");
    // For a null curve this line has no newline, so the next output continues on the same line.
    if (curve == PK_ENTITY_null) {
        Output("\tPK_ENTITY_null");
        return;
    }
    // The interval and class lines go one level deeper than the title.
    IndentMore();
    Outputv("interval:\t[%f, %f]\n", interval.value[0], interval.value[1]);
    int cls = kglpsClassOf(curve);
    Output(NAME_OF(kCurveClasses, cls, "class:\tunknown\n"));
    PK_LINE_sf_t line;
    // Point and direction are written only for lines, and only when the ask succeeds; other
    // classes get just the interval and the class.
    if (cls == PK_CLASS_line && PK_LINE_ask(curve, &line) == PK_ERROR_no_errors) {
        const double* p = line.location.coord;
        const double* d = line.axis.coord;
        Outputv("point:\t[%f, %f, %f]\n", p[0], p[1], p[2]);
        Outputv("direction:\t[%f, %f, %f]\n", d[0], d[1], d[2]);
    }
    IndentLess();
}

void kglpsDump::OutputBCurve(const int& bcurve)
{
    Output("PK_BCURVE_t\n");
    PK_BCURVE_sf_t sf;
    if (PK_BCURVE_ask(bcurve, &sf) != PK_ERROR_no_errors) {
        Output("\tPK_BCURVE_ask error\n");
        return;
    }
    // These wrappers take the vertex, knot and multiplicity arrays the ask returned. They are
    // declared before the dump so they stay in scope while OutputBCurve_sf reads the arrays.
    kglpsKernelArray<double> v(sf.vertex), k(sf.knot);
    kglpsKernelArray<int> m(sf.knot_mult);
    IndentMore();
    OutputBCurve_sf(sf);
    IndentLess();
}

void kglpsDump::OutputBCurve_sf(const PK_BCURVE_sf_t& sf)
{
    Output("PK_BCURVE_sf_t\n");
    IndentMore();
    Outputv("degree:\t%d\n", sf.degree);
    Outputv("n_vertices:\t%d\n", sf.n_vertices);
    Outputv("vertex_dim:\t%d\n", sf.vertex_dim);
    Outputv("is_rational:\t%s\n", Logical(sf.is_rational));
    Output("vertices:\n");
    IndentMore();
    // Vertices are flat, with vertex_dim doubles each. Four rational 3D vertices (dim 4) give 16
    // lines, numbered 0 to 15.
    for (int i = 0; i < sf.n_vertices * sf.vertex_dim; ++i)
        Outputv("[%d]\t%f\n", i, sf.vertex[i]);
    IndentLess();
    Outputv("form:\t%s\n", NAME_OF(kCurveForms, sf.form, "Unknown"));
    Outputv("n_knots:\t%d\n", sf.n_knots);
    Output("knots multiplicities:\n");
    IndentMore();
    // Multiplicities and knots both run over n_knots entries, so each multiplicity lines up with
    // the distinct knot at the same index.
    for (int i = 0; i < sf.n_knots; ++i)
        Outputv("[%d]\t%d\n", i, sf.knot_mult[i]);
    IndentLess();
    Output("knots:\n");
    IndentMore();
    for (int i = 0; i < sf.n_knots; ++i)
        Outputv("[%d]\t%f\n", i, sf.knot[i]);
    IndentLess();
    Outputv("is_periodic:\t%s\n", Logical(sf.is_periodic));
    Outputv("is_closed:\t%s\n", Logical(sf.is_closed));
    Outputv("self_intersecting:\t%s\n\n", NAME_OF(kSelfIntersection, sf.self_intersecting, "Unknown"));
    IndentLess();
}

void kglpsDump::OutputSurf(const int& surface, const PK_UVBOX_t& uvbox)
{
    Output("PK_SURF_t\n");
    if (surface == PK_ENTITY_null) {
        Output("\tPK_ENTITY_null");
        return;
    }
    IndentMore();
    Outputv("uvbox:\t[%f, %f, %f, %f]\n", uvbox.param[0], uvbox.param[1], uvbox.param[2], uvbox.param[3]);
    Output(NAME_OF(kSurfClasses, kglpsClassOf(surface), "class:\tunknown\n"));
    IndentLess();
}

void kglpsDump::OutputBSurf(const int& bsurf)
{
    Output("PK_BSURF_t\n");
    PK_BSURF_sf_t sf;
    if (PK_BSURF_ask(bsurf, &sf) != PK_ERROR_no_errors) {
        Output("\tPK_BSURF_ask error\n");
        return;
    }
    // This works as in OutputBCurve: the five kernel arrays are tied to locals that outlive the
    // dump.
    kglpsKernelArray<double> v(sf.vertex), uk(sf.u_knot), vk(sf.v_knot);
    kglpsKernelArray<int> um(sf.u_knot_mult), vm(sf.v_knot_mult);
    IndentMore();
    OutputBSurf_sf(sf);
    IndentLess();
}

void kglpsDump::OutputBSurf_sf(const PK_BSURF_sf_t& sf)
{
    // The two lambdas write a titled list one level deeper, with one "[index]\tvalue" line per
    // item.
    auto ints = [&](const char* title, const int* values, int n) {
        Output(title);
        IndentMore();
        for (int i = 0; i < n; ++i)
            Outputv("[%d]\t%d\n", i, values[i]);
        IndentLess();
    };
    auto reals = [&](const char* title, const double* values, int n) {
        Output(title);
        IndentMore();
        for (int i = 0; i < n; ++i)
            Outputv("[%d]\t%f\n", i, values[i]);
        IndentLess();
    };
    Output("PK_BSURF_sf_t\n");
    IndentMore();
    Outputv("u_degree:\t%d\n", sf.u_degree);
    Outputv("v_degree:\t%d\n", sf.v_degree);
    Outputv("n_u_vertices:\t%d\n", sf.n_u_vertices);
    Outputv("n_v_vertices:\t%d\n", sf.n_v_vertices);
    Outputv("vertex_dim:\t%d\n", sf.vertex_dim);
    Outputv("is_rational:\t%s\n", Logical(sf.is_rational));
    // A surface has n_u × n_v vertices of vertex_dim doubles each; a 3 × 4 net of 3D vertices
    // gives 36 lines.
    reals("vertices:\n", sf.vertex, sf.n_u_vertices * sf.n_v_vertices * sf.vertex_dim);
    Outputv("form:\t%s\n", NAME_OF(kSurfForms, sf.form, "Unknown"));
    Outputv("n_u_knots:\t%d\n", sf.n_u_knots);
    Outputv("n_v_knots:\t%d\n", sf.n_v_knots);
    ints("u knots multiplicities:\n", sf.u_knot_mult, sf.n_u_knots);
    ints("v knots multiplicities:\n", sf.v_knot_mult, sf.n_v_knots);
    reals("u knots:\n", sf.u_knot, sf.n_u_knots);
    reals("v knots:\n", sf.v_knot, sf.n_v_knots);
    Outputv("is_u_periodic:\t%s\n", Logical(sf.is_u_periodic));
    Outputv("is_v_periodic:\t%s\n", Logical(sf.is_v_periodic));
    Outputv("is_u_closed:\t%s\n", Logical(sf.is_u_closed));
    Outputv("is_v_closed:\t%s\n", Logical(sf.is_v_closed));
    Outputv("self_intersecting:\t%s\n\n", NAME_OF(kSelfIntersection, sf.self_intersecting, "Unknown"));
    IndentLess();
}

void kglpsDump::OutputPartsStats(const std::vector<int>& parts)
{
    int assemblies = 0, bodies = 0, minimum = 0, acorn = 0, wire = 0, sheet = 0, sheetFaces = 0, solid = 0,
        solidFaces = 0, general = 0;
    for (int part : parts) {
        int cls = kglpsClassOf(part);
        // An assembly is only counted; everything that is not a body is skipped after that check.
        if (cls == PK_CLASS_assembly)
            ++assemblies;
        if (cls != PK_CLASS_body)
            continue;
        ++bodies;
        // If the type ask fails, type stays 0, which matches no case, so the body counts toward
        // bodies and no type.
        PK_TOKEN_t type = 0;
        PK_BODY_ask_type(part, &type);
        // Faces are listed for every body but summed only for sheet and solid bodies.
        int faces = int(kglpsAskList(PK_BODY_ask_faces, part).size());
        switch (type) {
        case PK_BODY_type_minimum_c: ++minimum; break;
        case PK_BODY_type_acorn_c: ++acorn; break;
        case PK_BODY_type_wire_c: ++wire; break;
        case PK_BODY_type_sheet_c: ++sheet; sheetFaces += faces; break;
        case PK_BODY_type_solid_c: ++solid; solidFaces += faces; break;
        case PK_BODY_type_general_c: ++general; break;
        default: break;
        }
    }
    Output("------------- Parts summary\n\n");
    Outputv("%d parts\n", int(parts.size()));
    IndentMore();
    Outputv("%d assemblies\n", assemblies);
    Outputv("%d bodies\n", bodies);
    Outputv("%d minimum bodies\n", minimum);
    Outputv("%d acorn bodies\n", acorn);
    Outputv("%d wire bodies\n", wire);
    Outputv("%d sheet bodies\n", sheet);
    // This total is the faces of sheet bodies; the second "total faces" line below is the faces of
    // solid bodies.
    Outputv("%d total faces\n", sheetFaces);
    Outputv("%d solid bodies\n", solid);
    Outputv("%d total faces\n", solidFaces);
    Outputv("%d general bodies\n", general);
    IndentLess();
}
