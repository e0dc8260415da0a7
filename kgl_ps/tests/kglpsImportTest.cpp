// The importer: part files in both forms, names given as Windows paths, refused and missing
// files, units, assemblies, edges, faces with holes, the tolerance ladder and bodies into leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsExportTesting.h"
#include "kgl_ps/tests/kglpsImportTesting.h"
#include "kgl_ps/tests/kglpsTestLeaves.h"
#include "kits/pk/testing/pk_step_testing.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPointList.h"

namespace {

using Testing = kglpsImportTesting;

// A planar sheet over [0, 1]² with a square hole [0.3, 0.7]²: a bilinear B-surface trimmed by two
// closed polylines in its parameter plane.
int SheetWithHole()
{
    double net[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};  // u index 0: v 0, 1; u index 1: v 0, 1
    // Both end knots have multiplicity 2, so with degree 1 the knots 0 and 1 clamp the surface
    // over [0, 1] in u and in v.
    int mult[] = {2, 2};
    double knots[] = {0, 1};
    PK_BSURF_sf_t sf{};
    sf.u_degree = sf.v_degree = 1;
    sf.n_u_vertices = sf.n_v_vertices = 2;
    sf.vertex_dim = 3;
    sf.vertex = net;
    sf.form = PK_BSURF_form_unset_c;
    sf.n_u_knots = sf.n_v_knots = 2;
    sf.u_knot_mult = sf.v_knot_mult = mult;
    sf.u_knot = sf.v_knot = knots;
    sf.self_intersecting = PK_self_intersect_unset_c;
    int surf = 0;
    EXPECT_EQ(PK_BSURF_create(&sf, &surf), PK_ERROR_no_errors);
    // Builds a closed degree-1 B-curve through the given (u, v) points and lays it on the surface
    // as an SP-curve. Its knots are 0 to n−1, the end knots clamped by multiplicity 2, and the
    // interval covers the whole curve. For example, five points give knots 0 to 4 and the interval
    // [0, 4].
    auto loop = [surf](std::vector<double> uv) {
        const int n = int(uv.size() / 2);
        std::vector<int> m(size_t(n), 1);
        m.front() = m.back() = 2;
        std::vector<double> k;
        for (int i = 0; i < n; ++i) k.push_back(i);
        PK_BCURVE_sf_t c{};
        c.degree = 1;
        c.n_vertices = n;
        c.vertex_dim = 2;
        c.vertex = uv.data();
        c.form = PK_BCURVE_form_unset_c;
        c.n_knots = n;
        c.knot_mult = m.data();
        c.knot = k.data();
        c.self_intersecting = PK_self_intersect_unset_c;
        int bcurve = 0, sp = 0;
        EXPECT_EQ(PK_BCURVE_create(&c, &bcurve), PK_ERROR_no_errors);
        EXPECT_EQ(PK_SPCURVE_create(surf, bcurve, &sp), PK_ERROR_no_errors);
        return std::make_pair(sp, PK_INTERVAL_t{{0, double(n - 1)}});
    };
    // The outer loop runs counter-clockwise in (u, v) and the hole clockwise; each repeats its
    // first point to close.
    auto outer = loop({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
    auto hole = loop({0.3, 0.3, 0.3, 0.7, 0.7, 0.7, 0.7, 0.3, 0.3, 0.3});
    int spcurves[] = {outer.first, hole.first};
    PK_INTERVAL_t intervals[] = {outer.second, hole.second};
    // Loop 0 and loop 1 both belong to trim set 0, making one face with an outer boundary and a
    // hole.
    int loops[] = {0, 1}, sets[] = {0, 0};
    PK_SURF_trim_data_t trims{2, spcurves, intervals, loops, sets};
    PK_SURF_make_sheet_trimmed_o_t options{2, PK_LOGICAL_true, PK_LOGICAL_true, PK_LOGICAL_false};
    int body = 0;
    PK_TOKEN_t check = 0;
    EXPECT_EQ(PK_SURF_make_sheet_trimmed(surf, &trims, 1e-6, &options, &body, &check), PK_ERROR_no_errors);
    return body;
}

// The NURBS surface data that a leaf's kernel returns; the node passed must be a leaf whose kernel
// holds surfaces.
kglLKLD_NurbsSurf* Surfaces(kglNode* leaf)
{
    return reinterpret_cast<kglLKLD_NurbsSurf*>(static_cast<kglLeaf*>(leaf)->SendKernel(LK_MSG_GET_DATA));
}

// The largest absolute x, y or z over every control point of every surface description; 0 when the
// leaf has none.
double LargestCoordinate(kglNode* leaf)
{
    double most = 0;
    kglPtrMesh<kglLKLD_NurbsSurfDesc*>& list = *Surfaces(leaf)->GetList();
    for (uint32_t d = 0; d < list.GetCount(); ++d)
        for (uint32_t i = 0; i < list[d]->GetPoints()->GetCount(); ++i) {
            const kglVector4& p = (*list[d]->GetPoints())[i];
            most = std::max({most, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        }
    return most;
}

// A free point: an entity of a single tag, to mark where the tags of a step begin and end.
int Point()
{
    PK_POINT_sf_t at{{{0, 0, 0}}};
    int point = 0;
    EXPECT_EQ(PK_POINT_create(&at, &point), PK_ERROR_no_errors);
    return point;
}

// No entity made after the marker is left: a fresh point marks where the step ended.
void ExpectNothingLeftSince(int marker)
{
    const int after = Point();
    // Every tag between the marker and the new point must name no entity; any that still exists is
    // reported with its class.
    for (int tag = marker + 1; tag < after; ++tag) {
        PK_LOGICAL_t is = PK_LOGICAL_false;
        PK_ENTITY_is(tag, &is);
        EXPECT_FALSE(is) << tag << " of class " << kglpsClassOf(tag);
    }
}

// Reads a node's name through its message interface.
kglString NameOf(kglNode* node) { return *reinterpret_cast<kglString*>(node->Send(NODE_MSG_GET_NAME)); }

// Loading a file changes only the keys it names, and a value that does not read as a number leaves
// the old value. Values written by Save come back on the next Load.
TEST(KglpsImportOptions, DefaultsAndAFileThatChangesSomeKeys)
{
    kglpsImportOptions options;
    EXPECT_EQ(options.CreateTopGroup, 1);
    EXPECT_EQ(options.ScaleToUnits, 1);
    EXPECT_EQ(options.ForceUnits, -1);
    EXPECT_EQ(options.ForceUnitsCustomConv, 1.0);
    const std::filesystem::path file = kglpsScratchFolder("ImportOptions") / "options.ini";
    std::ofstream(file) << "[Import]\nForceUnits=3\nForceUnitsCustomConv=abc\nTopGroupName=Parts\n";
    const kglString path(kglWide(file.string()).c_str());
    options.Load(path);
    EXPECT_EQ(options.ForceUnits, 3);
    EXPECT_EQ(options.ForceUnitsCustomConv, 1.0);  // no number: kept
    EXPECT_EQ(options.TopGroupName, kglString(u"Parts"));
    options.ForceUnitsCustomConv = 0.0254;
    options.KeepFailedDescs = 1;
    options.Save(path);
    kglpsImportOptions back;
    back.Load(path);
    EXPECT_EQ(back.ForceUnitsCustomConv, 0.0254);
    EXPECT_EQ(back.KeepFailedDescs, 1);
    EXPECT_EQ(back.TopGroupName, kglString(u"Parts"));
}

TEST(KglpsImportUnits, ScalePerUnitIndex)
{
    // Each row gives a unit index, a custom factor and the expected scale: unit 3 gives 1000, unit
    // 6 gives 0.001. Unit 0 uses the factor's inverse, so 0.5 gives 2. A factor of 0 or NaN, and
    // indices such as 42 and 3000000000, fall back to 1.
    kglpsImport importer{kglpsImportOptions()};
    const struct {
        unsigned unit;
        double factor, scale;
    } rows[] = {{1, 0, 1},           {2, 0, 39.37007874015748}, {3, 0, 1000}, {6, 0, 0.001},
                {9, 0, 100},         {10, 0, 39370078.74015748}, {0, 0.5, 2},  {0, 0, 1},
                {0, NAN, 1},         {42, 0, 1},                 {3000000000u, 0, 1}};
    for (const auto& row : rows) {
        Testing::SetScale(importer, row.unit, row.factor);
        // The tolerance is relative to the expected scale.
        EXPECT_NEAR(Testing::Scale(importer), row.scale, row.scale * 1e-12) << row.unit;
    }
}

TEST(KglpsImportTolerances, FaceTolerancesFollowTheScale)
{
    // The two tolerances do not shrink by the same ratio: at scale 1000 the surface tolerance is
    // 1000 times smaller than at scale 1, but the curve tolerance only 250 times smaller.
    const kglpsFaceTolerances mm = kglpsFaceTolerancesFor(0.001, 1000), metres = kglpsFaceTolerancesFor(0.001, 1);
    EXPECT_NEAR(mm.curve, 4e-8, 1e-20);
    EXPECT_NEAR(mm.surface, 1e-7, 1e-20);
    EXPECT_NEAR(metres.curve, 1e-5, 1e-20);
    EXPECT_NEAR(metres.surface, 1e-4, 1e-20);
}

TEST_F(kglpsImportTest, PartFilesComeBackWithTheirShapesAndAttributes)
{
    const std::filesystem::path folder = kglpsScratchFolder("ImportRoundTrip");
    const int box = Block(1, 2, 3);
    kglpsUtils::SetEntityName(box, kglString(u"Box"), 1);
    kglpsUtils::SetEntityColor(box, kglVector4(1, 0, 0, 1));
    const std::vector<int> faces = List(PK_BODY_ask_faces, box);
    kglpsUtils::SetDescIdxAttribute(faces[2], 4, 0);
    // The id attribute is realized before an id is set on the second face; the name, colour and
    // description index are set on the box before that.
    ASSERT_TRUE(kglpsUtils::RealizeFIDAttr());
    kglpsUtils::SetEntityFID(faces[1], kglFeatureID{7, 8});
    const int sheet = SheetWithHole();
    // Each round writes both bodies to a text file and then to a binary file, and receives them.
    // The parts come back in the order sent, the box first.
    for (bool text : {true, false}) {
        const std::string name = (folder / (text ? "parts.x_t" : "parts.x_b")).string();
        Transmit({box, sheet}, name, text);
        PK_PART_receive_o_t options{6, text ? PK_transmit_format_text_c : PK_transmit_format_xt_binary_c,
                                    PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        ASSERT_EQ(PK_PART_receive(name.c_str(), &options, &n, &parts), PK_ERROR_no_errors);
        ASSERT_EQ(n, 2);
        double volume = 0, area = 0, sheetArea = 0;
        PK_TOPOL_eval_mass_props(parts[0], &volume);
        PK_TOPOL_eval_area(parts[1], &area);
        PK_TOPOL_eval_area(sheet, &sheetArea);
        // A 1 by 2 by 3 box has volume 6; the tolerance is relative.
        EXPECT_NEAR(volume, 6, 6e-9);
        EXPECT_NEAR(area, sheetArea, sheetArea * 1e-9);
        EXPECT_EQ(List(PK_BODY_ask_faces, parts[0]).size(), 6u);
        EXPECT_EQ(List(PK_BODY_ask_edges, parts[1]).size(), List(PK_BODY_ask_edges, sheet).size());
        kglString got;
        kglpsUtils::GetEntityName(parts[0], got);
        EXPECT_EQ(got, kglString(u"Box"));
        kglVector4 colour;
        ASSERT_TRUE(kglpsUtils::GetEntityColor(parts[0], colour));
        EXPECT_EQ(colour.x, 1);
        const std::vector<int> back = List(PK_BODY_ask_faces, parts[0]);
        EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(back[2]), 4u);
        kglFeatureID id;
        ASSERT_TRUE(kglpsUtils::GetEntityFID(back[1], id));
        EXPECT_EQ(id, (kglFeatureID{7, 8}));
        // The received parts are deleted and their array freed, so the second round receives into
        // the same state.
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
    }
}

TEST_F(kglpsImportTest, FileNamesGiveTheTopGroupAndTheFormat)
{
    const std::filesystem::path folder = kglpsScratchFolder("ImportNames");
    const int box = Block(1, 2, 3);
    kglpsUtils::SetEntityName(box, kglString(u"Box"), 1);
    Transmit({box}, (folder / "A.X_T").string(), true);
    // The same file is imported under its plain path and under the folder joined by a backslash;
    // both forms must import.
    for (std::string name : {(folder / "A.X_T").string(), folder.string() + "\\A.X_T"}) {
        kglpsImport importer{kglpsImportOptions()};
        kglpsImport::ImportResult result{};
        const int marker = Point();
        // Import returns 1 and adds a top group last under the root. The group is named after the
        // file, extension included, and holds one leaf per body.
        ASSERT_EQ(importer.Import(kglString(kglWide(name).c_str()), Root(), &result), 1) << name;
        // Every part the file brought, and all the geometry its conversion made, is gone again.
        ExpectNothingLeftSince(marker);
        kglNode* top = Children(Root()).back();
        EXPECT_EQ(NameOf(top), kglString(u"A.X_T"));
        ASSERT_EQ(Children(top).size(), 1u);
        EXPECT_EQ(NameOf(Children(top)[0]), kglString(u"Box"));
        // The box's six faces become six surface descriptions.
        EXPECT_EQ(Surfaces(Children(top)[0])->GetList()->GetCount(), 6u);
    }
}

TEST_F(kglpsImportTest, RefusedAndMissingFilesReadNothing)
{
    const std::filesystem::path folder = kglpsScratchFolder("ImportRefused");
    std::ofstream(folder / "foreign.x_t") << "**ABC\nnot a part file of this kernel\n";
    kglpsImport importer{kglpsImportOptions()};
    // Three refusals: a name too short to reach the kernel, a file that is not there, and a file
    // whose content is not a part file. Each returns 0 with ImportNotRead, and the root gets no
    // child.
    for (std::string name : {std::string("a.xt"), (folder / "missing.x_t").string(), (folder / "foreign.x_t").string()}) {
        kglpsImport::ImportResult result{};
        EXPECT_EQ(importer.Import(kglString(kglWide(name).c_str()), Root(), &result), 0) << name;
        EXPECT_EQ(result, kglpsImport::ImportNotRead) << name;
    }
    EXPECT_EQ(Children(Root()).size(), 0u);
    // A name of four characters never reaches the kernel: a failure waiting for the next receive
    // is still there afterwards.
    PK_TEST_fail_next("PK_PART_receive", PK_ERROR_bad_stream);
    kglpsImport::ImportResult result{};
    EXPECT_EQ(importer.Import(kglString(u"a.xt"), Root(), &result), 0);
    int n = 0;
    int* parts = nullptr;
    // The queued failure is used up only here, by the first receive that reaches the kernel.
    EXPECT_EQ(PK_PART_receive("anything.x_t", nullptr, &n, &parts), PK_ERROR_bad_stream);
}

TEST_F(kglpsImportTest, ForcedUnitsScaleEveryLength)
{
    // ForceUnits 3 sets the world's unit and scales every length by 1000, so the block's longest
    // side, 3, becomes 3000. With no top group, the leaf goes straight under the root.
    kglpsImportOptions options;
    options.ForceUnits = 3;
    options.CreateTopGroup = 0;
    kglpsImport importer{options};
    ASSERT_EQ(importer.Import(std::vector<int>{Block(1, 2, 3)}, Root()), 1);
    EXPECT_EQ(*world.GetUnit(), 3);
    ASSERT_EQ(Children(Root()).size(), 1u);
    EXPECT_NEAR(LargestCoordinate(Children(Root())[0]), 3000, 1e-9);
}

TEST_F(kglpsImportTest, AssembliesBecomeNamedGroupsWithTheProductOfTheirTransforms)
{
    // inner holds two blocks and is turned a quarter turn about z. wheel holds inner and is scaled
    // by 2, and only wheel gets a name.
    int inner = 0, wheel = 0, instance = 0, move = 0, lift = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&inner), PK_ERROR_no_errors);
    PK_INSTANCE_create(inner, Block(1, 1, 1), &instance);
    PK_INSTANCE_create(inner, Block(2, 2, 2), &instance);
    const PK_VECTOR_t origin{{0, 0, 0}}, z{{0, 0, 1}};
    PK_TRANSF_create_rotation(&origin, &z, M_PI / 2, &move);
    PK_ASSEMBLY_transform(inner, move);
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&wheel), PK_ERROR_no_errors);
    kglpsUtils::SetEntityName(wheel, kglString(u"Wheel"), 1);
    PK_INSTANCE_create(wheel, inner, &instance);
    PK_TRANSF_create_equal_scale(2, &lift);
    PK_ASSEMBLY_transform(wheel, lift);

    kglpsImportOptions options;
    options.CreateTopGroup = 0;
    kglpsImport importer{options};
    // Only the named assembly becomes a group. Its two children are the blocks' leaves, each
    // carrying the product of both transforms.
    ASSERT_EQ(importer.Import(std::vector<int>{wheel}, Root()), 1);
    ASSERT_EQ(Children(Root()).size(), 1u);
    kglNode* group = Children(Root())[0];
    EXPECT_EQ(NameOf(group), kglString(u"Wheel"));
    ASSERT_EQ(Children(group).size(), 2u);
    for (kglNode* leaf : Children(group)) {
        const auto* m = reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX));
        // (1, 0, 0) turns to (0, 1, 0), then doubles: rows are the images of the axes.
        EXPECT_NEAR(m->m[0], 0, 1e-12);
        // m[1] is the y of the first row and m[4] the x of the second: (0, 1, 0) turns to (−1, 0,
        // 0), which doubles to −2. m[10] is z scaled by 2.
        EXPECT_NEAR(m->m[1], 2, 1e-12);
        EXPECT_NEAR(m->m[4], -2, 1e-12);
        EXPECT_NEAR(m->m[10], 2, 1e-12);
    }
}

