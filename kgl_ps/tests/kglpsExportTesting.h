// Test access to the exporter's private steps and state, and leaves of the test kinds in a world.
#pragma once

#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/tests/kglpsTestSession.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPointList.h"
#include "scene/kglWorld.h"
#include "scene/kglLeafKernel.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestPointMesh.h"

// Static pass-throughs to the exporter's private members. Tests can read its options and scale,
// set its unit, and call its part steps one at a time. Each forwards to the member of the same
// name and returns that member's result.
struct kglpsExportTesting {
    static kglpsExportOptions& Options(kglpsExport& e) { return e.options; }
    static double Scale(kglpsExport& e) { return e.scale; }
    // Sets the unit and its factor directly. The scale is recomputed only when ScaleToMeters is
    // set; with that option off, Scale keeps whatever it held before.
    static void SetUnit(kglpsExport& e, int32_t unit, double factor)
    {
        e.unit = unit;
        e.unitFactor = factor;
        if (e.options.ScaleToMeters)
            e.SetScale();
    }
    static int GetLeafMtx(kglpsExport& e, kglLeaf* leaf, kglMatrix44* m) { return e.GetLeafMtx(leaf, m); }
    // The char16_t path is wrapped in a kglString, the form SaveParts takes.
    static int SaveParts(kglpsExport& e, const std::vector<int>& parts, const char16_t* file)
    {
        return e.SaveParts(parts, kglString(file));
    }
    static int RotatePartsZToY(kglpsExport& e, const std::vector<int>& parts) { return e.RotatePartsZToY(parts); }
    // The vector is taken by non-const reference because MakeAssembly may change it. The import
    // test saves this same vector afterwards and receives a single assembly from the file.
    static int MakeAssembly(kglpsExport& e, std::vector<int>& parts) { return e.MakeAssembly(parts); }
    static int DeleteParts(kglpsExport& e, const std::vector<int>& parts) { return e.DeleteParts(parts); }
};

// A session per test, a world of the test leaf kinds (the point-mesh kind among them), and
// bodies measured by their vertices.
class kglpsExportTest : public kglpsSessionTest {
protected:
    // The leaf kinds, the point-mesh kind included, are registered after the session starts and
    // before the world is reset, so each test begins with an empty world.
    void SetUp() override
    {
        kglpsSessionTest::SetUp();
        kglInitTestLeafKindsWithPointMesh();
        world.Reset();
    }
    // Undoes SetUp in reverse order: the world is emptied while the session is still running, then
    // the session is stopped.
    void TearDown() override
    {
        world.Reset();
        kglpsSessionTest::TearDown();
    }

    // Creates a leaf of the given kind and adds it as a child of the group, or of the world's root
    // group when no group is passed.
    kglLeaf* AddLeaf(int kind, kglGroup* group = nullptr)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        (group ? group : world.GetRootGroup())->AddChild(leaf);
        return leaf;
    }
    // Adds a leaf of kind 9 and appends each point to its point list in the order given; an empty
    // list leaves the leaf with no points.
    kglLeaf* AddPointMesh(std::initializer_list<kglVector4> points, kglGroup* group = nullptr)
    {
        kglLeaf* leaf = AddLeaf(9, group);
        kglFastMesh<kglVector4>* list = kglLeafPointList(leaf);
        for (kglVector4 p : points)
            list->Append(p);
        return leaf;
    }
    // Asks the body for its vertices and each vertex for its point, and returns the positions in
    // the order the body lists its vertices. Each vector is built from x, y and z alone.
    static std::vector<kglVector4> Vertices(int body)
    {
        std::vector<kglVector4> out;
        for (int vertex : List(PK_BODY_ask_vertices, body)) {
            int point = 0;
            PK_VERTEX_ask_point(vertex, &point);
            PK_POINT_sf_t sf{};
            PK_POINT_ask(point, &sf);
            out.emplace_back(sf.position.coord[0], sf.position.coord[1], sf.position.coord[2]);
        }
        return out;
    }

    kglWorld world;
};
