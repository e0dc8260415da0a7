// Tool parameter records: defaults, clamping, copying, the exact "parm" payload of every type and
// its reading back, damaged payloads, and the parameter arrays of plug-in tools.
#include "scene/history/kglMTParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/kglStream.h"
#include "core/kglString.h"
#include "core/kglStringList.h"
#include "core/kglVector.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestTool.h"
#include "scene/tests/StreamFile.h"

namespace {

// Tests for the tool parameter record: Init defaults, ClampInt and ClampDouble, CopyValue between
// records, the exact "parm" chunk that Write produces for each type, Read's handling of that
// chunk, and the plug-in parameter arrays. Expected bytes are assembled by hand from Le32,
// LeDouble, Cat and Parm and compared with what Written captures from a StreamFile. ReadBack
// replays a chunk the way the file reader does, and each round trip is judged by writing the read
// record again and comparing bytes. ParmTest gives reads a world whose leaves carry ids 7, 8 and
// 9, so object and entity payloads name real nodes. The last tests drive kglWalkToolParameters
// through a tool that logs every message it receives.
Bytes Le32(int32_t v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Copies the eight bytes of the double exactly as they sit in memory, so payloads are compared bit
// for bit.
Bytes LeDouble(double v)
{
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// Joins the parts in the order given; an empty part adds nothing.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The whole chunk for a payload.
Bytes Parm(const Bytes& payload)
{
    // A chunk is the four tag bytes, the payload size as a 32-bit value, then the payload. For
    // example, Le32(-5) gives a 12-byte chunk.
    return Cat({{'p', 'a', 'r', 'm'}, Le32(int32_t(payload.size())), payload});
}

// Every record in these tests is expected to write successfully. The result is the whole chunk,
// header included.
Bytes Written(const kglMTParameter& p)
{
    StreamFile file;
    EXPECT_EQ(p.Write(file.OpenWrite()), 1);
    return file.Contents();
}

// Reads one chunk into p the way the file reader does: header first, then the payload.
int ReadBack(kglMTParameter& p, const Bytes& bytes, kglWorld* world)
{
    StreamFile file;
    kglStream* stream = file.OpenRead(bytes);
    kglChunk chunk;
    // A header that cannot be read returns -1, which is distinct from the 0 that Read uses for a
    // rejected payload.
    if (!chunk.BeginRead(stream))
        return -1;
    // Read gets the size taken from the header, not the byte count of the whole chunk.
    int answer = p.Read(stream, chunk.size, world);
    // EndRead runs whatever Read answered, so a following chunk starts in the right place.
    chunk.EndRead(stream);
    return answer;
}

// The record points at the caller's storage and does not own it. Every field not set here keeps
// the constructor's default.
kglMTParameter Record(int32_t type, void* value, int32_t isArray = 0)
{
    kglMTParameter p;
    p.type = type;
    p.value = value;
    p.isArray = isArray;
    return p;
}

// A world holding leaves numbered 7, 8 and 9.
class ParmTest : public ::testing::Test {
protected:
    // Leaf ids start at 7 so that no valid id is 0, which the payloads use for "no node". nodes[1]
    // is id 8 and nodes[2] is id 9.
    void SetUp() override
    {
        for (int i = 0; i < 3; i++) {
            nodes[i] = new kglLeaf;
            nodes[i]->nodeId = 7 + i;
            world.root->AddChild(nodes[i]);
        }
    }

    kglWorld world;
    kglLeaf* nodes[3];
};

} // namespace

// Init must overwrite itemStates' neighbours, including a precision of 9, while leaving itemStates
// itself pointing at the caller's array.
TEST(Parameter, InitGivesTheDefaultsAndLeavesItemStatesAlone)
{
    kglMTParameter p;
    int32_t states[2] = {1, 2};
    p.itemStates = states;
    p.precision = 9;
    p.Init();
    EXPECT_EQ(p.label, nullptr);
    EXPECT_EQ(p.prompt, nullptr);
    EXPECT_EQ(p.flags, 0u);
    EXPECT_EQ(p.promptSource, -1);
    EXPECT_EQ(p.type, MTP_POINT);
    EXPECT_EQ(p.isArray, 0);
    EXPECT_EQ(p.upperOn + p.lowerOn + p.altUpperOn + p.altLowerOn, 0);
    EXPECT_EQ(p.upper, 0.0);
    EXPECT_EQ(p.lower, 0.0);
    EXPECT_EQ(p.upperInt + p.lowerInt, 0);
    EXPECT_EQ(p.smallStep, 0.1);
    EXPECT_EQ(p.largeStep, 1.0);
    EXPECT_EQ(p.filters, nullptr);
    EXPECT_EQ(p.filterCount + p.pointListOption + p.itemCount + p.currentIndex, 0);
    EXPECT_EQ(p.itemTexts, nullptr);
    EXPECT_EQ(p.itemStates, states);
    EXPECT_EQ(p.itemIndents, nullptr);
    EXPECT_EQ(p.altUpper + p.altLower, 0.0);
    EXPECT_EQ(p.altUpperInt + p.altLowerInt + p.listInputActive + p.inputActive, 0);
    EXPECT_EQ(p.fileFilter, nullptr);
    EXPECT_EQ(p.initialFolder, nullptr);
    EXPECT_EQ(p.value, nullptr);
    EXPECT_EQ(p.precision, 3);
    EXPECT_EQ(p.reserved[0] + p.reserved[1] + p.reserved[2], 0.0);
    EXPECT_EQ(p.reserved[3], 1.0);
    EXPECT_EQ(p.indent, 0);
    EXPECT_EQ(p.visibleRows, 8);
    EXPECT_EQ(p.itemHeight + p.singleChoice, 0);
    EXPECT_EQ(p.linkedParam, -1);
}

// The lower bound is applied before the upper, so with crossed bounds 5 is raised to 10 and then
// cut to 0. The answer is 1 whenever a bound acted, even when the value ends where it began, as in
// 5 to 10 and back to 5. An enabled alternate takes the place of its fixed bound, but only while
// that fixed bound is on.
TEST(Parameter, ClampIntAppliesTheLowerBoundFirstAndTheAlternatesInstead)
{
    struct Case {
        const char* what;
        int32_t value, lowerOn, lower, upperOn, upper, altLowerOn, altLower, altUpperOn, altUpper;
        int32_t expected, answer;
    } cases[] = {
        {"crossed bounds: the upper wins", 5, 1, 10, 1, 0, 0, 0, 0, 0, 0, 1},
        {"crossed bounds back to the start", 5, 1, 10, 1, 5, 0, 0, 0, 0, 5, 1},
        {"inside", 5, 1, 0, 1, 10, 0, 0, 0, 0, 5, 0},
        {"below", -3, 1, 0, 1, 10, 0, 0, 0, 0, 0, 1},
        {"above", 20, 1, 0, 1, 10, 0, 0, 0, 0, 10, 1},
        {"bounds off", 20, 0, 0, 0, 10, 0, 0, 0, 0, 20, 0},
        {"alternate lower replaces the lower", 5, 1, 10, 0, 0, 1, 2, 0, 0, 5, 0},
        {"alternate upper replaces the upper", 5, 0, 0, 1, 100, 0, 0, 1, 3, 3, 1},
        {"alternates need their bound enabled", 5, 0, 0, 0, 0, 1, 8, 1, 1, 5, 0},
    };
    for (const Case& c : cases) {
        int32_t v = c.value;
        kglMTParameter p = Record(MTP_INT, &v);
        p.lowerOn = c.lowerOn, p.lowerInt = c.lower, p.upperOn = c.upperOn, p.upperInt = c.upper;
        p.altLowerOn = c.altLowerOn, p.altLowerInt = c.altLower, p.altUpperOn = c.altUpperOn, p.altUpperInt = c.altUpper;
        EXPECT_EQ(p.ClampInt(), c.answer) << c.what;
        EXPECT_EQ(v, c.expected) << c.what;
    }
}

// A value equal to a bound is left alone and answers 0. A NaN takes the lower bound when that is
// on and the upper otherwise, and answers 1. With the alternate lower bound on, the fixed lower
// bound of 1.0 no longer applies, so 0.5 stays.
TEST(Parameter, ClampDoubleLeavesBoundsAloneAndTurnsNaNIntoABound)
{
    struct Case {
        const char* what;
        double value;
        int32_t lowerOn;
        double lower;
        int32_t upperOn;
        double upper;
        int32_t altLowerOn;
        double altLower;
        double expected;
        int answer;
    } cases[] = {
        {"equal to the lower bound", 1.0, 1, 1.0, 1, 2.0, 0, 0, 1.0, 0},
        {"equal to the upper bound", 2.0, 1, 1.0, 1, 2.0, 0, 0, 2.0, 0},
        {"above", 2.5, 1, 1.0, 1, 2.0, 0, 0, 2.0, 1},
        {"the alternate lower bound ignores the fixed one", 0.5, 1, 1.0, 0, 0, 1, 0.25, 0.5, 0},
        {"below the alternate lower bound", 0.1, 1, 1.0, 0, 0, 1, 0.25, 0.25, 1},
        {"NaN takes the lower bound", NAN, 1, 1.0, 1, 2.0, 0, 0, 1.0, 1},
        {"NaN takes the upper bound", NAN, 0, 1.0, 1, 2.0, 0, 0, 2.0, 1},
    };
    for (const Case& c : cases) {
        double v = c.value;
        kglMTParameter p = Record(MTP_DOUBLE, &v);
        p.lowerOn = c.lowerOn, p.lower = c.lower, p.upperOn = c.upperOn, p.upper = c.upper;
        p.altLowerOn = c.altLowerOn, p.altLower = c.altLower;
        EXPECT_EQ(p.ClampDouble(), c.answer) << c.what;
        EXPECT_EQ(v, c.expected) << c.what;
    }
}

TEST(Parameter, CopyValueCopiesBySameTypeOnly)
{
    double d1 = 1.5, d2 = 0;
    int32_t i1 = 4;
    kglMTParameter dst = Record(MTP_DOUBLE, &d2), src = Record(MTP_DOUBLE, &d1), other = Record(MTP_INT, &i1);
    // Records of different types refuse to copy and leave the destination untouched.
    EXPECT_EQ(dst.CopyValue(other), 0);
    EXPECT_EQ(d2, 0);
    EXPECT_EQ(dst.CopyValue(src), 1);
    EXPECT_EQ(d2, 1.5);
    // Copying a record onto itself still succeeds.
    EXPECT_EQ(dst.CopyValue(dst), 1);

    kglTestTool a, b;
    b.point = {9, 8, 7, 1};
    b.intValue = -1;
    b.text.Set(u"changed");
    b.file.Set(u"other.ord");
    b.choice[0] = 1, b.choice[1] = 0;
    b.list.SetSelected(1, 1);
    b.color = {0, 0, 1, 1};
    // kglTestTool keeps one record per type, indexed by the type number, so each type is copied
    // between matching records.
    for (int t = 0; t < MTP_TYPE_COUNT; t++)
        EXPECT_EQ(a.params[t].CopyValue(b.params[t]), 1) << "type " << t;
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.intValue, -1);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.file, b.file);
    EXPECT_EQ(a.choice[0], 1);
    EXPECT_EQ(a.list.IsSelected(1), 1);
    // Colours are not a copied type.
    EXPECT_EQ(a.color, kglVector4(1, 0.5, 0.25, 1));

