// The text outline tool with the fonts installed here: glyph contours of Liberation Sans (the
// stand-in for Arial) as free curves and as trims of a plane, the script list of the font, and
// the font record in the model file.
#include <cstring>
#include <filesystem>
#include <string>

#include "core/kglStringList.h"
#include "tools/surfaces/MT_Text.h"
#include "tools/surfaces/kglFontCharsets.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

// These are the texts the text tool shows, layered over the surface texts, which in turn fall back
// to the curve texts.
const char16_t* TextToolTexts(uint32_t id)
{
    static const std::map<uint32_t, const char16_t*> texts = {
        {15332, u"Text"},      {15345, u"outline"},       {20451, u"Western"},     {20452, u"Symbol"},
        {20453, u"Japanese"},  {20460, u"Greek"},         {20461, u"Turkish"},     {20462, u"Vietnamese"},
        {20464, u"Central European"}, {20465, u"Cyrillic"}, {20466, u"Baltic"}};
    auto found = texts.find(id);
    return found == texts.end() ? kglSurfaceTestTexts(id) : found->second;
}

class TextTest : public SurfaceToolTest {
protected:
    void SetUp() override
    {
        SurfaceToolTest::SetUp();
        // This loader is set after the base SetUp, which installs the surface texts, so it
        // replaces them.
        kglSetTextLoader(TextToolTexts);
    }

    MT_Text* StartWith(const char16_t* text)
    {
        auto* tool = Start<MT_Text>();
        tool->text.Set(text);
        // The text takes effect only with the change message for the TEXT parameter.
        tool->Send(MT_MSG_CHANGED, MT_Text::TEXT);
        return tool;
    }

    static std::vector<kglLKLD_NurbsCurveDesc*> Curves(kglModelingTool* tool)
    {
        // The result leaf's kernel data is read as a curve set, and each descriptor in it is one
        // outline run.
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
        return {data->mshpCurves.begin(), data->mshpCurves.end()};
    }

