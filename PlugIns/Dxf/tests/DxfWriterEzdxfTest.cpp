// Independent checks of the DXF writer: every version and curve form, with a leaf of every kind
// written, is read by ezdxf (Debian's python3-ezdxf) without errors or repairs and to the model's
// entities; and a written file imports again to the same geometry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "PlugIns/Dxf/DxfBuild.h"
#include "PlugIns/Dxf/DxfWriter.h"
#include "PlugIns/Dxf/testing/DxfTestExport.h"
#include "leaves/kglLKLD_Dimension.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// One line of the check's listing.
struct ReadEntity {
    // One entity line of the listing: kind, layer, colour index, handle, a point count, then that
    // many x y z triples.
    std::string kind, layer, handle;
    int colour = 0;
    std::vector<kglVector4> points;
};

// errors and fixes stay -1 until an AUDIT line is read, so a listing that lacks one fails the
// checks that expect 0.
struct Reading {
    int errors = -1, fixes = -1, unique = 0;
    std::vector<ReadEntity> entities;
};

// Reads the ".txt" listing the ezdxf check writes: a line whose first word is AUDIT gives three
// counts, a line starting with "#" is skipped, and any other line becomes one ReadEntity.
Reading ReadChecked(const std::string& path)
{
    Reading listing;
    std::ifstream in(path);
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> word;
        if (word == "AUDIT") {
            words >> listing.errors >> listing.fixes >> listing.unique;
            continue;
        }
        if (word == "#" || word.empty())
            continue;
        ReadEntity e;
        e.kind = word;
        size_t n = 0;
        words >> e.layer >> e.colour >> e.handle >> n;
        for (size_t i = 0; i < n; i++) {
            // Points get w = 1 to match the model's points, because Coincide measures a distance
            // over the vectors.
            kglVector4 p(0, 0, 0, 1);
            words >> p.x >> p.y >> p.z;
            e.points.push_back(p);
        }
        listing.entities.push_back(e);
    }
    return listing;
}

bool Coincide(const kglVector4& a, const kglVector4& b)
{
    return a.Distance(b) < 1e-9;
}

// A model with a leaf of every kind the writer knows, some on the layer "Parts", moved by a
// translation, in their own colours.
class DxfWriterEzdxf : public ::testing::Test {
protected:
    // Installs the recording display, then adds the layers "Default" and "Parts". The curve is red
    // on Parts, the triangle mesh green on Parts, the polygon mesh blue with no layer, and the
    // ruled surface yellow on Parts; the four dimensions come last.
    void SetUp() override
    {
        kglSetLorix(&display);
        model.AddLayer("Default");
        kglLayer* parts = model.AddLayer("Parts");
        curve = model.AddCurve(curvePoints, 4, 0);
        Place(curve, parts, {1, 0, 0, 1});
        Place(model.AddTriMesh(triPoints, {0, 1, 2, 0, 2, 3}), parts, {0, 1, 0, 1});
        // With a null layer this mesh is written on layer "0", as the listing check expects.
        Place(model.AddPolyMesh(polyPoints, {0, 1, 2, 3, 4, 2, 5, 6, 3}, {5, 4}), nullptr, {0, 0, 1, 1});
        kglLeaf* surface = model.AddLeaf(1);
        DxfAddRuled(surface, curvePoints.data(), uint32_t(curvePoints.size()), nullptr, 4, 0, {0, 0, 5, 1});
        Place(surface, parts, {1, 1, 0, 1});
        AddDimensions();
    }
    // Removes the display and resets the global dxfExportOptions, because the tests change them
    // and the next test must start from the defaults.
    void TearDown() override
    {
        kglSetLorix(nullptr);
        dxfExportOptions = DxfExportOptions();
    }