// The exporter's assembly of three named bodies, with the unit on the assembly, written to a
// text and a binary part file and read in a new session: one assembly whose three instances are
// named after the bodies, the unit on the assembly alone; imported from the file, the unnamed
// assembly adds no group and the session keeps nothing the file brought.
TEST_F(kglpsImportTest, AnAssemblyComesBackFromItsPartFileInANewSession)
{
    const std::filesystem::path folder = kglpsScratchFolder("ImportAssembly");
    const char16_t* names[] = {u"First", u"Second", u"Third"};
    // Returns the string of the entity's first QmUserUnit attribute, or an empty string when there
    // is none or it cannot be read. The text the kernel returns is freed before returning.
    auto unitOf = [](int entity) {
        char* text = nullptr;
        const int attrib = kglpsFirstAttrib(entity, kglpsFindAttdef("QmUserUnit"));
        std::string unit = attrib && PK_ATTRIB_ask_string(attrib, 0, &text) == PK_ERROR_no_errors && text ? text : "";
        PK_MEMORY_free(text);
        return unit;
    };
    for (const char* file : {"assembly.x_t", "assembly.x_b"}) {
        SCOPED_TRACE(file);
        // The file's last letter picks the text or the binary format.
        const bool text = std::string(file).back() == 't';
        {
            kglpsExport exporter{kglpsExportOptions()};
            // Unit 9 with factor 1; the received assembly carries the unit as cm.
            kglpsExportTesting::SetUnit(exporter, 9, 1.0);
            std::vector<int> parts{Block(1, 1, 1), Block(2, 1, 1), Block(3, 1, 1)};
            for (size_t i = 0; i < parts.size(); ++i) kglpsUtils::SetEntityName(parts[i], kglString(names[i]), 1);
            // After MakeAssembly, the vector is what gets saved, and the file holds a single
            // assembly.
            ASSERT_EQ(kglpsExportTesting::MakeAssembly(exporter, parts), 1);
            const std::u16string path = kglUtf8ToUtf16((folder / file).string());
            ASSERT_EQ(kglpsExportTesting::SaveParts(exporter, parts, path.c_str()), 1);
            // The exporter's parts are deleted and the session is restarted, so whatever is
            // received next comes only from the file.
            ASSERT_EQ(kglpsExportTesting::DeleteParts(exporter, parts), 1);
        }
        kglpsSession::Stop();
        ASSERT_TRUE(kglpsSession::Start(nullptr));

        PK_PART_receive_o_t options{6, text ? PK_transmit_format_text_c : PK_transmit_format_xt_binary_c,
                                    PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
        int n = 0;
        int* received = nullptr;
        ASSERT_EQ(PK_PART_receive((folder / file).c_str(), &options, &n, &received), PK_ERROR_no_errors);
        ASSERT_EQ(n, 1);
        const int assembly = received[0];
        PK_MEMORY_free(received);
        ASSERT_EQ(kglpsClassOf(assembly), PK_CLASS_assembly);
        EXPECT_EQ(unitOf(assembly), "cm");
        const std::vector<int> instances = List(PK_ASSEMBLY_ask_instances, assembly);
        ASSERT_EQ(instances.size(), 3u);
        // The assembly and each instance's body are collected and deleted together, so nothing of
        // this receive remains before the import.
        std::vector<int> doomed{assembly};
        for (size_t i = 0; i < instances.size(); ++i) {
            kglString name;
            kglpsUtils::GetEntityName(instances[i], name);
            EXPECT_EQ(name, kglString(names[i]));
            PK_INSTANCE_sf_t sf{};
            ASSERT_EQ(PK_INSTANCE_ask(instances[i], &sf), PK_ERROR_no_errors);
            EXPECT_EQ(kglpsClassOf(sf.part), PK_CLASS_body);
            EXPECT_EQ(unitOf(instances[i]), "");
            EXPECT_EQ(unitOf(sf.part), "");
            doomed.push_back(sf.part);
        }
        PK_ENTITY_delete(int(doomed.size()), doomed.data());

        kglpsImport importer{kglpsImportOptions()};
        kglpsImport::ImportResult result{};
        const int marker = Point();
        // Imported by its backslash path: the top group is named after the file and holds three
        // leaves, named as the instances were.
        ASSERT_EQ(importer.Import(kglString(kglWide(folder.string() + "\\" + file).c_str()), Root(), &result), 1);
        ExpectNothingLeftSince(marker);
        kglNode* top = Children(Root()).back();
        EXPECT_EQ(NameOf(top), kglString(kglWide(file).c_str()));
        ASSERT_EQ(Children(top).size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(NameOf(Children(top)[i]), kglString(names[i]));
    }
}

TEST_F(kglpsImportTest, EdgesBecomeCurveDescriptionsAlongTheEdge)
{
    kglpsImport importer{kglpsImportOptions()};
    // A quarter circle as a rational B-curve keeps its weights.
    const double h = std::sqrt(0.5);
    // Homogeneous points for degree 2: (1, 0, 0, 1), (h, h, 0, h) and (0, 1, 0, 1), with h = √½.
    // The middle point is (1, 1, 0) with weight h.
    double quarter[] = {1, 0, 0, 1, h, h, 0, h, 0, 1, 0, 1};
    int mult[] = {3, 3};
    double knots[] = {0, 1};
    // Degree 2, three vertices of dimension 4, rational. The end knots of multiplicity 3 make a
    // single clamped span over [0, 1].
    PK_BCURVE_sf_t sf{2, 3, 4, PK_LOGICAL_true, quarter, PK_BCURVE_form_unset_c, 2, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_unset_c};
    int arc = 0, body = 0, n = 0;
    int* edges = nullptr;
    int* index = nullptr;
    ASSERT_EQ(PK_BCURVE_create(&sf, &arc), PK_ERROR_no_errors);
    PK_CURVE_make_wire_body_o_t wire{2, 1e-6, 0, 0, 0, 0, PK_wire_indices_yes_c};
    PK_INTERVAL_t interval{{0, 1}};
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &arc, &interval, &wire, &body, &n, &edges, &index), PK_ERROR_no_errors);
    const int edge = edges[0];
    PK_MEMORY_free(edges);
    PK_MEMORY_free(index);
    Testing::SetScale(importer, 3, 0);  // millimetres
    kglLKLD_NurbsCurveDesc desc;
    // The order is the degree plus one, 3. The middle weight stays h, and positions scale by 1000:
    // the start (1, 0, 0) gets x 1000 and the end (0, 1, 0) gets y 1000.
    ASSERT_EQ(Testing::ConvertEdge(importer, edge, &desc), 1);
    EXPECT_EQ(*desc.GetOrder(), 3);
    ASSERT_EQ(desc.GetPoints()->GetCount(), 3u);
    EXPECT_NEAR((*desc.GetPoints())[1].w, h, 1e-12);
    EXPECT_NEAR((*desc.GetPoints())[0].x, 1000, 1e-9);
    EXPECT_NEAR((*desc.GetPoints())[2].y, 1000, 1e-9);

    // Turned against its curve, the edge's description starts where the curve ends.
    ASSERT_EQ(PK_EDGE_reverse_2(edge), PK_ERROR_no_errors);
    kglLKLD_NurbsCurveDesc reversed;
    ASSERT_EQ(Testing::ConvertEdge(importer, edge, &reversed), 1);
    ASSERT_EQ(reversed.GetPoints()->GetCount(), 3u);
    EXPECT_NEAR((*reversed.GetPoints())[0].y, 1000, 1e-9);
    EXPECT_NEAR((*reversed.GetPoints())[2].x, 1000, 1e-9);

    // A curve over an interval of no length converts to nothing and succeeds.
    kglLKLD_NurbsCurveDesc empty;
    EXPECT_EQ(Testing::ConvertCurve(importer, arc, PK_INTERVAL_t{{0.5, 0.5}}, &empty), 1);
    EXPECT_EQ(empty.GetPoints()->GetCount(), 0u);
}