    b.params[MTP_FLAGS].itemCount = 2;
    // Flag records whose item counts differ refuse to copy.
    EXPECT_EQ(a.params[MTP_FLAGS].CopyValue(b.params[MTP_FLAGS]), 0);
}

// Point, double and integer lists copy every item. An object list also answers 1 but stays empty.
TEST(Parameter, CopyValueAssignsPointDoubleAndIntListsOnly)
{
    kglFastMesh<kglVector4> p1, p2;
    p1.Append({1, 2, 3, 1});
    kglFastMesh<double> d1, d2;
    d1.Append(4.0);
    kglFastMesh<int32_t> i1, i2;
    i1.Append(5);
    kglFastMesh<kglNode*> n1, n2;
    n1.Append(nullptr);
    struct Case {
        int32_t type;
        void* dst;
        void* src;
    } cases[] = {{MTP_POINT, &p2, &p1}, {MTP_DOUBLE, &d2, &d1}, {MTP_INT, &i2, &i1}, {MTP_OBJECT, &n2, &n1}};
    for (const Case& c : cases) {
        kglMTParameter dst = Record(c.type, c.dst, 1), src = Record(c.type, c.src, 1);
        EXPECT_EQ(dst.CopyValue(src), 1) << "type " << c.type;
    }
    EXPECT_TRUE(Equals(p1, p2));
    EXPECT_TRUE(Equals(d1, d2));
    EXPECT_TRUE(Equals(i1, i2));
    EXPECT_EQ(n2.GetCount(), 0u);
}

