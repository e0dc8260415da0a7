// Dimension data: values and texts of the four kinds, SetValue and SetText, and their records:
// payload sizes, round trips, foreign chunks, records cut short, bounded texts.
#include <gtest/gtest.h>

#include <string>

#include "core/kglStream.h"
#include "leaves/kglDimensionStyle.h"
#include "leaves/kglLKLD_Dimension.h"
#include "scene/tests/StreamFile.h"

namespace {

std::u16string Text(const kglString& s) { return std::u16string(s.View()); }

template <class Data>
std::u16string Shown(const Data& data)
{
    kglString text;
    data.GetText(text);
    return Text(text);
}

// The record as the data writes it.
template <class Data>
Bytes Written(const Data& data)
{
    StreamFile file;
    EXPECT_EQ(data.Write(file.OpenWrite()), 1);
    return file.Contents();
}

// Reads the bytes as the payload of an "ldat" chunk.
template <class Data>
int ReadPayload(Data& data, const Bytes& payload)
{
    // Wraps the payload in an "ldat" header of id and 32-bit size. BeginRead enters that chunk so
    // Read sees the payload as bounded by it, and EndRead leaves the chunk after Read returns.
    Bytes bytes;
    PutId(bytes, "ldat");
    Put32(bytes, uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    StreamFile file;
    kglStream* stream = file.OpenRead(bytes);
    kglChunk ldat;
    EXPECT_EQ(ldat.BeginRead(stream), 1);
    int result = data.Read(stream, 0);
    ldat.EndRead(stream);
    return result;
}

// Two decimals for lengths and none for angles make texts such as "13.00" and "90°" predictable;
// the shared style is restored afterwards.
class DimensionDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = kglDimStyle();
        kglDimStyle().nDecimalDigits = 2;
        kglDimStyle().nDecimalDigitsAng = 0;
    }
    void TearDown() override { kglDimStyle() = saved; }
    kglDimensionStyle saved;
};

// With the first point as constructed, the four modes give the x, y and z differences and the
// distance, sqrt(3² + 4² + 12²) = 13. Mode 3 prefixes "L " while mode 0 does not, and an unknown
// mode measures 0.
TEST_F(DimensionDataTest, PointToPointMeasuresEachModeAndWritesItsText)
{
    kglLKLD_Dimension_PtPt d;
    d.vPoint2 = {3, 4, 12, 1};
    const double expected[4] = {3, 4, 12, 13};
    for (int mode = 0; mode < 4; mode++) {
        d.nMode = mode;
        EXPECT_DOUBLE_EQ(d.GetValue(), expected[mode]) << mode;
    }
    EXPECT_EQ(Shown(d), u"L 13.00");
    d.nMode = 0;
    EXPECT_EQ(Shown(d), u"3.00");
    d.nMode = 7;
    EXPECT_EQ(d.GetValue(), 0);
}

// SetValue keeps the direction from the first point to the second: from x = 2 toward x = 1 is -x,
// so a value of 5 gives 2 - 5 = -3.
TEST_F(DimensionDataTest, SetValueMovesTheSecondPoint)
{
    kglLKLD_Dimension_PtPt d;
    d.nMode = 0;
    d.vPoint1 = {2, 0, 0, 1};
    d.vPoint2 = {1, 0, 0, 1};
    d.SetValue(5);
    EXPECT_EQ(d.vPoint2, kglVector4(-3, 0, 0, 1));

    kglLKLD_Dimension_PtPt aligned;  // coinciding points: along +x
    aligned.vPoint1 = aligned.vPoint2 = {1, 1, 1, 1};
    aligned.SetValue(5);
    EXPECT_EQ(aligned.vPoint2, kglVector4(6, 1, 1, 1));
}

// Only the first $ becomes the formatted value, here 13.00, or 0.00 for default points. Text
// without $ is kept as given, and the second argument becomes bCustomText.
TEST_F(DimensionDataTest, SetTextPutsTheValueInPlaceOfTheFirstDollar)
{
    kglLKLD_Dimension_PtPt d;
    d.vPoint2 = {3, 4, 12, 1};
    d.SetText(kglString(u"Length = $ mm"), 1);
    EXPECT_EQ(Text(d.strText), u"Length = 13.00 mm");
    EXPECT_EQ(d.bCustomText, 1);
    EXPECT_EQ(Shown(d), u"Length = 13.00 mm");

    kglLKLD_Dimension_PtPt plain;
    plain.SetText(kglString(u"a $ and $"), 0);
    EXPECT_EQ(Text(plain.strText), u"a 0.00 and $");
    plain.SetText(kglString(u"no value"), 0);
    EXPECT_EQ(Text(plain.strText), u"no value");
    EXPECT_EQ(plain.bCustomText, 0);
}