TEST_F(kglpsImportTest, AFaceWithAHoleIsOneSurfaceWithTwoLoopsInItsParameterPlane)
{
    kglpsImportOptions options;
    options.CreateTopGroup = 0;
    kglpsImport importer{options};
    // The sheet's single face gives one surface description. Its trims build two loops, and every
    // trim curve has flag 2 set and lies at z 0.
    ASSERT_EQ(importer.Import(std::vector<int>{SheetWithHole()}, Root()), 1);
    ASSERT_EQ(Children(Root()).size(), 1u);
    kglPtrMesh<kglLKLD_NurbsSurfDesc*>& list = *Surfaces(Children(Root())[0])->GetList();
    ASSERT_EQ(list.GetCount(), 1u);
    kglLKLD_NurbsCurve* trims = list[0]->GetTrims();
    kglLKLD_NurbsCurveLoops loops;
    ASSERT_TRUE(trims->BuildLoops(&loops, 0));
    EXPECT_EQ(loops.mshLoopSizes.GetCount(), 2u);
    EXPECT_EQ(loops.mshLoopClosed.GetCount(), 2u);
    for (uint32_t i = 0; i < trims->GetList()->GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* trim = (*trims->GetList())[i];
        EXPECT_TRUE(*trim->GetFlags() & 2);
        for (uint32_t p = 0; p < trim->GetPoints()->GetCount(); ++p) EXPECT_EQ((*trim->GetPoints())[p].z, 0);
    }
}

