// The recording display object: what drawing code asked for, without a context.
#include "KGL_Lorix/kglRecordingLorix.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"
#include "kits/img/kglImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

TEST(RecordingLorix, RecordsPrimitivesWithColoursAndNames)
{
    kglRecordingLorix lorix;
    int marker = 0;
    // InitNames empties the name stack here, so the first primitive's names are exactly the two
    // pushed below.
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
    // The current colour is the last one set, and it carries past the second primitive even though
    // that primitive set none.
    EXPECT_EQ(lorix.GetCurrentColor(), kglVector4(0, 1, 0, 0.5));

    const auto& records = lorix.Records();
    auto normal = std::find_if(records.begin(), records.end(),
                               [](const kglLX_Record& r) { return r.op == kglLX_RecordOp::Normal; });
    ASSERT_NE(normal, records.end());
    EXPECT_EQ(normal->value, kglVector4(0, 0, 2, 0));

    // An out-of-range kind still returns 0, as the valid call did, so only GetLastError tells the
    // failure apart.
    EXPECT_EQ(lorix.BeginPrimitive(kglLX_Primitives(9), 0), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    lorix.ClearRecords();
    EXPECT_TRUE(lorix.Records().empty());
}

// Services keep the display object's rules; only actual changes are recorded.
TEST(RecordingLorix, RecordsServiceChanges)
{
    kglRecordingLorix lorix;
    // Collects the service records as (code, on) pairs and then clears all records, so each check
    // below sees only the changes since the previous one.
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

    // Pushing and disabling Lighting, then popping, leaves two records: off, then back on.
    EXPECT_EQ(lorix.PushAndEnableService(kglLX_Lighting, 0), 1);
    EXPECT_EQ(lorix.PopService(kglLX_Lighting), 1);
    EXPECT_EQ(changes(), (Changes{{kglLX_Lighting, 0}, {kglLX_Lighting, 1}}));

    EXPECT_EQ(lorix.PushServicesDE(kglLX_Lighting, kglLX_Blend), 1);
    EXPECT_EQ(lorix.PopServices(), 1);
    EXPECT_EQ(changes(), (Changes{{kglLX_Lighting, 0}, {kglLX_Blend, 1}, {kglLX_Lighting, 1}, {kglLX_Blend, 0}}));
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Lighting), 1);

    // A mask bit the object rejects returns 0, sets BadEnum and leaves no record.
    EXPECT_EQ(lorix.EnableService(1u << 13, 1), 0);
    EXPECT_EQ(lorix.GetLastError(), kglLX_BadEnum);
    EXPECT_TRUE(changes().empty());
}