    static bool Same(const kglVector4& a, const kglVector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    // The loops the curves of one character make: each curve starts where the one before ended,
    // and a loop closes where a curve ends at its loop's start.
    static int Loops(const std::vector<kglLKLD_NurbsCurveDesc*>& curves, const std::u16string& character)
    {
        int loops = 0;
        bool open = false;
        kglVector4 start, end;
        for (kglLKLD_NurbsCurveDesc* c : curves) {
            // Only curves whose names begin with the quoted character and a space belong to it;
            // rfind at position 0 is a prefix test.
            if (std::u16string(c->strName.GetBuffer()).rfind(u"'" + character + u"' ", 0) != 0)
                continue;
            const kglVector4 first = c->mshPoints[0], last = c->mshPoints[c->mshPoints.GetCount() - 1];
            if (open)
                EXPECT_TRUE(Same(first, end));
            else
                start = first;
            end = last;
            open = !Same(last, start);
            loops += !open;
        }
        // A character whose last run does not close back on its loop's start fails here.
        EXPECT_FALSE(open);
        return loops;
    }
};

TEST_F(TextTest, TheLetterIIsOneClosedRectangleAtTheFontsSize)
{
    auto* text = StartWith(u"I");
    auto curves = Curves(text);
    ASSERT_EQ(curves.size(), 1u);
    const kglLKLD_NurbsCurveDesc& i = *curves[0];
    // Order 2 means straight segments. Five points close the four sides, the fifth repeating the
    // first, and the seven knots clamp both ends.
    EXPECT_EQ(i.nOrder, 2);
    ASSERT_EQ(i.mshPoints.GetCount(), 5u);
    EXPECT_TRUE(Same(i.mshPoints[0], i.mshPoints[4]));
    EXPECT_EQ(Knots(i), (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
    const kglVector4 corners[4] = {{0.4614258, 0, 0, 1}, {0.4614258, 3.4399414, 0, 1}, {0.9277344, 3.4399414, 0, 1},
                                   {0.9277344, 0, 0, 1}};
    // Each corner must match exactly one of the first four points. This proves four distinct
    // corners in z = 0 whatever order the font lists them in.
    for (const kglVector4& corner : corners) {
        int found = 0;
        for (uint32_t k = 0; k < 4; k++)
            found += std::abs(i.mshPoints[k].x - corner.x) < 1e-7 && std::abs(i.mshPoints[k].y - corner.y) < 1e-7 &&
                     i.mshPoints[k].z == 0;
        EXPECT_EQ(found, 1) << corner.x << ", " << corner.y;
    }

    text->text.Set(u"II");
    text->Send(MT_MSG_CHANGED, MT_Text::TEXT);
    curves = Curves(text);
    ASSERT_EQ(curves.size(), 2u);
    for (uint32_t k = 0; k < 5; k++) {
        EXPECT_NEAR(curves[1]->mshPoints[k].x - curves[0]->mshPoints[k].x, 1.3891602, 1e-7);
        EXPECT_EQ(curves[1]->mshPoints[k].y, curves[0]->mshPoints[k].y);
    }
}

TEST_F(TextTest, EveryContourOfABIsAClosedLoopOfItsCharactersRuns)
{
    auto* text = StartWith(u"AB");
    auto curves = Curves(text);
    EXPECT_EQ(Loops(curves, u"A"), 2);
    EXPECT_EQ(Loops(curves, u"B"), 3);
    for (kglLKLD_NurbsCurveDesc* c : curves) {
        const std::u16string name = c->strName.GetBuffer();
        EXPECT_TRUE(name == u"'A' outline" || name == u"'B' outline") << kglUtf16ToUtf8(name);
    }
}

// A conic run passes through the middle of each pair of neighbouring off-curve points, as the
// font's implied on-curve points lie.
TEST_F(TextTest, ConicRunsPassExactlyThroughTheImpliedPoints)
{
    auto* text = StartWith(u"Os");
    int conics = 0;
    for (kglLKLD_NurbsCurveDesc* c : Curves(text)) {
        // Only order 3 runs are conics; straight order 2 runs are skipped.
        if (c->nOrder != 3)
            continue;
        const uint32_t n = c->mshPoints.GetCount();
        ASSERT_GE(n, 3u);
        kglNURBS curve;
        ASSERT_TRUE(curve.SetFromCurveDesc(c, 0));
        curve.Prepare();
        // The test takes the spans to join at integer parameters, so evaluating at k lands between
        // control points k and k + 1. The first and last control points are on-curve ends and are
        // not tested.
        for (uint32_t k = 1; k + 2 < n; k++) {
            kglVector4 p;
            ASSERT_TRUE(curve.EvaluateCurvePoint(double(k), &p));
            const kglVector4 middle = (c->mshPoints[k] + c->mshPoints[k + 1]) * 0.5;
            EXPECT_NEAR(p.x, middle.x, 1e-12);
            EXPECT_NEAR(p.y, middle.y, 1e-12);
            conics++;
        }
        curve.Unprepare();
    }
    // Requiring more than eight checked joins across O and s keeps the test from passing with no
    // conics at all.
    EXPECT_GT(conics, 8);
}

TEST_F(TextTest, NothingToOutlineLeavesAnEmptyResult)
{
    struct Case {
        const char16_t* text;
        double height;
    };
    // The cases are empty text, only spaces, a NaN height and an infinite height. Each starts from
    // a fresh A, so a non-empty result is confirmed first and then emptied.
    for (const Case& c : {Case{u"", 5.0}, Case{u"   ", 5.0}, Case{u"A", std::nan("")}, Case{u"A", HUGE_VAL}}) {
        auto* text = StartWith(u"A");
        ASSERT_FALSE(Curves(text).empty());
        text->text.Set(c.text);
        text->height = c.height;
        // The change is still accepted with 1 even though it leaves no curves.
        EXPECT_EQ(text->Send(MT_MSG_CHANGED, MT_Text::HEIGHT), 1);
        EXPECT_TRUE(Curves(text).empty());
    }
}

TEST_F(TextTest, AnUnknownFaceFallsBackToLiberationSans)
{
    auto* known = StartWith(u"I");
    auto* unknown = Start<MT_Text>();
    // The 22 characters include the terminating null of the 21-letter name.
    std::copy_n(u"No Such Face Anywhere", 22, unknown->font.lfFaceName);
    unknown->text.Set(u"I");
    // Index -1 makes the tool rebuild from all parameters.
    unknown->Send(MT_MSG_CHANGED, -1);
    ASSERT_EQ(Curves(unknown).size(), 1u);
    for (uint32_t k = 0; k < 5; k++)
        EXPECT_TRUE(Same(Curves(unknown)[0]->mshPoints[k], Curves(known)[0]->mshPoints[k]));
}

// The plane behind the text: its trims fill the middle of the unit square from 0.1 to 0.9 both
// ways, and the text in the plane stays where the free curves put it.
TEST_F(TextTest, ThePlaneModeTrimsAPlaneSpanningTheText)
{
    auto* text = StartWith(u"AB");
    const size_t freeCurves = Curves(text).size();
    text->mode[MT_Text::PLANE] = 1;
    text->mode[MT_Text::CURVES] = 0;
    ASSERT_EQ(text->Send(MT_MSG_CHANGED, MT_Text::MODE), 1);
    // With PLANE on and CURVES off the result leaf becomes a surface, still under the root group.
    ASSERT_EQ(text->resultLeaf->kindId, kglCurveToolSurfaceKind);
    EXPECT_EQ(text->resultLeaf->parent, world.GetRootGroup());
    kglLKLD_NurbsSurfDesc& plane = Surface(text);
    // There is one trim curve for each free outline curve.
    EXPECT_EQ(plane.lkldTrims.mshpCurves.GetCount(), freeCurves);
    // low starts at 1 and high at 0, so the first trim point sets both.
    double low[2] = {1, 1}, high[2] = {0, 0};
    for (const kglLKLD_NurbsCurveDesc* c : plane.lkldTrims.mshpCurves)
        for (const kglVector4& p : c->mshPoints)
            for (int k = 0; k < 2; k++) {
                low[k] = std::min(low[k], (&p.x)[k]);
                high[k] = std::max(high[k], (&p.x)[k]);
            }
    for (int k = 0; k < 2; k++) {
        EXPECT_NEAR(low[k], 0.1, 1e-12);
        EXPECT_NEAR(high[k], 0.9, 1e-12);
    }
    // A trim point at (0.1 + 0.8 t) of the square lies on the plane where the free text had it.
    const kglVector4 corner = At(plane, 0.1, 0.1);
    EXPECT_NEAR(corner.z, 0, 1e-12);
    EXPECT_LT(corner.y, 1e-9);

    // Switching to CURVES_TOO with PLANE off brings back a curve leaf, and its A again has its two
    // loops.
    text->mode[MT_Text::PLANE] = 0;
    text->mode[MT_Text::CURVES_TOO] = 1;
    ASSERT_EQ(text->Send(MT_MSG_CHANGED, MT_Text::MODE), 1);
    EXPECT_EQ(text->resultLeaf->kindId, kglCurveToolCurveKind);
    EXPECT_EQ(Loops(Curves(text), u"A"), 2);
}

TEST_F(TextTest, CodePagesAndTheFontsSignatureGiveTheScripts)
{
    const std::pair<uint32_t, int> pages[] = {{1252, 0}, {932, 128}, {1361, 130}, {1250, 238}, {720, 178}, {437, 0}};
    for (auto [page, charset] : pages)
        EXPECT_EQ(kglCharsetFromCodePage(page), charset) << page;

    auto* text = Start<MT_Text>();
    std::vector<std::u16string> names;
    // The script list offers six scripts in this order, and the first, Western, is selected.
    for (uint32_t k = 0; k < text->scripts.GetCount(); k++)
        names.push_back(text->scripts.GetAt(k));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Western", u"Central European", u"Cyrillic", u"Greek", u"Turkish",
                                                  u"Baltic"}));
    EXPECT_EQ(text->scripts.IsSelected(0), 1);