TEST_F(kglpsImportTest, LooserTolerancesRecoverAFaceAndSayWhere)
{
    kglpsImport importer{kglpsImportOptions()};
    // Unit 1, scale 1.
    Testing::SetScale(importer, 1, 0);
    const int face = List(PK_BODY_ask_faces, Block(1, 1, 1))[0];
    kglTestNurbsLeaf surface(kglTestNurbsSurfKind);
    // The log's size before the conversion, or 0 when there is no log yet, so only what this
    // conversion writes is searched. The error code keeps a failed size query from throwing.
    const std::filesystem::path log = std::filesystem::path(kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8()) / "debug.log";
    std::error_code error;
    const auto before = std::filesystem::exists(log) ? std::filesystem::file_size(log, error) : 0;
    // The first two attempts at the trimmed-surface output fail and a later step succeeds. The
    // conversion returns 1, adds one description and logs RECOVERED.
    PK_TEST_fail_next("PK_FACE_output_surf_trimmed", PK_ERROR_cant_make_trimmed_sf);
    PK_TEST_fail_next("PK_FACE_output_surf_trimmed", PK_ERROR_cant_make_bspline);
    EXPECT_EQ(Testing::ConvertFace(importer, face, surface.leaf), 1);
    EXPECT_EQ(surface.Kernel()->surfaces.GetList()->GetCount(), 1u);
    EXPECT_NE(kglpsReadFile(log).substr(size_t(before)).find("RECOVERED"), std::string::npos);

    // Refused at every step of the ladder: reported, leaving no empty description behind.
    for (int i = 0; i < 4; ++i) PK_TEST_fail_next("PK_FACE_output_surf_trimmed", PK_ERROR_cant_make_trimmed_sf);
    // Four queued failures refuse every step. The conversion returns 0, and the leaf still holds
    // only the description from the first conversion.
    EXPECT_EQ(Testing::ConvertFace(importer, face, surface.leaf), 0);
    EXPECT_EQ(surface.Kernel()->surfaces.GetList()->GetCount(), 1u);
}