// Matrix, state, light, material, texture, list, block and text calls each leave one record
// with what they were given.
TEST(RecordingLorix, RecordsStateCalls)
{
    kglRecordingLorix lorix;
    kglMatrix44 m;
    m.Translate({1, 2, 3, 1});
    lorix.MatrixMode(kglLX_Projection);
    lorix.LoadIdentity();
    lorix.SetOrtho(0, 64, 0, 48, -1, 1);
    lorix.LoadMatrix(m);
    lorix.MultMatrix(m);
    lorix.Translate(1, 2, 3);
    lorix.Scale(2, 2, 2);
    const unsigned char pattern[8] = {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0};
    lorix.SetPolygonStipple(pattern);
    lorix.SetPolygonMode(kglLX_Line);
    lorix.SetPolygonCull(kglLX_CullBack);
    lorix.SetLineStipple(17);
    kglLX_Light light;
    light.type = kglLX_SpotLight;
    lorix.SetLight(3, light);
    lorix.SetAmbientLight({0.2, 0.2, 0.2, 1});
    lorix.SetMaterial({{1, 0.5, 0.25, 0.6}, 0.4});
    kglLX_Texture texture = lorix.CreateTexture(kglImage(), 256, 0);
    lorix.SetTexture(texture);
    // Any address serves as a list here; record 16 is checked to hold the pointer as given.
    auto* list = reinterpret_cast<const kglLX_DisplayList*>(&m);
    lorix.ExecuteDisplayList(list);
    // A null block still leaves an ExecuteBlock record, as the op list shows.
    lorix.ExecuteDisplayBlock(nullptr);
    lorix.SetFogColor({1, 1, 1, 0.3});
    lorix.Text({5, 6, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, u"abc", 0xFFFFFFFFu);

    using Op = kglLX_RecordOp;
    std::vector<Op> ops;
    for (const kglLX_Record& r : lorix.Records()) ops.push_back(r.op);
    // One record per call, in call order; the indexes checked below come from this list.
    EXPECT_EQ(ops, (std::vector<Op>{Op::MatrixMode, Op::LoadIdentity, Op::Ortho, Op::LoadMatrix, Op::MultMatrix,
                                    Op::Translate, Op::Scale, Op::State, Op::State, Op::State, Op::State, Op::Light,
                                    Op::Ambient, Op::Material, Op::CreateTexture, Op::Texture, Op::ExecuteList,
                                    Op::ExecuteBlock, Op::State, Op::Text}));
    const auto& r = lorix.Records();
    EXPECT_EQ(r[0].code, kglLX_Projection);
    EXPECT_EQ(r[2].value, kglVector4(0, 64, 0, 48));
    EXPECT_EQ(r[2].value2, kglVector4(-1, 1, 0, 0));
    EXPECT_EQ(r[4].matrix, m);
    EXPECT_EQ(r[7].name, 0x0022008800220088u);
    EXPECT_EQ(lorix.StateValues(kglLX_StatePolygonMode), std::vector<double>{1});
    EXPECT_EQ(lorix.StateValues(kglLX_StatePolygonCull), std::vector<double>{2});
    EXPECT_EQ(lorix.StateValues(kglLX_StateLineStipple), std::vector<double>{17});
    EXPECT_EQ(r[11].code, 3u);
    EXPECT_EQ(r[11].light.type, kglLX_SpotLight);
    EXPECT_EQ(r[13].value, kglVector4(1, 0.5, 0.25, 0.6));
    EXPECT_EQ(r[13].value2.x, 0.4);
    EXPECT_NE(texture, nullptr);
    EXPECT_EQ(r[15].object, texture);
    EXPECT_EQ(r[16].object, list);
    kglVector4 fog;
    lorix.GetFogColor(fog);
    EXPECT_EQ(fog, kglVector4(1, 1, 1, 0.3));
    EXPECT_EQ(r[19].text, u"abc");
    EXPECT_EQ(r[19].value, kglVector4(5, 6, 0, 1));
}

TEST(RecordingLorix, AnswersExtensionQueriesFromItsMask)
{
    // A default-constructed object has no mask bits, so every query answers 0.
    EXPECT_EQ(kglRecordingLorix().QueryExtensionsDisabled(kglLX_NoLineWidth), 0);
    kglRecordingLorix lorix(kglLX_NoLineWidth | kglLX_NoSavedBuffer);
    EXPECT_EQ(lorix.QueryExtensionsDisabled(kglLX_NoLineWidth), 1);
    // Every bit asked must be in the mask: NoShaderObjects is not, so the answer is 0.
    EXPECT_EQ(lorix.QueryExtensionsDisabled(kglLX_NoLineWidth | kglLX_NoShaderObjects), 0);
    const kglLorix& display = lorix;  // asked through the display object, as drawing code does
    EXPECT_EQ(display.QueryExtensionsDisabled(kglLX_NoSavedBuffer), 1);
}

// Without a library the recording object projects through the view transform it was given.
TEST(RecordingLorix, ProjectsThroughItsViewTransform)
{
    kglRecordingLorix lorix;
    kglLX_ViewXform xform;
    xform.width = 64;
    xform.height = 48;
    // Trace: (1, -1, 0) scaled by 0.5 is (0.5, -0.5, 0); mapped to the 64 by 48 window that is x =
    // (0.5+1)/2*64 = 48, y = (-0.5+1)/2*48 = 12 and z = (0+1)/2 = 0.5.
    xform.combined.Scale({0.5, 0.5, 0.5, 1});
    lorix.SetViewXform(xform);
    kglVector4 in(1, -1, 0, 1), window, back;
    ASSERT_EQ(lorix.Project(nullptr, &in, &window, 1), 1);
    EXPECT_EQ(window, kglVector4(48, 12, 0.5, 1));
    ASSERT_EQ(lorix.UnProject(nullptr, &window, &back, 1), 1);
    EXPECT_EQ(back, in);
    // A world length of 1 spans 0.5 after the scale, which is 0.5*64/2 = 16 window units, so 16
    // window units are 1.0.
    EXPECT_DOUBLE_EQ(lorix.VLenToWLen(in, 16), 1.0);
}

// Passing on, the calls reach the opened library: the triangle lights its pixels and the
// service states are the library's.
TEST_F(LorixTest, RecordingObjectPassesCallsOn)
{
    UsePixelSpace();
    // The recorder wraps the fixture's opened lorix with an empty mask; each call is both recorded
    // and passed on.
    kglRecordingLorix recorder(lorix, 0);
    // With lighting off, the pixel can be expected to show the flat green vertex colour.
    recorder.EnableService(kglLX_Lighting, 0);
    recorder.VertexColor3(0, 1, 0);
    recorder.BeginPrimitive(kglLX_Triangles, 3);
    recorder.AddVertex3(10, 10, 0);
    recorder.AddVertex3(30, 10, 0);
    recorder.AddVertex3(10, 30, 0);
    recorder.EndPrimitive();
    // (14, 14) lies inside the triangle (10,10), (30,10), (10,30), since 14 + 14 - 20 = 8 is less
    // than 20.
    EXPECT_TRUE(ColourNear(PixelAt(14, 14), kglRGBA{0, 255, 0, 255}, 2));
    ASSERT_EQ(recorder.Primitives().size(), 1u);
    EXPECT_EQ(recorder.Primitives()[0].vertices.size(), 3u);

    recorder.EnableService(kglLX_Blend, 1);
    // A service enabled through the recorder reads back as enabled from the library itself.
    EXPECT_EQ(lorix.IsServiceEnabled(kglLX_Blend), 1);
    EXPECT_EQ(recorder.IsServiceEnabled(kglLX_Blend), 1);
    recorder.Translate(1, 2, 3);
    kglLX_ViewXform own, passed;
    lorix.GetViewXform(own);
    recorder.GetViewXform(passed);
    EXPECT_EQ(passed.modelView, own.modelView);
    // The translation passed through lands in the library's model-view matrix, with x at element
    // 12.
    EXPECT_EQ(passed.modelView.m[12], 1);
}

}  // namespace