    kglFastMesh<unsigned char> codes;
    kglCollectFontCharsets(0x80020001u, true, 77, codes);
    kglCollectFontCharsets(0, false, 77, codes);
    kglCollectFontCharsets(0x1u, true, 77, codes);
    // Duplicates from the three calls are dropped, leaving four codes.
    kglRemoveDuplicateBytes(codes);
    EXPECT_EQ(std::vector<unsigned char>(codes.begin(), codes.end()), (std::vector<unsigned char>{0, 128, 2, 77}));
    // The font's own set 77 has no name: it leaves the list and the codes alike.
    kglStringList list;
    // The three remaining codes give three entries in their order, so entry 1, for code 128, is
    // Japanese.
    EXPECT_EQ(kglFillScriptList(list, codes, 2), 2);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(std::vector<unsigned char>(codes.begin(), codes.end()), (std::vector<unsigned char>{0, 128, 2}));
    EXPECT_EQ(std::u16string(list.GetAt(1)), u"Japanese");

    // Choosing a script asks the font for that character set.
    text->scripts.SetSelected(0, 0);
    text->scripts.SetSelected(2, 1);
    // Entry 2 of the list checked above is Cyrillic. After the list-change message, that selection
    // shows as charset 204 in the font record.
    text->Send(MT_MSG_LIST_CHANGED, MT_Text::SCRIPT);
    EXPECT_EQ(text->font.lfCharSet, 204);
}