TEST_F(kglpsImportTest, BodiesGoIntoLeavesOfTheirKind)
{
    kglpsImportOptions options;
    options.CreateTopGroup = 0;
    // With bodies stored on the leaf, the leaf's kernel keeps the body's tag alongside its six
    // surfaces.
    options.StoreBodiesOnLeaf = 1;
    kglpsImport importer{options};
    const int cube = Block(1, 1, 1);
    kglpsUtils::SetEntityName(cube, kglString(u"Cube"), 1);
    kglpsUtils::SetEntityColor(cube, kglVector4(0, 0.5, 1, 1));
    ASSERT_EQ(Testing::ImportBody(importer, cube, Root()), 1);
    ASSERT_EQ(Children(Root()).size(), 1u);
    auto* leaf = static_cast<kglLeaf*>(Children(Root())[0]);
    EXPECT_EQ(Surfaces(leaf)->GetList()->GetCount(), 6u);
    EXPECT_EQ(NameOf(leaf), kglString(u"Cube"));
    // The body's colour goes onto the leaf itself, so colour by layer is off.
    EXPECT_EQ(leaf->colorByLayer, 0);
    EXPECT_EQ(leaf->color.y, 0.5);
    EXPECT_EQ(static_cast<kglTestNurbsKernel*>(leaf->kernel)->bodies, std::vector<int>{cube});

    // A wire body refused by a surface leaf leaves it as it was.
    int line = 0;
    kglpsUtils::CreateLineBody(kglVector4(0, 0, 0, 1), kglVector4(1, 0, 0, 1), &line, nullptr);
    EXPECT_EQ(Testing::ImportBody(importer, line, leaf), 0);
    EXPECT_EQ(Surfaces(leaf)->GetList()->GetCount(), 6u);

    // Four free vertices make one point-mesh leaf, in the model's unit.
    std::vector<int> minimum;
    for (double x : {0.0, 1.0, 2.0, 3.0}) {
        PK_POINT_sf_t at{{{x, 0.5, 0}}};
        int point = 0, body = 0;
        PK_POINT_create(&at, &point);
        PK_POINT_make_minimum_body(point, &body);
        minimum.push_back(body);
    }
    const std::vector<int> regions = List(PK_BODY_ask_regions, minimum[0]);
    // The other three minimum bodies are combined into the first one's region, giving one body
    // with four vertices.
    ASSERT_EQ(PK_REGION_combine_bodies(regions[0], 3, &minimum[1]), PK_ERROR_no_errors);
    Testing::SetScale(importer, 9, 0);  // centimetres
    ASSERT_EQ(Testing::ImportBody(importer, minimum[0], Root()), 1);
    ASSERT_EQ(Children(Root()).size(), 2u);
    auto* points = kglLeafPointList(static_cast<kglLeaf*>(Children(Root())[1]));
    ASSERT_EQ(points->GetCount(), 4u);
    // At scale 100, the last two points have x 2 and 3, so 200 + 300 = 500; every point has y 0.5,
    // so 50.
    EXPECT_NEAR((*points)[3].x + (*points)[2].x, 500, 1e-9);
    EXPECT_NEAR((*points)[0].y, 50, 1e-9);
}

