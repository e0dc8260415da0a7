// An independent check of the DXF reader: drawings written by ezdxf as R12, R2000 and R2018
// files, ASCII and binary, import to the entities ezdxf itself reads back from them (kinds in
// order, layers, a characteristic point and a count of each).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"

namespace {

// One line of ezdxf's listing: KIND LAYER X Y Z COUNT.
struct Entity {
    std::string kind, layer;
    kglVector4 point{0, 0, 0, 1};
    uint32_t count = 0;
};

std::vector<Entity> Listing(const std::string& path)
{
    std::vector<Entity> entities;
    std::ifstream in(path);
    Entity e;
    while (in >> e.kind >> e.layer >> e.point.x >> e.point.y >> e.point.z >> e.count) {
        // A run of faces is one mesh here, counting its faces.
        if (e.kind == "3DFACE" && !entities.empty() && entities.back().kind == "3DFACE")
            entities.back().count++;
        else
            entities.push_back(e);
    }
    return entities;
}

bool Near(const kglVector4& a, const kglVector4& b)
{
    return a.Distance(b) < 1e-9;
}

// The point of the leaf that ezdxf's listing gives for its kind, and the leaf's count.
void Compare(const Entity& expected, kglLeaf* leaf)
{
    SCOPED_TRACE(expected.kind);
    ASSERT_NE(nullptr, leaf);
    std::string name = DxfTestImport::Name(leaf);
    std::string kind = expected.kind == "3DFACE" ? "3DFACEs" : expected.kind;
    for (char& c : kind)
        c = c == '_' ? ' ' : c;
    EXPECT_EQ(kind, name);
    EXPECT_EQ(expected.layer, DxfTestImport::LayerName(leaf));
    if (expected.kind == "3DFACE") {
        kglLKLD_PolyMesh* mesh = DxfTestImport::Mesh(leaf);
        EXPECT_EQ(expected.count, mesh->GetFaceCount());
        kglFastMesh<kglVector4> points;
        mesh->GetVertPositions(&points, 1);
        bool found = false;
        for (const kglVector4& p : points)
            found |= Near(expected.point, p);
        EXPECT_TRUE(found);
        return;
    }
    kglLKLD_NurbsCurveDesc* curve = DxfTestImport::Curve(leaf);
    ASSERT_NE(nullptr, curve);
    const kglFastMesh<kglVector4>& points = curve->mshPoints;
    if (expected.kind == "CIRCLE") {
        kglVector4 centre(0, 0, 0, 1);
        for (uint32_t i = 0; i + 1 < points.GetCount(); i++)
            centre += points[i] * (1.0 / (points.GetCount() - 1));
        EXPECT_TRUE(Near(expected.point, centre));
        return;
    }
    EXPECT_TRUE(Near(expected.point, points[0]));
    if (expected.kind != "ARC" && expected.kind != "ELLIPSE") {
        EXPECT_EQ(expected.count, points.GetCount());
    }
}

TEST(DxfEzdxfTest, DrawingsOfEveryReleaseAndFormImportAsEzdxfReadsThem)
{
    DxfTestImport scratch;
    std::string command = std::string(ORDALIS_PYTHON3) + " " + DXF_EZDXF_SCRIPT + " " + scratch.folder;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    for (const char* version : {"R12", "R2000", "R2018"})
        for (const char* form : {"asc", "bin"}) {
            std::string name = scratch.folder + version + "-" + form;
            SCOPED_TRACE(name);
            std::vector<Entity> expected = Listing(name + ".txt");
            ASSERT_GE(expected.size(), 7u);
            std::ifstream in(name + ".dxf", std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            DxfTestImport t;
            ASSERT_EQ(1, t.Import(bytes.str()));
            EXPECT_EQ(std::string(form) == "bin" ? (std::string(version) == "R12" ? 1 : 2) : 0, t.reader.binary);
            ASSERT_EQ(expected.size(), t.ChildCount());
            for (uint32_t i = 0; i < expected.size(); i++)
                Compare(expected[i], t.Leaf(i));
        }
}

}  // namespace