TEST_F(ParmTest, EachTypeWritesThePayloadLaidOutForItAndReadsItBack)
{
    kglVector4 point{1, 2, 3, 1};
    double d = 2.5;
    int32_t n = -5;
    int32_t flags[3] = {1, 0, 1};
    kglString empty, abc(u"abc");
    kglEntityRef ref;
    ref.node = nodes[1];
    ref.entity = 2;
    ref.ids.Append(5);
    ref.ids.Append(6);
    kglEntityRef noRef;
    kglStringList list;
    kglVector4 color{1, 0, 0, 1};

    struct Case {
        const char* what;
        kglMTParameter record;
        Bytes payload;
    } cases[] = {
        {"point", Record(MTP_POINT, &point), Cat({LeDouble(1), LeDouble(2), LeDouble(3), LeDouble(1)})},
        {"double", Record(MTP_DOUBLE, &d), LeDouble(2.5)},
        {"double input", Record(MTP_DOUBLE_INPUT, &d), LeDouble(2.5)},
        {"integer", Record(MTP_INT, &n), Le32(-5)},
        {"object", Record(MTP_OBJECT, nodes[2]), Le32(9)},
        {"no object", Record(MTP_OBJECT, nullptr), Le32(0)},
        {"flags", Record(MTP_FLAGS, flags), Cat({Le32(1), Le32(0), Le32(1)})},
        {"choice", Record(MTP_CHOICE, flags), Cat({Le32(1), Le32(0), Le32(1)})},
        {"empty string", Record(MTP_STRING, &empty), Le32(0)},
        {"string", Record(MTP_STRING, &abc), {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"file", Record(MTP_FILE, &abc), {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"entity", Record(MTP_ENTITY, &ref), Cat({Le32(8), Le32(2), Le32(2), Le32(5), Le32(6)})},
        {"no entity", Record(MTP_ENTITY, &noRef), Le32(0)},
        {"button", Record(MTP_BUTTON, nullptr), {}},
        {"list", Record(MTP_LIST, &list), {}},
        {"point references", Record(MTP_POINT_REFS, &point), {}},
        {"pick", Record(MTP_PICK, nullptr), {}},
        {"colour", Record(MTP_COLOR, &color), {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets three items so that the flags and choice records write three integers
        // each.
        c.record.itemCount = 3;
        Bytes bytes = Written(c.record);
        EXPECT_EQ(bytes, Parm(c.payload));

        // Back into a record of the same shape whose value was reset.
        kglVector4 point2{0, 0, 0, 0};
        double d2 = 0;
        int32_t n2 = 0, flags2[3] = {};
        kglString s2(u"old");
        kglEntityRef ref2;
        kglStringList list2;
        kglVector4 color2 = color;
        // The table is indexed by type number and so follows the order of the MTP_ constants. The
        // null slots are types whose Read sets value itself or that carry no payload.
        void* values[MTP_TYPE_COUNT] = {&point2, &d2, &d2, &n2, nullptr, flags2, flags2, &s2,
                                        nullptr, &list2, &s2, &point2, nullptr, &color2, &ref2};
        kglMTParameter back = Record(c.record.type, values[c.record.type]);
        back.itemCount = 3;
        ASSERT_EQ(ReadBack(back, bytes, &world), 1);
        // The round trip is checked by writing again rather than field by field, so any field that
        // is not restored shows up as a byte difference.
        EXPECT_EQ(Written(back), bytes);
    }
}

// Each enabled alternate bound is written ahead of the value, upper before lower, and in the
// record's own width: doubles for MTP_DOUBLE, 32-bit integers for MTP_INT.
TEST_F(ParmTest, AlternateBoundsThatAreOnTravelWithTheValue)
{
    double d = 2.5;
    int32_t n = 5;
    struct Case {
        kglMTParameter record;
        int32_t altUpperOn, altLowerOn;
        Bytes payload;
    } cases[] = {
        {Record(MTP_DOUBLE, &d), 1, 0, Cat({LeDouble(4), LeDouble(2.5)})},
        {Record(MTP_DOUBLE, &d), 0, 1, Cat({LeDouble(-1), LeDouble(2.5)})},
        {Record(MTP_DOUBLE, &d), 1, 1, Cat({LeDouble(4), LeDouble(-1), LeDouble(2.5)})},
        {Record(MTP_INT, &n), 1, 1, Cat({Le32(9), Le32(1), Le32(5)})},
    };
    for (Case& c : cases) {
        kglMTParameter& p = c.record;
        p.altUpperOn = c.altUpperOn, p.altLowerOn = c.altLowerOn;
        p.altUpper = 4, p.altLower = -1, p.altUpperInt = 9, p.altLowerInt = 1;
        Bytes bytes = Written(p);
        EXPECT_EQ(bytes, Parm(c.payload));

        double d2 = 0;
        int32_t n2 = 0;
        kglMTParameter back = Record(p.type, p.type == MTP_INT ? static_cast<void*>(&n2) : &d2);
        // The reader learns which alternates are present only from its own flags, so they must
        // match the writer's.
        back.altUpperOn = c.altUpperOn, back.altLowerOn = c.altLowerOn;
        ASSERT_EQ(ReadBack(back, bytes, &world), 1);
        EXPECT_EQ(Written(back), bytes);
    }
}

// A list payload is the current index, the item count and then the items. A point takes four
// doubles. An entity reference takes the node id, the kind, the id count and the ids, and a
// reference without a node takes a single 0. A list of doubles writes only its index.
TEST_F(ParmTest, ListsWriteTheCurrentIndexThenTheirItems)
{
    kglFastMesh<kglVector4> points;
    points.Append({1, 2, 3, 1});
    points.Append({4, 5, 6, 0.5});
    kglFastMesh<kglNode*> objects;
    objects.Append(nodes[0]);
    objects.Append(nodes[2]);
    kglSafeMesh<kglEntityRef> refs;
    refs.Grow(2);
    refs[0].node = nodes[1];
    refs[0].entity = 3;
    refs[0].ids.Append(11);
    kglFastMesh<double> doubles;
    doubles.Append(1.0);

    struct Case {
        const char* what;
        kglMTParameter record;
        Bytes payload;
    } cases[] = {
        {"points", Record(MTP_POINT, &points, 1),
         Cat({Le32(1), Le32(2), LeDouble(1), LeDouble(2), LeDouble(3), LeDouble(1), LeDouble(4), LeDouble(5), LeDouble(6),
              LeDouble(0.5)})},
        {"objects", Record(MTP_OBJECT, &objects, 1), Cat({Le32(1), Le32(2), Le32(7), Le32(9)})},
        {"entities", Record(MTP_ENTITY, &refs, 1), Cat({Le32(1), Le32(2), Le32(8), Le32(3), Le32(1), Le32(11), Le32(0)})},
        {"doubles", Record(MTP_DOUBLE, &doubles, 1), Le32(1)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.record.currentIndex = 1;
        Bytes bytes = Written(c.record);
        EXPECT_EQ(bytes, Parm(c.payload));

        kglFastMesh<kglVector4> points2;
        kglFastMesh<kglNode*> objects2;
        kglSafeMesh<kglEntityRef> refs2;
        kglFastMesh<double> doubles2;
        void* values[] = {&points2, &objects2, &refs2, &doubles2};
        // The pointer difference gives the case's position, which picks the matching empty
        // container.
        kglMTParameter back = Record(c.record.type, values[&c - cases], 1);
        ASSERT_EQ(ReadBack(back, bytes, &world), 1);
        // The list of doubles is not saved; its index still comes back.
        EXPECT_EQ(back.currentIndex, 1);
        if (c.record.type != MTP_DOUBLE) {
            EXPECT_EQ(Written(back), bytes);
        }
    }
}

TEST_F(ParmTest, NodesNoLongerFoundDropOutOfObjectListsAndEmptySingleObjects)
{
    // The payload holds index 2, count 3 and ids 7, 42 and 9. No node has id 42, so it is dropped
    // and nodes[0] and nodes[2] remain.
    Bytes list = Parm(Cat({Le32(2), Le32(3), Le32(7), Le32(42), Le32(9)}));
    kglFastMesh<kglNode*> objects;
    kglMTParameter p = Record(MTP_OBJECT, &objects, 1);
    ASSERT_EQ(ReadBack(p, list, &world), 1);
    ASSERT_EQ(objects.GetCount(), 2u);
    EXPECT_EQ(objects[0], nodes[0]);
    EXPECT_EQ(objects[1], nodes[2]);
    // Index 2 named the third node saved; the list read has two.
    EXPECT_EQ(p.currentIndex, 0);

    kglMTParameter single = Record(MTP_OBJECT, nodes[0]);
    // An unknown id clears a single object rather than keeping the node it held before.
    ASSERT_EQ(ReadBack(single, Parm(Le32(42)), &world), 1);
    EXPECT_EQ(single.value, nullptr);

    // A reference to a lost node keeps no entity data, in a list as well as alone.
    kglEntityRef ref;
    ref.node = nodes[0];
    kglMTParameter entity = Record(MTP_ENTITY, &ref);
    // The ids in this payload are read past but not kept, because the node could not be found.
    ASSERT_EQ(ReadBack(entity, Parm(Cat({Le32(42), Le32(3), Le32(1), Le32(5)})), &world), 1);
    EXPECT_EQ(ref.node, nullptr);
    EXPECT_EQ(ref.ids.GetCount(), 0u);
}

// Each count is checked against the bytes left in the payload before any storage grows. A count of
// 2 with only four doubles fails because that is one point. Capacities are summed over all the
// containers after every case, so no earlier case may have allocated either.
TEST_F(ParmTest, CountsPastThePayloadFailWithoutAllocating)
{
    kglFastMesh<kglVector4> points;
    kglFastMesh<kglNode*> objects;
    kglSafeMesh<kglEntityRef> refs;
    kglEntityRef ref;
    struct Case {
        const char* what;
        kglMTParameter record;
        Bytes payload;
    } cases[] = {
        {"points", Record(MTP_POINT, &points, 1), Cat({Le32(0), Le32(0x7FFFFFFF), LeDouble(1)})},
        {"one point too many", Record(MTP_POINT, &points, 1), Cat({Le32(0), Le32(2), LeDouble(1), LeDouble(1), LeDouble(1), LeDouble(1)})},
        {"negative count", Record(MTP_OBJECT, &objects, 1), Cat({Le32(0), Le32(-1), Le32(7)})},
        {"objects", Record(MTP_OBJECT, &objects, 1), Cat({Le32(0), Le32(1000000), Le32(7)})},
        {"entities", Record(MTP_ENTITY, &refs, 1), Cat({Le32(0), Le32(0x40000000)})},
        {"ids in a list", Record(MTP_ENTITY, &refs, 1), Cat({Le32(0), Le32(1), Le32(8), Le32(0), Le32(0x10000000), Le32(1)})},
        {"ids alone", Record(MTP_ENTITY, &ref), Cat({Le32(8), Le32(0), Le32(-7)})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadBack(c.record, Parm(c.payload), &world), 0);
        EXPECT_EQ(points.nCapacity + objects.nCapacity + refs.nCapacity + ref.ids.nCapacity, 0u);
    }
}

TEST_F(ParmTest, ReadingNeedsAWorldAndSkipsRecordsTheToolDoesNotHave)
{
    int32_t n = 0;
    kglMTParameter p = Record(MTP_INT, &n);
    Bytes bytes = Parm(Le32(12));
    // Without a world to look up ids in, Read rejects even an integer payload.
    EXPECT_EQ(ReadBack(p, bytes, nullptr), 0);

    StreamFile file;
    kglStream* stream = file.OpenRead(Cat({bytes, bytes}));
    // The array holds one record, so the second chunk, at index 1, falls outside it. It is still
    // consumed and answers 1, while n keeps 12 from the first.
    kglMTParamArray params{&p, 1};
    for (uint32_t index : {0u, 1u}) {
        kglChunk chunk;
        ASSERT_EQ(chunk.BeginRead(stream), 1);
        EXPECT_EQ(kglReadToolParameter(stream, chunk.size, &world, params, index), 1);
        chunk.EndRead(stream);
    }
    EXPECT_EQ(n, 12);
    // Two chunks of 4 tag bytes, 4 size bytes and 4 payload bytes end at byte 24.
    EXPECT_EQ(kglStreamTell(stream), 24u);
}

// New arrays come back already initialised, as the defaults show. A zero-length array and a null
// pointer can both be deleted. A count whose byte size does not fit in 32 bits is refused with
// nullptr, and that limit is tested one record past it.
TEST(ParameterArray, NewArraysAreConstructedAndSizesThatOverflowAreRefused)
{
    kglMTParameter* three = kglNewParameterArray(3);
    ASSERT_NE(three, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(three[i].promptSource, -1);
        EXPECT_EQ(three[i].visibleRows, 8);
        EXPECT_EQ(three[i].itemStates, nullptr);
        EXPECT_EQ(three[i].ClampInt(), 0);  // the table is in place
    }
    kglDeleteParameterArray(three);
    kglDeleteParameterArray(kglNewParameterArray(0));
    kglDeleteParameterArray(nullptr);
    EXPECT_EQ(kglNewParameterArray(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(kglNewParameterArray(uint32_t(0x100000000ull / sizeof(kglMTParameter)) + 1), nullptr);
}

namespace {

// A tool with a given number of parameter records that logs what it is sent.
class RecordTool final : public kglModelingTool {
public:
    explicit RecordTool(int32_t count) : count(count) {}
    // The tool answers the count message with its count, the array message with the address of its
    // records, and each record message with 100 plus the index passed in b. Every message is
    // logged first.
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        log.push_back({message, a, b});
        switch (message) {
        case MT_MSG_PARAM_COUNT:
            return count;
        case MT_MSG_PARAM_ARRAY:
            return kglMsgArg(params);
        case MT_MSG_PARAM_RECORD:
            return 100 + b;
        default:
            return DefaultProc(message, a, b);
        }
    }
    void Release() override {}

    struct Entry {
        uint32_t code;
        intptr_t a, b;
        // The defaulted comparison lets whole logs be compared with EXPECT_EQ.
        bool operator==(const Entry&) const = default;
    };
    int32_t count;
    kglMTParameter params[2];
    std::vector<Entry> log;
};

} // namespace

TEST(ParameterArray, WalkingSendsEachRecordInTurnAndAnswersTheLastAnswer)
{
    RecordTool two(2);
    // With two records the walk ends on the answer for index 1, which is 101.
    EXPECT_EQ(kglWalkToolParameters(&two), 101);
    auto address = [&](int i) { return kglMsgArg(&two.params[i]); };
    std::vector<RecordTool::Entry> expected = {
        {MT_MSG_PARAM_COUNT, 0, 0}, {MT_MSG_PARAM_ARRAY, 0, 0}, {MT_MSG_PARAM_RECORD, address(0), 0}, {MT_MSG_PARAM_RECORD, address(1), 1}};
    EXPECT_EQ(two.log, expected);

    RecordTool none(0);
    // With no records the walk sends only the first two messages and answers with the array
    // message's reply.
    EXPECT_EQ(kglWalkToolParameters(&none), kglMsgArg(none.params));
    ASSERT_EQ(none.log.size(), 2u);
    EXPECT_EQ(none.log[1].code, uint32_t(MT_MSG_PARAM_ARRAY));
}