TEST_F(kglpsImportTest, PartsTurnFromYUpToZUp)
{
    const std::filesystem::path folder = kglpsScratchFolder("ImportRotate");
    // A thin block along y: after the turn it stands along z.
    Transmit({Block(1, 10, 1)}, (folder / "tall.x_b").string(), false);
    kglpsImportOptions options;
    // RotateYToZ turns the part so its length of 10 along y stands along z, and the top reaches z
    // 10.
    options.RotateYToZ = 1;
    options.CreateTopGroup = 0;
    kglpsImport importer{options};
    kglpsImport::ImportResult result{};
    ASSERT_EQ(importer.Import(kglString(kglWide((folder / "tall.x_b").string()).c_str()), Root(), &result), 1);
    kglLKLD_NurbsSurf* surfaces = Surfaces(Children(Root())[0]);
    double top = 0;
    for (uint32_t d = 0; d < surfaces->GetList()->GetCount(); ++d)
        for (uint32_t i = 0; i < (*surfaces->GetList())[d]->GetPoints()->GetCount(); ++i)
            top = std::max(top, (*(*surfaces->GetList())[d]->GetPoints())[i].z);
    EXPECT_NEAR(top, 10, 1e-9);
}

TEST_F(kglpsImportTest, FailedEdgesLeaveNoDescriptionUnlessAskedToKeepThem)
{
    int line = 0;
    kglpsUtils::CreateLineBody(kglVector4(0, 0, 0, 1), kglVector4(1, 0, 0, 1), &line, nullptr);
    // With KeepFailedDescs 0, the failed edge leaves no curve description; with 1, an empty one
    // stays. The import returns 1 either way.
    for (int keep : {0, 1}) {
        kglpsImportOptions options;
        options.KeepFailedDescs = keep;
        kglpsImport importer{options};
        kglTestNurbsLeaf curve(kglTestNurbsCurveKind);
        // Only the next B-curve conversion fails, so the line's single edge is the one refused.
        PK_TEST_fail_next("PK_CURVE_make_bcurve_2", PK_ERROR_geometry_failed);
        EXPECT_EQ(Testing::ImportBody(importer, line, curve.leaf), 1);
        ASSERT_EQ(curve.Kernel()->curves.GetList()->GetCount(), uint32_t(keep));
        if (keep) {
            EXPECT_EQ((*curve.Kernel()->curves.GetList())[0]->GetPoints()->GetCount(), 0u);
        }
    }
}