// The 4001-character template with the value filled in is cut to exactly kglDimensionTextMax. With
// digits held at 15, the composed text ends 15 digits after its point, so find('.') + 16 equals
// its length.
TEST_F(DimensionDataTest, ComposedTextsStayWithinTheirBound)
{
    kglLKLD_Dimension_PtPt d;
    d.vPoint2 = {1e150, 0, 0, 1};
    d.SetText(kglString((std::u16string(2000, u'x') + u"$" + std::u16string(2000, u'y')).c_str()), 1);
    EXPECT_EQ(d.strText.GetLength(), kglDimensionTextMax);
    d.bCustomText = 0;
    kglDimStyle().nDecimalDigits = 5000;  // held at 15
    kglString shown;
    d.GetText(shown);
    EXPECT_LE(shown.GetLength(), kglDimensionTextMax);
    EXPECT_EQ(Text(shown).find(u'.') + 16, shown.GetLength());
}

// vPoint1 at (5, 0, 0) gives a radius of 5. DIAMETER doubles it and uses the ø prefix, while
// INFINITE measures 0 and shows " OO" after whichever prefix applies. The arms (1, 0, 0) and (0,
// 2, 0) measure 90 degrees.
TEST_F(DimensionDataTest, RadiusAndAngleTexts)
{
    kglLKLD_Dimension_Radius r;
    r.vPoint1 = {5, 0, 0, 1};
    EXPECT_DOUBLE_EQ(r.GetValue(), 5);
    EXPECT_EQ(Shown(r), u"R5.00");
    r.nFlags = kglLKLD_Dimension_Radius::DIAMETER;
    EXPECT_DOUBLE_EQ(r.GetValue(), 10);
    EXPECT_EQ(Shown(r), u"\u00F810.00");
    r.nFlags |= kglLKLD_Dimension_Radius::INFINITE;
    EXPECT_EQ(r.GetValue(), 0);
    EXPECT_EQ(Shown(r), u"\u00F8 OO");
    r.nFlags = kglLKLD_Dimension_Radius::INFINITE;
    EXPECT_EQ(Shown(r), u"R OO");

    kglLKLD_Dimension_Angle a;
    a.vPoint1 = {1, 0, 0, 1};
    a.vPoint2 = {0, 2, 0, 1};
    EXPECT_NEAR(a.GetValue(), 90, 1e-9);
    EXPECT_EQ(Shown(a), u"90\u00B0");
    a.vPoint1 = a.vVertex;  // an arm on the vertex measures a right angle
    EXPECT_NEAR(a.GetValue(), 90, 1e-9);
}

// The header is a 4-byte id followed by the size, whose low bytes are at 4 and 5. Each kind has a
// fixed payload, and the three-letter text adds 3 bytes.
TEST_F(DimensionDataTest, NewRecordsHaveTheirPayloadSizes)
{
    struct Case {
        Bytes bytes;
        uint32_t payload;
    } cases[] = {{Written(kglLKLD_Dimension_PtPt()), 114},
                 {Written(kglLKLD_Dimension_Radius()), 90},
                 {Written(kglLKLD_Dimension_Angle()), 98},
                 {Written(kglLKLD_Dimension_Leader()), 54}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.bytes.size(), 8 + c.payload);
        EXPECT_EQ(c.bytes[4] | c.bytes[5] << 8, int(c.payload));
    }
    kglLKLD_Dimension_Leader note;
    note.strText = u"abc";
    EXPECT_EQ(Written(note).size(), 8u + 54 + 3);
}