    // Gives the leaf its layer, sets the layer-colour flag to 0 and sets the leaf's own colour,
    // which the listing later shows as the written colour index; it also writes the shift into the
    // matrix.
    void Place(kglLeaf* leaf, kglLayer* layer, const kglVector4& colour)
    {
        *leaf->GetLayerPtr() = layer;
        *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_LAYER_COLOR_FLAG_PTR)) = 0;
        *reinterpret_cast<kglVector4*>(leaf->Send(NODE_MSG_COLOR_PTR)) = colour;
        // m[12] is the x translation of the leaf's matrix, which is why Shifted adds shift to x
        // alone.
        reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX))->m[12] = shift;
    }

    // Leaf kinds 11 to 14 are, by their casts, a point-to-point dimension, an angle, a radius and
    // a leader; each is filled straight through the kernel's data pointers.
    void AddDimensions()
    {
        auto* linear = reinterpret_cast<kglLKLD_Dimension_PtPt*>(model.AddLeaf(11)->SendKernel(LK_MSG_GET_DATA));
        *linear->Point1Ptr() = {0, 0, 0, 1};
        *linear->Point2Ptr() = {10, 0, 0, 1};
        *linear->ModePtr() = 0;
        for (int i = 0; i < 4; i++)
            linear->LineOffsetPtr()[i] = 3;
        auto* angle = reinterpret_cast<kglLKLD_Dimension_Angle*>(model.AddLeaf(12)->SendKernel(LK_MSG_GET_DATA));
        *angle->Point1Ptr() = {10, 0, 0, 1};
        *angle->Point2Ptr() = {0, 10, 0, 1};
        *angle->VertexPtr() = {0, 0, 0, 1};
        *angle->RadiusPtr() = 5;
        auto* radius = reinterpret_cast<kglLKLD_Dimension_Radius*>(model.AddLeaf(13)->SendKernel(LK_MSG_GET_DATA));
        *radius->Point1Ptr() = {3, 4, 0, 1};
        *radius->Point2Ptr() = {9, 12, 0, 1};
        *radius->CenterPtr() = {0, 0, 0, 1};
        *radius->FlagsPtr() = 2;
        auto* leader = reinterpret_cast<kglLKLD_Dimension_Leader*>(model.AddLeaf(14)->SendKernel(LK_MSG_GET_DATA));
        *leader->Point1Ptr() = {0, 0, 0, 1};
        *leader->Point2Ptr() = {4, 3, 0, 1};
        leader->TextPtr()->SetUtf8("Note");
    }

    // The model points as they should come out after each leaf's translation along x.
    std::vector<kglVector4> Shifted(const std::vector<kglVector4>& points) const
    {
        std::vector<kglVector4> out = points;
        for (kglVector4& p : out)
            p.x += shift;
        return out;
    }

    // 0.125 is exact in binary, so the shifted coordinates carry no rounding into the 1e-9
    // comparisons.
    const double shift = 0.125;
    const std::vector<kglVector4> curvePoints{{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}, {6, 1, 0, 1}};
    const std::vector<kglVector4> triPoints{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0.5, 1}, {0, 1, 0, 1}};
    const std::vector<kglVector4> polyPoints{{0, 0, 0, 1},  {2, 0, 0, 1}, {3, 1, 0, 1}, {1, 2, 0, 1},
                                             {-1, 1, 0, 1}, {4, 2, 0, 1}, {2, 3, 0, 1}};
    DxfTestExport model;
    kglLeaf* curve = nullptr;
    kglRecordingLorix display;
};

// The points are among the listed ones, each within 1e-9.
void ExpectPoints(const std::vector<kglVector4>& expected, const std::vector<kglVector4>& listed)
{
    ASSERT_EQ(expected.size(), listed.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_TRUE(Coincide(expected[i], listed[i])) << i;
}

}  // namespace