// The box and the sheet each go through a STEP round trip and, separately, through a binary part
// file. The box's copies must keep volume 6 and six faces; the sheet's copies must keep its area
// and one face.
TEST_F(kglpsImportTest, BodiesKeepTheirShapeThroughStepAndThroughOurPartFiles)
{
    const std::filesystem::path folder = kglpsScratchFolder("ImportStep");
    const int box = Block(1, 2, 3), sheet = SheetWithHole();
    double sheetArea = 0;
    PK_TOPOL_eval_area(sheet, &sheetArea);
    Transmit({box, sheet}, (folder / "both.x_b").string(), false);
    PK_PART_receive_o_t options{6, PK_transmit_format_xt_binary_c, PK_LOGICAL_false, PK_receive_native_c, {},
                                PK_receive_check_c};
    int n = 0;
    int* parts = nullptr;
    ASSERT_EQ(PK_PART_receive((folder / "both.x_b").c_str(), &options, &n, &parts), PK_ERROR_no_errors);
    ASSERT_EQ(n, 2);
    // Each pair holds the STEP copy first and the part-file copy second.
    const std::vector<std::pair<int, int>> pairs{
        {pk_testing::StepRoundTrip(box, (folder / "box.step").c_str()), parts[0]},
        {pk_testing::StepRoundTrip(sheet, (folder / "sheet.step").c_str()), parts[1]}};
    PK_MEMORY_free(parts);
    for (int received : {pairs[0].first, pairs[0].second}) {
        ASSERT_NE(received, 0);
        double volume = 0;
        PK_TOPOL_eval_mass_props(received, &volume);
        EXPECT_NEAR(volume, 6, 6e-9);
        EXPECT_EQ(List(PK_BODY_ask_faces, received).size(), 6u);
    }
    for (int received : {pairs[1].first, pairs[1].second}) {
        ASSERT_NE(received, 0);
        double area = 0;
        PK_TOPOL_eval_area(received, &area);
        EXPECT_NEAR(area, sheetArea, sheetArea * 1e-9);
        EXPECT_EQ(List(PK_BODY_ask_faces, received).size(), 1u);
    }
}

// A leaf of the kind in the world's root group, named and coloured.
kglLeaf* AddLeaf(kglWorld& world, int kind, const char16_t* name, kglVector4 colour)
{
    kglLeaf* leaf = kglNewLeafByKind(kind);
    world.GetRootGroup()->AddChild(leaf);
    kglpsNameTestLeaf(leaf, name, colour);
    return leaf;
}