TEST_F(TextTest, TheFontRecordTravelsAsItsHundredAndTwentyFourBytes)
{
    auto* text = Start<MT_Text>();
    text->font.lfWeight = 700;
    text->font.lfItalic = 1;
    text->font.lfCharSet = 204;
    // The 17 characters copy the 16-letter name with its null.
    std::copy_n(u"Liberation Serif", 17, text->font.lfFaceName);
    const std::u16string path = kglWide(folder / "ldat");
    kglStream* out = kglStreamOpen(path.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_EQ(text->Send(MT_MSG_SAVE_DATA, out), 1);
    kglStreamClose(out);
    // The file holds exactly kSavedFontBytes and nothing besides the record.
    EXPECT_EQ(std::filesystem::file_size(folder / "ldat"), MT_Text::kSavedFontBytes);

    MT_Text loaded;
    kglStream* in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_EQ(loaded.Send(MT_MSG_LOAD_DATA, in), 1);
    kglStreamClose(in);
    // The whole record, including weight, italic, charset and face, comes back byte for byte.
    EXPECT_EQ(std::memcmp(&loaded.font, &text->font, sizeof(kglLogFont)), 0);

    // With the file one byte short, loading must answer 0 and leave the default font untouched.
    // The copy taken before the read checks this.
    std::filesystem::resize_file(folder / "ldat", MT_Text::kSavedFontBytes - 1);
    MT_Text cut;
    const kglLogFont before = cut.font;
    in = kglStreamOpen(path.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
    EXPECT_EQ(cut.Send(MT_MSG_LOAD_DATA, in), 0);
    kglStreamClose(in);
    EXPECT_EQ(std::memcmp(&cut.font, &before, sizeof(kglLogFont)), 0);
}

TEST_F(TextTest, AReadTextKeepsItsFontAndOutlines)
{
    auto* text = StartWith(u"B");
    std::copy_n(u"Liberation Serif", 17, text->font.lfFaceName);
    text->Send(MT_MSG_CHANGED, -1);
    const size_t curves = Curves(text).size();
    // The whole document is saved and read back, and its history must then hold just this one text
    // tool.
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_Text*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->font.lfFaceName), u"Liberation Serif");
    EXPECT_EQ(std::u16string(read->text.GetBuffer()), u"B");
    // Outlines are rebuilt when the document is read, giving as many curves as before saving.
    EXPECT_EQ(Curves(read).size(), curves);
}

TEST_F(TextTest, MovingTheHeightHandleScalesTheText)
{
    auto* text = StartWith(u"I");
    // Moving the height handle to y = 10 sets the height to 10.
    text->heightHandle = {0, 10, 0, 1};
    text->Send(MT_MSG_CHANGED, MT_Text::HEIGHT_HANDLE);
    EXPECT_DOUBLE_EQ(text->height, 10);
    EXPECT_NEAR(Curves(text)[0]->mshPoints[1].y, 2 * 3.4399414, 2e-7);
}

}  // namespace

// fontconfig keeps a few blocks of its configuration past its last use; the leak checker passes
// over memory allocated inside it (none of ours has it on its stack).
extern "C" const char* __lsan_default_suppressions()
{
    // Each line of the returned string is one suppression, and the leak: entry names the library
    // whose allocations are passed over.
    return "leak:libfontconfig.so\n";
}