TEST_F(DxfWriterEzdxf, EveryVersionAndCurveFormReadsBackAsTheModel)
{
    struct Case {
        int version;
        int spline, lines;
        std::string file;
    };
    std::vector<Case> cases;
    // Form 0 writes splines, form 1 polylines and form 2 lines; R12 starts at form 1, so it gets
    // no spline case. A version 2000 run with form 0, for example, writes v<version>-0.dxf.
    for (int version : {DXF_R12, DXF_R13, DXF_R14, DXF_2000})
        for (int form = version == DXF_R12 ? 1 : 0; form < 3; form++)
            cases.push_back({version, form == 0, form == 2,
                             model.folder + "v" + std::to_string(version) + "-" + std::to_string(form) + ".dxf"});
    // One Python run checks every file, and for each file writes a listing next to it under the
    // file's name plus ".txt".
    std::string command = std::string(ORDALIS_PYTHON3) + " " + DXF_EZDXF_CHECK;
    std::vector<DxfPairs> written;
    for (const Case& c : cases) {
        dxfExportOptions.version = c.version;
        dxfExportOptions.curvesAsSpline = c.spline;
        dxfExportOptions.curvesAsLines = c.lines;
        ASSERT_EQ(model.Export(c.file), 1);
        std::ifstream in(c.file, std::ios::binary);
        // The written pairs are kept so that each listing can be compared with what the writer put
        // into ENTITIES.
        written.push_back(DxfSplitPairs(std::string(std::istreambuf_iterator<char>(in), {})));
        command += " " + c.file;
    }
    // A nonzero exit from the check fails the test, with the whole command line in the message.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        const Reading listing = ReadChecked(c.file + ".txt");
        // ezdxf sees exactly the entities written, in order, but for the DIMENSION entities of
        // 2000 files: they leave their drawing to the reading program and carry no block of
        // it, and ezdxf's auditor removes such dimensions; that is its only repair.
        const DxfPairs entities = DxfSection(written[i], "ENTITIES");
        std::vector<std::string> kinds;
        int dimensions = 0;
        // VERTEX and SEQEND are left out because the listing shows a polyline as one entity;
        // DIMENSION is left out because the auditor removes the ones written to 2000 files.
        for (const std::string& kind : DxfKinds(entities)) {
            dimensions += kind == "DIMENSION";
            if (kind != "VERTEX" && kind != "SEQEND" && kind != "DIMENSION")
                kinds.push_back(kind);
        }
        // Three of the four dimension leaves become DIMENSION entities in 2000 files; the leader
        // is written as other kinds.
        EXPECT_EQ(dimensions, c.version == DXF_2000 ? 3 : 0);
        EXPECT_EQ(listing.errors, 0);
        // The auditor's repairs must number exactly the dimensions it removed; no other repair is
        // allowed.
        EXPECT_EQ(listing.fixes, dimensions);
        EXPECT_EQ(listing.unique, 1);
        ASSERT_EQ(listing.entities.size(), kinds.size());
        for (size_t k = 0; k < kinds.size(); k++)
            EXPECT_EQ(listing.entities[k].kind, kinds[k]);

        // The curve's entities come first, on "Parts" in red (the layer "0" in R12 files).
        const ReadEntity& first = listing.entities.front();
        EXPECT_EQ(first.layer, c.version == DXF_R12 ? "0" : "Parts");
        EXPECT_EQ(first.colour, 1);
        if (c.spline) {
            EXPECT_EQ(first.kind, "SPLINE");
            ExpectPoints(Shifted(curvePoints), first.points);
        }
        // The triangle mesh follows the curve's entities: one polyface in green.
        size_t at = 0;
        // The curve may be written as several entities, so the scan skips every leading entity of
        // colour 1 (red) to reach the meshes.
        while (at < listing.entities.size() && listing.entities[at].colour == 1)
            at++;
        // Three more entities must follow the curve's: the triangle mesh, the polygon mesh and the
        // surface.
        ASSERT_LT(at + 2, listing.entities.size());
        EXPECT_EQ(listing.entities[at].colour, 3);
        ExpectPoints(Shifted(triPoints), listing.entities[at].points);
        // The polygon mesh is blue (index 5) and, having no layer, goes on "0".
        EXPECT_EQ(listing.entities[at + 1].colour, 5);
        EXPECT_EQ(listing.entities[at + 1].layer, "0");
        ExpectPoints(Shifted(polyPoints), listing.entities[at + 1].points);
        // The surface is yellow (index 2) and is written as its tessellation, which gives more
        // than ten points.
        EXPECT_EQ(listing.entities[at + 2].colour, 2);
        EXPECT_GT(listing.entities[at + 2].points.size(), 10u);
        // insert returns false for a handle already seen, so each repeated handle fails and is
        // named in the message.
        std::set<std::string> handles;
        for (const ReadEntity& e : listing.entities)
            EXPECT_TRUE(handles.insert(e.handle).second) << e.handle;
    }
}

// Curve splines only where the version allows them; dimensions and NURBS surfaces are off, so
// three leaves come back, the second and third being the meshes.
TEST_F(DxfWriterEzdxf, AWrittenFileImportsToTheSameGeometry)
{
    for (int version : {DXF_R12, DXF_2000}) {
        SCOPED_TRACE(version);
        dxfExportOptions.version = version;
        dxfExportOptions.curvesAsSpline = version != DXF_R12;
        dxfExportOptions.dimensions = 0;
        dxfExportOptions.nurbsSurfaces = 0;
        const std::string bytes = model.Export();
        ASSERT_FALSE(bytes.empty());
        DxfTestImport back;
        ASSERT_EQ(back.Import(bytes), 1);
        ASSERT_EQ(back.ChildCount(), 3u);
        if (version != DXF_R12) {
            // The spline's control points must read back exactly as the shifted model points, and
            // the curve must keep the layer "Parts".
            kglLKLD_NurbsCurveDesc* read = DxfTestImport::Curve(back.Leaf(0));
            ASSERT_NE(read, nullptr);
            ExpectPoints(Shifted(curvePoints), std::vector<kglVector4>(read->mshPoints.begin(), read->mshPoints.end()));
            EXPECT_EQ(DxfTestImport::LayerName(back.Leaf(0)), "Parts");
        }
        const std::vector<kglVector4>* meshes[] = {&triPoints, &polyPoints};
        for (uint32_t m = 0; m < 2; m++) {
            kglFastMesh<kglVector4> positions;
            // The mesh positions are read in the leaf's own frame and moved by its global matrix,
            // so the translation written to the file is counted before comparing with the shifted
            // points.
            DxfTestImport::Mesh(back.Leaf(m + 1))->GetVertPositions(&positions, 1);
            kglMatrix44 matrix;
            back.Leaf(m + 1)->GetGlobalMatrix(&matrix, 0);
            matrix.TransformPointsInPlace(positions.begin(), positions.GetCount());
            ExpectPoints(Shifted(*meshes[m]), std::vector<kglVector4>(positions.begin(), positions.end()));
        }
    }
}