TEST_F(kglpsImportTest, AModelInMillimetresComesBackFromItsPartFile)
{
    // The main factories are given a maker of NURBS surfaces before the surface leaf is built and
    // exported.
    kglGetMainFactories().newNSurface = [] { return new kglNSurface; };
    const std::filesystem::path folder = kglpsScratchFolder("ImportModel");
    *world.GetUnit() = 3;
    // The rail is three lines joining the four corners in turn; the same corners become the four
    // marks.
    const kglVector4 corners[] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {10, 20, 0, 1}, {10, 20, 5, 1}};
    kglLeaf* curves = AddLeaf(world, kglTestNurbsCurveKind, u"Rail", kglVector4(1, 0, 0, 1));
    auto* rail = reinterpret_cast<kglLKLD_NurbsCurve*>(curves->SendKernel(LK_MSG_GET_DATA));
    for (int i = 0; i < 3; ++i) kglpsAddTestLine(*rail, corners[i], corners[i + 1], 0);

    kglLeaf* plane = AddLeaf(world, kglTestNurbsSurfKind, u"Plate", kglVector4(0, 1, 0, 1));
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(plane->SendKernel(LK_MSG_NEW_DESC));
    // A bilinear plate from (0, 0) to (30, 30), with two points each way, clamped knots 0, 0, 1, 1
    // and order 2 in u and v.
    for (const kglVector4& p : {kglVector4(0, 0, 0, 1), kglVector4(30, 0, 0, 1), kglVector4(0, 30, 0, 1),
                                kglVector4(30, 30, 0, 1)})
        desc->GetPoints()->Append(p);
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        desc->GetKnotsU()->Append(k);
        desc->GetKnotsV()->Append(k);
    }
    *desc->GetOrderU() = *desc->GetOrderV() = 2;
    *desc->GetCountU() = *desc->GetCountV() = 2;
    const kglVector4 square[] = {{0.1, 0.1, 0, 1}, {0.9, 0.1, 0, 1}, {0.9, 0.9, 0, 1}, {0.1, 0.9, 0, 1}};
    // A square trim loop from 0.1 to 0.9 in parameter space. FindJoins2D joins the four lines'
    // ends within 1e-3.
    for (int i = 0; i < 4; ++i) kglpsAddTestLine(*desc->GetTrims(), square[i], square[(i + 1) % 4], 2);
    desc->GetTrims()->FindJoins2D(1e-3, 1e-3);
    *desc->GetFlags() = 4;

    kglLeaf* cloud = AddLeaf(world, 9, u"Marks", kglVector4(0, 0, 1, 1));
    for (const kglVector4& p : corners) kglLeafPointList(cloud)->Append(p);

    const std::string file = (folder / "model.x_t").string();
    {
        kglpsExport exporter{kglpsExportOptions()};
        // The world is exported at its unit 3, and the export returns 1.
        ASSERT_EQ(exporter.Export(world, kglString(kglWide(file).c_str())), 1);
    }
    kglWorld back;
    *back.GetUnit() = 3;
    kglpsImport importer{kglpsImportOptions()};
    kglpsImport::ImportResult result{};
    // Imported into a second world of the same unit, under a top group named after the file.
    ASSERT_EQ(importer.Import(kglString(kglWide(file).c_str()), back.GetRootGroup(), &result), 1);
    ASSERT_EQ(Children(back.GetRootGroup()).size(), 1u);
    kglNode* group = Children(back.GetRootGroup())[0];
    EXPECT_EQ(NameOf(group), kglString(u"model.x_t"));
    std::map<int, kglLeaf*> byKind;
    for (kglNode* node : Children(group)) {
        auto* leaf = static_cast<kglLeaf*>(node);
        // Leaves are keyed by the kind read through each node's kind pointer; three kinds mean
        // three leaves.
        byKind[*reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_KIND_PTR))] = leaf;
    }
    ASSERT_EQ(byKind.size(), 3u);
    const struct {
        int kind;
        const char16_t* name;
        kglVector4 colour;
    } expected[] = {{0, u"Rail", {1, 0, 0, 1}}, {1, u"Plate", {0, 1, 0, 1}}, {9, u"Marks", {0, 0, 1, 1}}};
    for (const auto& e : expected) {
        ASSERT_TRUE(byKind.count(e.kind)) << e.kind;
        EXPECT_EQ(NameOf(byKind[e.kind]), kglString(e.name));
        EXPECT_EQ(byKind[e.kind]->color.x, e.colour.x);
        EXPECT_EQ(byKind[e.kind]->color.z, e.colour.z);
    }
    auto* railBack = reinterpret_cast<kglLKLD_NurbsCurve*>(byKind[0]->SendKernel(LK_MSG_GET_DATA));
    ASSERT_EQ(railBack->GetList()->GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const kglFastMesh<kglVector4>& p = *(*railBack->GetList())[i]->GetPoints();
        ASSERT_GE(p.GetCount(), 2u);
        const kglVector4 &a = p[0], &b = p[p.GetCount() - 1];
        // Each rail line must come back from its corner to the next, the sum of absolute
        // differences within 1e-9.
        EXPECT_NEAR(std::abs(a.x - corners[i].x) + std::abs(a.y - corners[i].y) + std::abs(a.z - corners[i].z), 0, 1e-9);
        EXPECT_NEAR(std::abs(b.x - corners[i + 1].x) + std::abs(b.y - corners[i + 1].y) + std::abs(b.z - corners[i + 1].z),
                    0, 1e-9);
    }
    // The plate comes back as one description with one closed trim loop, and its points reach 0.9
    // · 30 = 27 rather than 30.
    kglLKLD_NurbsSurf* plate = Surfaces(byKind[1]);
    ASSERT_EQ(plate->GetList()->GetCount(), 1u);
    kglLKLD_NurbsCurveLoops loops;
    ASSERT_TRUE((*plate->GetList())[0]->GetTrims()->BuildLoops(&loops, 0));
    ASSERT_EQ(loops.mshLoopClosed.GetCount(), 1u);
    EXPECT_TRUE(loops.mshLoopClosed[0]);
    // The face comes back as its surface over the face's own box: the trimmed square's corner.
    EXPECT_NEAR(LargestCoordinate(byKind[1]), 27, 1e-9);
    auto* marks = kglLeafPointList(byKind[9]);
    ASSERT_EQ(marks->GetCount(), 4u);
    double sum = 0;
    for (uint32_t i = 0; i < 4; ++i) sum += (*marks)[i].x + (*marks)[i].y + (*marks)[i].z;
    // One coordinate sum per corner, 0, 10, 30 and 35, gives 75 in the unit the corners were made
    // in.
    EXPECT_NEAR(sum, 10 + 30 + 35, 1e-9);
}

}  // namespace
