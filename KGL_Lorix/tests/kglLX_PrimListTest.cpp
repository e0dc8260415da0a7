// The in-memory primitive recorder, replayed into the recording display object (no OpenGL).
#include <gmock/gmock.h>

#include <vector>

#include "KGL_Lorix/kglLX_PrimList.h"
#include "KGL_Lorix/kglRecordingLorix.h"

namespace {

using Op = kglLX_RecordOp;

// A vertex given outside Begin and End is refused with 0 and stores nothing. Inside a primitive
// with no attribute flags, a vertex takes 3 floats, its position only.
TEST(PrimList, StoresOnlyInsideAPrimitive)
{
    kglLX_PrimList list;
    EXPECT_EQ(list.Vertex(1, 2, 3), 0);
    EXPECT_EQ(list.Data().GetCount(), 0u);
    EXPECT_EQ(list.IsEmpty(), 1);

    list.Begin(kglLX_Lines, 0);
    list.Vertex(1, 2, 3);
    list.End();
    EXPECT_EQ(list.Data().GetCount(), 3u);
    EXPECT_EQ(list.IsEmpty(), 1);  // one line of one vertex draws nothing
    list.Begin(kglLX_Points, 0);
    list.Vertex(0, 0, 0);
    list.End();
    EXPECT_EQ(list.IsEmpty(), 0);
    list.Reset();
    EXPECT_EQ(list.IsEmpty(), 1);
    EXPECT_EQ(list.Entries().GetCount(), 0u);
}

TEST(PrimList, LayoutsAndReplay)
{
    kglLX_PrimList list;
    // With normals, colours and texture coordinates a vertex takes 3 + 3 + 4 + 2 = 12 floats, so
    // the two vertices below make 24.
    list.Begin(kglLX_Triangles, kglLX_PrimNormals | kglLX_PrimColours | kglLX_PrimTexCoords);
    list.Normal(0, 0, 1);
    list.Color(1, 0, 0, 1);
    list.TexCoord(0.5f, 0.25f);
    list.Vertex(1, 2, 3);
    list.Color(0, 1, 0, 1);
    list.Vertex(4, 5, 6);
    list.End();
    EXPECT_EQ(list.Data().GetCount(), 24u);  // 12 floats a vertex
    // A colour-only layout takes 3 + 4 = 7 floats a vertex, and the normal given below is dropped.
    list.Begin(kglLX_Lines, kglLX_PrimColours);
    list.Normal(9, 9, 9);  // not in this layout
    list.Color(0, 0, 1, 1);
    list.Vertex(7, 8, 9);
    list.End();
    EXPECT_EQ(list.Data().GetCount(), 24u + 7u);

    // Translate moves positions only, so (1,2,3) becomes (2,4,6). The replay repeats the normal
    // and texture coordinate before the second vertex because each stored vertex carries its own.
    list.Translate(1, 2, 3);
    kglRecordingLorix lorix;
    list.Draw(lorix);
    std::vector<Op> ops;
    for (const kglLX_Record& r : lorix.Records())
        ops.push_back(r.op);
    EXPECT_THAT(ops, testing::ElementsAre(Op::Begin, Op::Normal, Op::Color, Op::TexCoord, Op::Vertex, Op::Normal,
                                          Op::Color, Op::TexCoord, Op::Vertex, Op::End, Op::Begin, Op::Color,
                                          Op::Vertex, Op::End));
    const auto& r = lorix.Records();
    EXPECT_EQ(r[0].code, kglLX_Triangles);
    EXPECT_EQ(r[1].value, kglVector4(0, 0, 1, 0));  // normals do not move
    EXPECT_EQ(r[3].value, kglVector4(0.5, 0.25, 0, 0));
    EXPECT_EQ(r[4].value, kglVector4(2, 4, 6, 1));
    EXPECT_EQ(r[6].value, kglVector4(0, 1, 0, 1));
    EXPECT_EQ(r[8].value, kglVector4(5, 7, 9, 1));
    EXPECT_EQ(r[12].value, kglVector4(8, 10, 12, 1));

    kglMatrix44 m;
    m.Translate(kglVector4(-1, -2, -3, 1));
    // The matrix undoes the translation. Scaling by 2 then gives x = 2 at float 0, and turns float
    // 26, the z of the line's vertex (9), into 18.
    list.Xform(m);
    list.Scale(2, 2, 2);
    EXPECT_EQ(list.Data()[0], 2.0f);
    EXPECT_EQ(list.Data()[24 + 2], 18.0f);
}

// Appending takes the other list's closed primitives only.
TEST(PrimList, AppendTakesClosedPrimitives)
{
    kglLX_PrimList a, b;
    b.Begin(kglLX_Points, 0);
    b.Vertex(1, 1, 1);
    b.End();
    b.Begin(kglLX_Points, kglLX_PrimNormals);
    b.Vertex(2, 2, 2);  // left open
    a.Begin(kglLX_Lines, 0);
    a.Vertex(0, 0, 0);
    EXPECT_EQ(a.Append(&b), 1);
    EXPECT_EQ(a.Entries().GetCount(), 2u);
    EXPECT_EQ(a.Data().GetCount(), 6u);
    EXPECT_EQ(a.Entries()[0].count, 1u);
    // Appending a list to itself doubles its data from 6 floats to 12, and a null list still
    // returns 1.
    EXPECT_EQ(a.Append(&a), 1);
    EXPECT_EQ(a.Data().GetCount(), 12u);
    EXPECT_EQ(a.Append(nullptr), 1);
}

}  // namespace
