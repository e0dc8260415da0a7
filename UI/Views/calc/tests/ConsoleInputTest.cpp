// The console line's prompts and typed values: the "#" value number, the edit text of each type,
// points typed for a list (absolute, after '@', along one axis), single values clamped or left
// alone, choice letters, and where a typed point places a new object.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UI/Views/calc/ConsoleInput.h"
#include "core/kglFastMesh.h"
#include "scene/history/kglMTParameter.h"

namespace {

// Compares x, y and z only; w is not checked.
void ExpectPoint(const kglVector4& p, double x, double y, double z)
{
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
    EXPECT_DOUBLE_EQ(p.z, z);
}

// An ampersand is dropped and a colon appended. A single '#' marks where a list's value number
// goes: after "Point #" it is index 7, while "##" is kept as text.
TEST(ConsolePrompt, AmpersandsGoAColonComesAndListsNumberAfterTheHash)
{
    struct Case {
        const char16_t* text;
        bool several;
        std::u16string kept;
        int position;
    } cases[] = {
        {u"&Radius", false, u"Radius:", -1},
        {u"Point #", true, u"Point #:", 7},
        {u"Point #", false, u"Point #:", -1},  // a single value is not numbered
        {u"A ## b #", true, u"A ## b #:", 8},  // "##" is no marker
        {u"Points", true, u"Points:", -1},
        {u"", true, u":", -1},
    };
    for (const Case& c : cases) {
        // Starting at 99 proves that every call writes the position, -1 included.
        int position = 99;
        EXPECT_EQ(ConsolePrompt(c.text, c.several, &position), c.kept);
        EXPECT_EQ(position, c.position);
    }
}

TEST(ConsolePrompt, PaintedWithTheValueNumber)
{
    int position;
    const std::u16string prompt = ConsolePrompt(u"Point #", true, &position);
    // The painted number is the index plus one, so index 2 shows 3. Position -1 paints no number.
    EXPECT_EQ(ConsolePaintedPrompt(prompt, position, 2), u"Point #3:");
    EXPECT_EQ(ConsolePaintedPrompt(prompt, -1, 2), u"Point #:");
}

// A two-point list with current index 1, so relative input works from point 0 at (1, 2, 3) and
// overwrites point 1.
struct ConsolePointList : ::testing::Test {
    void SetUp() override
    {
        param.type = MTP_POINT;
        param.isArray = 1;
        param.value = &points;
        points.Append({1, 2, 3, 1});
        points.Append({0, 0, 0, 1});
        param.currentIndex = 1;
    }
    void Type(const char16_t* text)
    {
        ConsoleListPoint typed;
        // The UTF-16 text is narrowed character by character for the failure message, which
        // suffices for the ASCII texts used here.
        ASSERT_TRUE(ReadConsoleListPoint(text, typed)) << std::string(text, text + std::char_traits<char16_t>::length(text));
        ASSERT_TRUE(StoreConsoleListPoint(param, typed));
    }
    kglMTParameter param;
    kglFastMesh<kglVector4> points;
};

TEST_F(ConsolePointList, SecondPointAbsoluteRelativeOrAlongAnAxis)
{
    // An axis letter adds to that coordinate alone ("x 5" gives x 6), '@' adds to all three, and
    // two numbers leave z at 0. Blanks and commas both separate.
    struct Case {
        const char16_t* text;
        double x, y, z;
    } cases[] = {
        {u"x 5", 6, 2, 3},      {u"@1 1 0", 2, 3, 3},  {u"4,5,6", 4, 5, 6}, {u"Y -2", 1, 0, 3},
        {u"z1e1", 1, 2, 13},    {u"7 8", 7, 8, 0},
    };
    for (const Case& c : cases) {
        Type(c.text);
        ExpectPoint(points[1], c.x, c.y, c.z);
    }
}

TEST_F(ConsolePointList, FirstPointIsTakenAsTypedAndThePointAfterTheListIsAppended)
{
    // With index 0 there is no earlier point, so a typed offset is stored as the point itself.
    param.currentIndex = 0;
    Type(u"4,5,6");
    ExpectPoint(points[0], 4, 5, 6);
    Type(u"@1 1 1");  // nothing before the first point: the offset is the point
    ExpectPoint(points[0], 1, 1, 1);
    // An index equal to the count adds the point at the end of the list.
    param.currentIndex = 2;
    Type(u"@0 0 1");
    ASSERT_EQ(points.GetCount(), 3u);
    ExpectPoint(points[2], 0, 0, 1);
}

TEST_F(ConsolePointList, TextThatIsNoFiniteNumberStoresNothing)
{
    // Overflowing exponents, a lone '@' or axis letter, and a '-' that begins no number are all
    // rejected before anything is stored.
    for (const char16_t* text : {u"", u"abc", u"@", u"x", u"1e999 0 0", u"x 1e400", u"1 - 2", u"--3"}) {
        ConsoleListPoint typed;
        EXPECT_FALSE(ReadConsoleListPoint(text, typed));
    }
    ExpectPoint(points[1], 0, 0, 0);
}

TEST_F(ConsolePointList, IndexOutsideTheListStoresNothing)
{
    ConsoleListPoint typed;
    ASSERT_TRUE(ReadConsoleListPoint(u"1 1 1", typed));
    // -1 and one past the count are rejected, while index 2 would append.
    for (int32_t index : {-1, 3}) {
        param.currentIndex = index;
        EXPECT_FALSE(StoreConsoleListPoint(param, typed));
    }
    EXPECT_EQ(points.GetCount(), 2u);
}

// What typing the text stores: whether it was read, and whether clamping beeps.
struct Typed {
    bool read;
    bool beep;
};
// A failed read skips storing and reports no beep.
Typed Type(kglMTParameter& param, const char16_t* text)
{
    ConsoleValue value;
    if (!ReadConsoleValue(param, text, value))
        return {false, false};
    return {true, StoreConsoleValue(param, value)};
}

TEST(ConsoleValue, SingleValuesByType)
{
    kglMTParameter param;
    double d = 7;
    param.type = MTP_DOUBLE;
    param.value = &d;
    EXPECT_TRUE(Type(param, u"1e-3").read);
    EXPECT_DOUBLE_EQ(d, 0.001);
    EXPECT_EQ(ConsoleValueText(param), u"0.001");

    // The bounds clamp 12 down to 10, and the clamp beeps.
    kglSetBounds(param, true, 0, true, 10);
    Typed clamped = Type(param, u"12");
    EXPECT_TRUE(clamped.read && clamped.beep);
    EXPECT_DOUBLE_EQ(d, 10);
    // Text, NaN, infinity and an overflowing exponent are all refused, and the clamped value
    // stays.
    for (const char16_t* bad : {u"", u"abc", u"nan", u"inf", u"1e999"}) {
        EXPECT_FALSE(Type(param, bad).read);
        EXPECT_DOUBLE_EQ(d, 10);
    }

    int32_t n = 5;
    param.type = MTP_INT;
    param.value = &n;
    param.lowerOn = param.upperOn = 1;
    param.lowerInt = 1;
    param.upperInt = 8;
    EXPECT_FALSE(Type(param, u"3").beep);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(ConsoleValueText(param), u"3");
    EXPECT_TRUE(Type(param, u"20").beep);
    EXPECT_EQ(n, 8);
    // A number beyond int32_t fails the read instead of being stored, and n keeps 8.
    EXPECT_FALSE(Type(param, u"99999999999").read);
    EXPECT_EQ(n, 8);

    kglVector4 p{0, 0, 0, 1};
    param.type = MTP_POINT;
    param.value = &p;
    // Parentheses and semicolons are accepted, and the text shows the point back comma-separated.
    EXPECT_TRUE(Type(param, u"(1; 2.5; -3)").read);
    ExpectPoint(p, 1, 2.5, -3);
    EXPECT_EQ(ConsoleValueText(param), u"1,2.5,-3");
    EXPECT_FALSE(Type(param, u"a b c").read);
    ExpectPoint(p, 1, 2.5, -3);

    param.type = MTP_STRING;
    // A string parameter accepts no typed value and shows no text.
    EXPECT_FALSE(Type(param, u"1").read);
    EXPECT_EQ(ConsoleValueText(param), u"");
}

TEST(ConsoleValue, ChoiceLetters)
{
    // The letter after '&' selects its item regardless of case and is shown upper-case. "Periodic"
    // has no '&', so "p" matches nothing.
    const char16_t* texts[] = {u"&Open", u"c&Losed", u"Periodic"};
    // One flag per item, with 1 marking the chosen one.
    int32_t flags[3] = {1, 0, 0};
    kglMTParameter param;
    param.type = MTP_CHOICE;
    param.value = flags;
    param.itemTexts = texts;
    param.itemCount = 3;
    EXPECT_EQ(ConsoleValueText(param), u"O");
    EXPECT_TRUE(Type(param, u"l").read);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(ConsoleValueText(param), u"L");
    for (const char16_t* none : {u"p", u"x", u""})
        EXPECT_FALSE(Type(param, none).read);
    EXPECT_EQ(flags[1], 1);
    // With no item flagged, the text is empty.
    flags[1] = 0;
    EXPECT_EQ(ConsoleValueText(param), u"");
}

TEST(ConsoleValue, ListsShowTheirCurrentPoint)
{
    kglFastMesh<kglVector4> points;
    points.Append({1, 2, 3, 1});
    kglMTParameter param;
    param.type = MTP_POINT;
    param.isArray = 1;
    param.value = &points;
    param.currentIndex = 0;
    EXPECT_EQ(ConsoleValueText(param), u"1,2,3");
    // Past the list's end there is no current point to show.
    param.currentIndex = 1;
    EXPECT_EQ(ConsoleValueText(param), u"");
    EXPECT_FALSE(Type(param, u"1 2 3").read);  // a list takes its points one by one
}

TEST(ConsolePlacement, OnAPlaneThePointIsInItsFrameElseItIsTheOrigin)
{
    // The first two points act as the x and y axes and the third as the origin. (1, 2, 3) thus
    // lands at 10 + 1 * 0 + 2 * -1 = 8 in x, 1 in y, and 3 along x cross y, which is +z.
    const kglVector4 frame[3] = {{0, 1, 0, 1}, {-1, 0, 0, 1}, {10, 0, 0, 1}};
    const kglVector4 typed{1, 2, 3, 1};
    kglVector4 origin{0, 0, 0, 1};
    ConsolePlacement(frame, true, typed).TransformPointsInPlace(&origin, 1);
    ExpectPoint(origin, 8, 1, 3);
    origin = {0, 0, 0, 1};
    kglVector4 x{1, 0, 0, 0};
    // Without a plane, the typed point becomes the origin while the axes still follow the frame,
    // so x maps to (0, 1, 0).
    const kglMatrix44 free = ConsolePlacement(frame, false, typed);
    free.TransformPointsInPlace(&origin, 1);
    free.TransformVectorsInPlace(&x, 1);
    ExpectPoint(origin, 1, 2, 3);
    ExpectPoint(x, 0, 1, 0);
}

}  // namespace