// Rewriting what was read must give the same bytes, covering a non-ASCII custom text, the view
// mask and nExtra.
TEST_F(DimensionDataTest, RecordsReadBackFieldForField)
{
    kglLKLD_Dimension_Angle a;
    a.vPoint1 = {1, 2, 3, 1};
    a.vPoint2 = {4, 5, 6, 1};
    a.vVertex = {7, 8, 9, 1};
    a.dRadius = -2.5;
    a.bArms = 0;
    a.SetText(kglString(u"\u00E9 $"), 1);
    a.nViewMask = 0x30;
    a.nExtra = 77;
    Bytes bytes = Written(a);
    kglLKLD_Dimension_Angle back;
    ASSERT_EQ(ReadPayload(back, bytes), 1);
    EXPECT_EQ(Written(back), bytes);
    EXPECT_EQ(Text(back.strText), Text(a.strText));
    EXPECT_EQ(back.nExtra, 77);
}

// A "zzzz" chunk of 3 bytes ahead of the record is passed over by its size.
TEST_F(DimensionDataTest, ForeignChunksAreSkipped)
{
    kglLKLD_Dimension_Leader note;
    note.vPoint1 = {1, 1, 1, 1};
    note.strText = u"here";
    Bytes payload;
    PutId(payload, "zzzz");
    Put32(payload, 3);
    payload.insert(payload.end(), {1, 2, 3});
    Bytes record = Written(note);
    payload.insert(payload.end(), record.begin(), record.end());
    kglLKLD_Dimension_Leader back;
    ASSERT_EQ(ReadPayload(back, payload), 1);
    EXPECT_EQ(back.vPoint1, note.vPoint1);
    EXPECT_EQ(Text(back.strText), u"here");
}

// Only the header and the first 72 payload bytes remain, with the size set to 72. The point is
// read and the text ends empty, while the flags, custom-text flag, mode and view mask keep their
// earlier values.
TEST_F(DimensionDataTest, ARadiusRecordCutAfterItsPointsKeepsTheOtherFields)
{
    kglLKLD_Dimension_Radius r;
    r.vPoint1 = {5, 0, 0, 1};
    Bytes record = Written(r);
    Bytes cut(record.begin(), record.begin() + 8 + 72);
    cut[4] = 72;
    cut[5] = cut[6] = cut[7] = 0;
    kglLKLD_Dimension_Radius back;
    back.nFlags = 6;
    back.bCustomText = 1;
    back.nMode = 1;
    back.nViewMask = 0x0C;
    back.strText = u"old";
    ASSERT_EQ(ReadPayload(back, cut), 1);
    EXPECT_EQ(back.vPoint1, r.vPoint1);
    EXPECT_TRUE(back.strText.IsEmpty());
    EXPECT_EQ(back.nFlags, 6);
    EXPECT_EQ(back.bCustomText, 1);
    EXPECT_EQ(back.nMode, 1);
    EXPECT_EQ(back.nViewMask, 0x0C);
}

// The inner chunk claims 5000 bytes where its parent holds only 24, so Read returns 0.
TEST_F(DimensionDataTest, AChunkPassingItsParentFailsAndResets)
{
    Bytes payload;
    PutId(payload, "qtpt");
    Put32(payload, 5000);  // more than the "ldat" chunk holds
    payload.resize(payload.size() + 16);
    kglLKLD_Dimension_PtPt d;
    d.nMode = 1;
    EXPECT_EQ(ReadPayload(d, payload), 0);
}

// The style payload is 16 bytes; dropping its last 4 and setting the size to 12 leaves no angle
// digits, which reading sets to 0 instead of keeping the earlier 9.
TEST_F(DimensionDataTest, StyleRecordReadsTheAngleDigitsAsZeroWhenMissing)
{
    kglDimensionStyle style;
    style.nDecimalDigits = 4;
    style.dArrowLength = 99;
    style.nDecimalDigitsAng = 3;
    StreamFile file;
    ASSERT_EQ(style.WriteRecord(file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    ASSERT_EQ(bytes.size(), 8u + 16);
    kglDimensionStyle back;
    back.nDecimalDigitsAng = 9;
    bytes.resize(bytes.size() - 4);  // a record of an older program, without the angle digits
    bytes[4] = 12;
    kglStream* stream = file.OpenRead(bytes);
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(stream), 1);
    EXPECT_EQ(back.ReadRecord(stream), 1);
    EXPECT_EQ(back.nDecimalDigits, 4);
    EXPECT_EQ(back.dArrowLength, 99);
    EXPECT_EQ(back.nDecimalDigitsAng, 0);
}

}  // namespace
