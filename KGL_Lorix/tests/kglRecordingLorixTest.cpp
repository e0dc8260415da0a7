// The recording display object: what drawing code asked for, without a context.
#include "KGL_Lorix/kglRecordingLorix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

TEST(RecordingLorix, RecordsPrimitivesWithColoursAndNames)
{
    kglRecordingLorix lorix;
    int marker = 0;
    lorix.InitNames();
    lorix.PushNamePtr(&marker);
    lorix.PushName(3);
    lorix.VertexColor3(1, 0, 0);
    EXPECT_EQ(lorix.BeginPrimitive(kglLX_Lines, 2), 0);  // as the display object: 0 always
    EXPECT_EQ(lorix.GetLastError(), kglLX_OK);
    lorix.AddVertex(kglVector4(1, 2, 3, 1));
    lorix.VertexColor4v(std::array<double, 4>{0, 1, 0, 0.5}.data());
    lorix.AddVertex(kglVector2(4, 5));
    lorix.EndPrimitive();
    lorix.LoadName(4);
    lorix.BeginPrimitive(kglLX_Points, 1);
    lorix.VertexNormal3(0, 0, 2);
    lorix.AddVertex3v(std::array<double, 3>{7, 8, 9}.data());
    lorix.EndPrimitive();
    lorix.PopName();

    std::vector<kglRecordingLorix::Primitive> primitives = lorix.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    const auto& lines = primitives[0];
    EXPECT_EQ(lines.kind, kglLX_Lines);
    EXPECT_EQ(lines.names, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&marker), 3}));
    EXPECT_EQ(lines.vertices, (std::vector<kglVector4>{{1, 2, 3, 1}, {4, 5, 0, 1}}));
    EXPECT_EQ(lines.colours, (std::vector<kglVector4>{{1, 0, 0, 1}, {0, 1, 0, 0.5}}));
    const auto& points = primitives[1];
    EXPECT_EQ(points.names, (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(&marker), 4}));
    EXPECT_EQ(points.vertices, (std::vector<kglVector4>{{7, 8, 9, 1}}));
    EXPECT_EQ(lorix.GetCurrentColor(), kglVector4(0, 1, 0, 0.5));

    const auto& records = lorix.Records();
    auto normal = std::find_if(records.begin(), records.end(),
                               [](const kglLX_Record& r) { return r.op == kglLX_RecordOp::Normal; });
    ASSERT_NE(normal, records.end());
    EXPECT_EQ(normal->value, kglVector4(0, 0, 2, 0));

    EXPECT_EQ(lorix.BeginPrimitive(kglLX_Primitives(9), 0), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    lorix.ClearRecords();
    EXPECT_TRUE(lorix.Records().empty());
}

// Services keep the display object's rules; only actual changes are recorded.
TEST(RecordingLorix, RecordsServiceChanges)
{
    kglRecordingLorix lorix;
    auto changes = [&lorix] {
        std::vector<std::pair<uint32_t, int>> list;
        for (const kglLX_Record& r : lorix.Records())
            if (r.op == kglLX_RecordOp::Service)
                list.emplace_back(r.code, r.on);
        lorix.ClearRecords();
        return list;
    };
    using Changes = std::vector<std::pair<uint32_t, int>>;

    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_DepthWrite), 1);
    EXPECT_EQ(lorix.EnableService(kglLX_Lighting | kglLX_DepthWrite, 1), 1);
    EXPECT_EQ(changes(), (Changes{{kglLX_Lighting, 1}}));

    EXPECT_EQ(lorix.PushAndEnableService(kglLX_Lighting, 0), 1);
    EXPECT_EQ(lorix.PopService(kglLX_Lighting), 1);
    EXPECT_EQ(changes(), (Changes{{kglLX_Lighting, 0}, {kglLX_Lighting, 1}}));

    EXPECT_EQ(lorix.PushServicesDE(kglLX_Lighting, kglLX_Blend), 1);
    EXPECT_EQ(lorix.PopServices(), 1);
    EXPECT_EQ(changes(), (Changes{{kglLX_Lighting, 0}, {kglLX_Blend, 1}, {kglLX_Lighting, 1}, {kglLX_Blend, 0}}));
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Lighting), 1);

    EXPECT_EQ(lorix.EnableService(1u << 13, 1), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_TRUE(changes().empty());
}

}  // namespace
