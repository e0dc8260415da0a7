// Typed properties: the exact "plst"/"prop" bytes with their swapped tags, reading unknown and
// damaged chunks, linked arrays, copies, and replacing the type under an existing name.
#include "core/kglPropertyList.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"
#include "core/tests/kglTestCompare.h"
#include "core/tests/kglVtableSlot.h"

namespace {

// Packs v as four bytes, least significant byte first.
std::string Le32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A chunk is its 4-character id, then the payload's byte count, then the payload. The count covers
// the payload only, not the 8-byte header.
std::string Chunk(const std::string& id, const std::string& payload) {
    return id + Le32(uint32_t(payload.size())) + payload;
}

// A text is the UTF-8 byte count followed by the bytes, with no terminator.
std::string Text(const std::string& utf8) {
    return Le32(uint32_t(utf8.size())) + utf8;
}

// An "info" payload: array flag, name, second and third text, flags.
std::string Info(int array, const std::string& name, uint32_t flags = 0,
                 const std::string& text3 = "") {
    // The second text is always empty here, so only the name, the third text, the array flag and
    // the flags differ between callers.
    return Chunk("info", Le32(array) + Text(name) + Text("") + Text(text3) + Le32(flags));
}

// Every helper works on the single file props.bin in a temporary folder, and each call overwrites
// that file.
class PropertyFile : public ::testing::Test {
protected:
    std::u16string Path() const { return kglWide(folder / "props.bin"); }

    // The stream is closed before the file is read back, so everything the list wrote is already
    // in the file.
    std::string Written(const kglPropertyList& list) {
        kglStream* s = kglStreamOpen(Path().c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(list.Write(s), 1);
        EXPECT_EQ(kglStreamClose(s), 1);
        return kglTestFolder::Read(folder / "props.bin");
    }

    // Reads a "plst" chunk from the bytes; the list's result.
    int Read(const std::string& bytes, kglPropertyList& list) {
        // Writes the bytes, opens the file and reads the outer chunk's header. It checks that the
        // header's id matches the list's own id, then hands the payload size to the list. EndRead
        // and Close run even when the list fails.
        kglTestFolder::Write(folder / "props.bin", bytes);
        kglStream* s = kglStreamOpen(Path().c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0);
        EXPECT_NE(s, nullptr);
        kglChunk plst;
        EXPECT_EQ(plst.BeginRead(s), 1);
        EXPECT_EQ(plst.id, list.GetChunkId());
        int result = list.Read(s, plst.size);
        plst.EndRead(s);
        kglStreamClose(s);
        return result;
    }

    // Writes the list, then reads it into a fresh list. The read is expected to succeed.
    kglPropertyList RoundTrip(const kglPropertyList& list) {
        kglPropertyList back;
        EXPECT_EQ(Read(Written(list), back), 1);
        return back;
    }

    kglTestFolder folder;
};

TEST_F(PropertyFile, OneIntegerPropertyIsExactly57Bytes) {
    kglPropertyList list;
    int32_t seven = 7;
    ASSERT_EQ(list.Set(u"n", &seven, KGL_PROPERTY_INT, nullptr, nullptr, 0, 0), 1);
    // The whole file must match byte for byte, including the order of the headers, the size fields
    // and the value.
    EXPECT_EQ(kglHex(Written(list)),
              "70 6C 73 74 31 00 00 00 70 72 6F 70 29 00 00 00 69 6E 66 6F 15 00 00 00 00 00 00 00 "
              "01 00 00 00 "
              "6E 00 00 00 00 00 00 00 00 00 00 00 00 69 6E 74 20 04 00 00 00 07 00 00 00");
    kglPropertyList back = RoundTrip(list);
    ASSERT_EQ(back.GetCount(), 1u);
    kglProperty* p = back.Get(u"n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetType(), KGL_PROPERTY_INT);
    EXPECT_EQ(*static_cast<int32_t*>(p->GetValuePtr()), 7);
    // A property read from a file reports a user value of 1. Its owner is the list it was read
    // into.
    EXPECT_EQ(p->GetUserValue(), 1u);
    EXPECT_EQ(p->GetOwner(), &back);
}

TEST_F(PropertyFile, EveryKindRoundTripsUnderItsTag) {
    kglPropertyList list;
    double d = 2.5;
    kglString s(u"héllo");
    kglVector2 v2(1, 2);
    kglVector4 v4(1, 2, 3, 4);
    kglMatrix44 m;
    m.Translate({5, 6, 7});
    int32_t i2 = -3;
    kglFastMesh<kglVector4> points;
    points.Append({1, 0, 0, 1});
    points.Append({0, 1, 0, 0.5});
    kglSafeMesh<kglString> names;
    names.Append(kglString(u"a"));
    names.Append(kglString());
    // The flags keep their top bit, and both texts travel with the property.
    list.Set(u"d", &d, KGL_PROPERTY_DOUBLE, u"second", u"third", 0x80000001u, 0);
    list.Set(u"s", &s, KGL_PROPERTY_STRING, nullptr, nullptr, 0, 0);
    list.Set(u"v2", &v2, KGL_PROPERTY_VECTOR2, nullptr, nullptr, 0, 0);
    list.Set(u"v4", &v4, KGL_PROPERTY_VECTOR4, nullptr, nullptr, 0, 0);
    list.Set(u"m", &m, KGL_PROPERTY_MATRIX, nullptr, nullptr, 0, 0);
    list.Set(u"i2", &i2, KGL_PROPERTY_INT2, nullptr, nullptr, 0, 0);
    // The last argument marks an array. The value is then a mesh of elements instead of a single
    // element.
    list.Set(u"pts", &points, KGL_PROPERTY_VECTOR4, nullptr, nullptr, 0, 1);
    list.Set(u"names", &names, KGL_PROPERTY_STRING, nullptr, nullptr, 0, 1);

    std::string bytes = Written(list);
    // The 4-vector goes under "vec3" with four doubles, the matrix under "vec4", the second
    // integer kind under "m44 " with 4 bytes.
    auto valueChunkOf = [&](const std::string& name) {
        // Skips the name's 4-byte length, the name itself and 12 bytes: the two empty texts and
        // the flags. The next 8 bytes are the value chunk's id and size. This holds only for
        // properties whose second and third texts are empty.
        size_t at = bytes.find(Text(name));
        return at == std::string::npos ? std::string() : bytes.substr(at + 4 + name.size() + 12, 8);
    };
    EXPECT_EQ(valueChunkOf("v4"), "vec3" + Le32(32));
    EXPECT_EQ(valueChunkOf("m"), "vec4" + Le32(128));
    EXPECT_EQ(valueChunkOf("i2"), "m44 " + Le32(4));
    EXPECT_EQ(valueChunkOf("v2"), "vec2" + Le32(16));
    // An array value holds a 4-byte count followed by two 32-byte vectors.
    EXPECT_EQ(valueChunkOf("pts"), "vec3" + Le32(4 + 2 * 32));

    kglPropertyList back = RoundTrip(list);
    ASSERT_EQ(back.GetCount(), 8u);
    kglProperty* pd = back.Get(u"d");
    EXPECT_EQ(*static_cast<double*>(pd->GetValuePtr()), 2.5);
    EXPECT_TRUE(pd->GetText2().EqualsText(u"second"));
    EXPECT_TRUE(pd->GetText3().EqualsText(u"third"));
    EXPECT_EQ(pd->GetFlags(), 0x80000001u);
    // The non-ASCII character must survive the UTF-8 text on disk.
    EXPECT_TRUE(static_cast<kglString*>(back.GetValue(u"s"))->EqualsText(u"héllo"));
    EXPECT_EQ(*static_cast<kglVector2*>(back.GetValue(u"v2")), v2);
    EXPECT_EQ(back.Get(u"v4")->GetType(), KGL_PROPERTY_VECTOR4);
    EXPECT_EQ(*static_cast<kglVector4*>(back.GetValue(u"v4")), v4);
    EXPECT_EQ(*static_cast<kglMatrix44*>(back.GetValue(u"m")), m);
    EXPECT_EQ(back.Get(u"i2")->GetType(), KGL_PROPERTY_INT2);
    EXPECT_EQ(*static_cast<int32_t*>(back.GetValue(u"i2")), -3);
    auto* pts = static_cast<kglFastMesh<kglVector4>*>(back.GetValue(u"pts"));
    ASSERT_EQ(pts->GetCount(), 2u);
    EXPECT_EQ((*pts)[1], points[1]);
    auto* backNames = static_cast<kglSafeMesh<kglString>*>(back.GetValue(u"names"));
    ASSERT_EQ(backNames->GetCount(), 2u);
    EXPECT_TRUE((*backNames)[0].EqualsText(u"a"));
    // An empty string element is written and read back as length 0.
    EXPECT_EQ((*backNames)[1].GetLength(), 0u);
}

TEST_F(PropertyFile, UnknownTagsAndMissingValuesReadOnAndDamageFails) {
    // Each case below holds a "plst" payload, the result expected from Read, the number of
    // properties kept and the type of the first one.
    const std::string intProp = Chunk("prop", Info(0, "k") + Chunk("int ", Le32(9)));
    struct Case {
        const char* name;
        std::string plstPayload;
        int result;
        uint32_t count;
        int32_t firstType;
    } cases[] = {
        {"unknown tag, then a known property",
         Chunk("prop", Info(0, "u") + Chunk("abcd", "xyz")) + intProp, 1, 2, KGL_PROPERTY_UNKNOWN},
        {"info only", Chunk("prop", Info(0, "i", 5)) + intProp, 1, 2, KGL_PROPERTY_NONE},
        {"other chunk ids in the list are skipped", Chunk("zzzz", "12345") + intProp, 1, 1,
         KGL_PROPERTY_INT},
        {"no info chunk", Chunk("prop", Chunk("int ", Le32(1))) + intProp, 0, 0, 0},
        {"a bool value", intProp + Chunk("prop", Info(0, "b") + Chunk("bool", Le32(1))), 0, 1,
         KGL_PROPERTY_INT},
        {"negative array count", Chunk("prop", Info(1, "a") + Chunk("int ", Le32(0xFFFFFFFF))), 0,
         0, 0},
        // A count far beyond the chunk: the elements stop at the chunk's end.
        {"array count past the chunk",
         Chunk("prop", Info(1, "a") + Chunk("int ", Le32(0x7FFFFFFF) + Le32(4))) + intProp, 1, 2,
         KGL_PROPERTY_INT},
        {"chunk past its parent", Chunk("prop", Info(0, "x")).substr(0, 4) + Le32(1000), 0, 0, 0},
    };
    // Unknown value tags, or info without a value, still keep the property, and reading goes on. A
    // "prop" without info, an array count of -1, or a chunk claiming more bytes than its parent
    // holds makes Read return 0. A bool value also makes Read return 0, and in that case the
    // integer property read before it stays in the list.
    for (const Case& c : cases) {
        kglPropertyList list;
        EXPECT_EQ(Read(Chunk("plst", c.plstPayload), list), c.result) << c.name;
        EXPECT_EQ(list.GetCount(), c.count) << c.name;
        if (list.GetCount()) {
            EXPECT_EQ(list.GetAt(0)->GetType(), c.firstType) << c.name;
        }
    }

    kglPropertyList list;
    // The array claims 3 elements, but the chunk holds only one, so reading stops at the chunk's
    // end.
    Read(Chunk("plst", Chunk("prop", Info(0, "i", 5)) +
                           Chunk("prop", Info(1, "a") + Chunk("int ", Le32(3) + Le32(4)))),
         list);
    EXPECT_EQ(list.GetAt(0)->GetFlags(), 5u);
    EXPECT_TRUE(list.GetAt(0)->GetName().EqualsText(u"i"));
    auto* a = static_cast<kglFastMesh<int32_t>*>(list.GetValue(u"a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCount(), 1u) << "one element before the chunk ended";
}

TEST_F(PropertyFile, PropertiesWithoutATagTableValueWriteNoValueChunk) {
    kglPropertyList list;
    // A bool property has no entry in the tag table, so it is written without a value chunk. It
    // reads back with no type.
    int at = list.Add(u"b");
    list.GetAt(uint32_t(at))->SetType(KGL_PROPERTY_BOOL, 0);
    kglPropertyList back = RoundTrip(list);
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back.GetAt(0)->GetType(), KGL_PROPERTY_NONE);
}

// Casts without checking the type. The result is null if the name is missing.
kglFastMesh<int32_t>* Ints(kglPropertyList& list, const char16_t* name) {
    return static_cast<kglFastMesh<int32_t>*>(list.GetValue(name));
}

// Copies the elements out. The named property must exist, because the mesh is dereferenced.
std::vector<int32_t> Values(kglPropertyList& list, const char16_t* name) {
    kglFastMesh<int32_t>* a = Ints(list, name);
    return std::vector<int32_t>(a->begin(), a->end());
}

// Both arrays start as {10, 20}. B's third text names P, so B follows P. leaderText3 can make P
// follow a property as well.
kglPropertyList LinkedPair(const char16_t* leaderText3 = nullptr) {
    kglFastMesh<int32_t> values;
    values.Append(10);
    values.Append(20);
    kglPropertyList list;
    list.Set(u"P", &values, KGL_PROPERTY_INT, nullptr, leaderText3, 0, 1);
    list.Set(u"B", &values, KGL_PROPERTY_INT, nullptr, u"P", 0, 1);
    return list;
}

TEST(PropertyLinks, InsertAndRemoveFollowTheLeader) {
    kglPropertyList list = LinkedPair();
    uint32_t at = 1;
    int32_t fifteen = 15;
    // The follower does not receive the given value. It derives the new element from its own
    // neighbours, here the midpoint of 10 and 20. That matches the 15 given to P.
    list.Get(u"P")->InsertValues(1, &at, &fifteen);
    EXPECT_EQ(Values(list, u"P"), (std::vector<int32_t>{10, 15, 20}));
    EXPECT_EQ(Values(list, u"B"), (std::vector<int32_t>{10, 15, 20}));
    uint32_t first = 0;
    list.Get(u"P")->RemoveValues(1, &first);
    EXPECT_EQ(Values(list, u"B"), (std::vector<int32_t>{15, 20}));

    // Removals apply in order, each to the array as the previous one left it.
    uint32_t twice[2] = {0, 0};
    // The first removal at index 0 leaves {20}. The second removal at index 0 then empties the
    // array.
    list.Get(u"P")->RemoveValues(2, twice);
    EXPECT_EQ(Values(list, u"B"), (std::vector<int32_t>{}));
}

TEST(PropertyLinks, CyclesEnd) {
    kglPropertyList self = LinkedPair(u"P");  // P follows itself; B follows P
    uint32_t at = 0;
    // Although P follows itself, each array gets exactly one insertion. A null value derives the
    // element from its neighbour, which repeats 10 at the front.
    self.Get(u"P")->InsertValues(1, &at, nullptr);
    EXPECT_EQ(Values(self, u"P"), (std::vector<int32_t>{10, 10, 20}));
    EXPECT_EQ(Values(self, u"B"), (std::vector<int32_t>{10, 10, 20}));

    kglPropertyList mutual = LinkedPair(u"B");  // P and B follow each other
    // The removal passes from B to P once and stops, so each array loses exactly one element.
    mutual.Get(u"B")->RemoveValues(1, &at);
    EXPECT_EQ(Values(mutual, u"P"), (std::vector<int32_t>{20}));
    EXPECT_EQ(Values(mutual, u"B"), (std::vector<int32_t>{20}));
}

TEST(PropertyLinks, NeighbourDerivedElements) {
    kglPropertyList list;
    kglFastMesh<double> d;
    d.Append(1);
    d.Append(2);
    list.Set(u"d", &d, KGL_PROPERTY_DOUBLE, nullptr, nullptr, 0, 1);
    kglFastMesh<kglVector4> v;
    v.Append({0, 0, 0, 3});
    v.Append({2, 4, 6, 5});
    list.Set(u"v", &v, KGL_PROPERTY_VECTOR4, nullptr, nullptr, 0, 1);
    kglFastMesh<int32_t> i;
    i.Append(-3);
    i.Append(4);
    list.Set(u"i", &i, KGL_PROPERTY_INT, nullptr, nullptr, 0, 1);
    list.Set(u"i2", &i, KGL_PROPERTY_INT2, nullptr, nullptr, 0, 1);
    kglSafeMesh<kglString> s;
    s.Append(kglString(u"a"));
    s.Append(kglString(u"b"));
    s.Append(kglString(u"c"));
    list.Set(u"s", &s, KGL_PROPERTY_STRING, nullptr, nullptr, 0, 1);

    uint32_t middle = 1, end = 9;
    // The first insertion lands between the two original elements. Index 9 is past the end, so the
    // second insertion appends.
    for (const char16_t* name : {u"d", u"v", u"i", u"i2", u"s"}) {
        list.Get(name)->InsertValues(1, &middle, nullptr);
        list.Get(name)->InsertValues(1, &end, nullptr);
    }
    auto* dd = static_cast<kglFastMesh<double>*>(list.GetValue(u"d"));
    // A double inserted in the middle is the mean of its neighbours, 1.5. Appending repeats the
    // last element, 2.
    EXPECT_EQ((*dd)[1], 1.5);
    EXPECT_EQ((*dd)[3], 2);
    auto* vv = static_cast<kglFastMesh<kglVector4>*>(list.GetValue(u"v"));
    // The derived vector averages x, y and z, giving (1,2,3), but gets w 1 instead of the mean of
    // the two w values.
    EXPECT_EQ((*vv)[1], kglVector4(1, 2, 3, 1));
    EXPECT_EQ(Values(list, u"i"), (std::vector<int32_t>{-3, 0, 4, 4}));  // (-3 + 4) / 2 truncates
    // The second integer kind also averages in the middle, but it appends 0 where the plain
    // integer kind repeats the last value.
    EXPECT_EQ(Values(list, u"i2"), (std::vector<int32_t>{-3, 0, 4, 0}));
    auto* ss = static_cast<kglSafeMesh<kglString>*>(list.GetValue(u"s"));
    EXPECT_TRUE((*ss)[1].EqualsText(u"c")) << "strings repeat the last element";

    kglPropertyList empty;
    kglFastMesh<kglVector4> none;
    kglSafeMesh<kglMatrix44> noMatrices;
    empty.Set(u"m", &noMatrices, KGL_PROPERTY_MATRIX, nullptr, nullptr, 0, 1);
    empty.Set(u"v", &none, KGL_PROPERTY_VECTOR4, nullptr, nullptr, 0, 1);
    uint32_t zero = 0;
    // With no neighbours at all, the new element is the default value: the identity matrix, or
    // (0,0,0,1) for a vector.
    empty.Get(u"m")->InsertValues(1, &zero, nullptr);
    empty.Get(u"v")->InsertValues(1, &zero, nullptr);
    EXPECT_EQ((*static_cast<kglSafeMesh<kglMatrix44>*>(empty.GetValue(u"m")))[0], kglMatrix44());
    EXPECT_EQ((*static_cast<kglFastMesh<kglVector4>*>(empty.GetValue(u"v")))[0],
              kglVector4(0, 0, 0, 1));
}

TEST(PropertyList, CopiesAreIndependentAndOwnedByTheCopy) {
    kglPropertyList source = LinkedPair();
    kglPropertyList copy(source);
    // The copy re-points each property's owner to itself and takes its own arrays.
    EXPECT_EQ(copy.Get(u"B")->GetOwner(), &copy);
    uint32_t at = 0;
    int32_t five = 5;
    // In the copy, B derives its first element from its neighbour 10 rather than taking the 5. The
    // source keeps {10, 20} in both arrays.
    copy.Get(u"P")->InsertValues(1, &at, &five);
    EXPECT_EQ(Values(copy, u"B"), (std::vector<int32_t>{10, 10, 20}));
    EXPECT_EQ(Values(source, u"P"), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(Values(source, u"B"), (std::vector<int32_t>{10, 20}));
    kglPropertyList assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Get(u"P")->GetOwner(), &assigned);
    EXPECT_EQ(assigned.Get(u"P")->GetUserValue(), 1u);
}

TEST(PropertyList, NamesAddSetAndRemove) {
    kglPropertyList list;
    // Add returns the new index, or -1 if the name is already taken. Names are matched
    // case-sensitively.
    EXPECT_EQ(list.Add(u"a"), 0);
    EXPECT_EQ(list.Add(u"a"), -1);
    EXPECT_EQ(list.Add(u"A"), 1) << "names differing in case are different";
    EXPECT_EQ(list.Find(u"A"), 1);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.Remove(u"b"), 0);
    EXPECT_EQ(list.Remove(u"a"), 1);
    // Removing "a" shifts "A" down to index 0. A property with no type yields a null value.
    EXPECT_EQ(list.Find(u"A"), 0);
    EXPECT_EQ(list.GetValue(u"A"), nullptr);

    int32_t one = 1;
    // Bool and no-type have no storage, so Set returns 0. It also removes the entry it would have
    // created.
    EXPECT_EQ(list.Set(u"x", &one, KGL_PROPERTY_BOOL, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(list.Set(u"x", &one, KGL_PROPERTY_NONE, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(list.Find(u"x"), -1) << "no half-made property";
}

TEST(PropertyList, SetUnderAnExistingNameWithAnotherTypeReplacesValueAndType) {
    kglPropertyList list;
    int32_t seven = 7;
    list.Set(u"p", &seven, KGL_PROPERTY_INT, u"two", u"three", 9, 0);
    double half = 0.5;
    // Changing the type replaces the value. The existing texts and flags stay, even though this
    // call passes none. The pointer p remains valid after the change.
    ASSERT_EQ(list.Set(u"p", &half, KGL_PROPERTY_DOUBLE, nullptr, nullptr, 0, 0), 1);
    kglProperty* p = list.Get(u"p");
    EXPECT_EQ(p->GetType(), KGL_PROPERTY_DOUBLE);
    EXPECT_EQ(*static_cast<double*>(p->GetValuePtr()), 0.5);
    EXPECT_TRUE(p->GetText2().EqualsText(u"two"));
    EXPECT_EQ(p->GetFlags(), 9u);

    kglFastMesh<double> many;
    many.Append(1);
    many.Append(2);
    ASSERT_EQ(list.Set(u"p", &many, KGL_PROPERTY_DOUBLE, nullptr, nullptr, 0, 1), 1);
    EXPECT_EQ(p->IsArray(), 1);
    EXPECT_EQ(static_cast<kglFastMesh<double>*>(p->GetValuePtr())->GetCount(), 2u);
    // The bool type is rejected, and the array from the previous call is kept.
    EXPECT_EQ(list.Set(u"p", &half, KGL_PROPERTY_BOOL, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(p->IsArray(), 1) << "a type without a value changes nothing";

    // Same type: only the value changes.
    double three = 3;
    list.Set(u"q", &half, KGL_PROPERTY_DOUBLE, nullptr, nullptr, 0, 0);
    // With the same type, only the value changes. The new texts and flags are ignored.
    list.Set(u"q", &three, KGL_PROPERTY_DOUBLE, u"ignored", nullptr, 4, 0);
    EXPECT_EQ(*static_cast<double*>(list.GetValue(u"q")), 3);
    EXPECT_EQ(list.Get(u"q")->GetText2().GetLength(), 0u);
}

TEST(Property, StorageAndElementAccess) {
    kglProperty p;
    // The unknown type gets no storage, so SetType returns null.
    EXPECT_EQ(p.SetType(KGL_PROPERTY_UNKNOWN, 0), nullptr);
    auto* m = static_cast<kglMatrix44*>(p.SetType(KGL_PROPERTY_MATRIX, 0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(*m, kglMatrix44());
    // A matrix is stored as 16 doubles, 128 bytes. A vector2 is stored as two doubles, 16 bytes
    // per element.
    EXPECT_EQ(p.GetValueSize(), 128u);
    EXPECT_EQ(p.GetAt(3), m) << "a single value is its own element";

    p.SetType(KGL_PROPERTY_VECTOR2, 1);
    EXPECT_EQ(p.GetValueSize(), 16u);
    kglVector2 v(1, 2);
    // SetAt works only on existing elements. An insertion must first make room.
    EXPECT_EQ(p.SetAt(0, &v), 0) << "past the count";
    uint32_t at = 0;
    p.InsertValues(1, &at, nullptr);
    EXPECT_EQ(p.SetAt(0, &v), 1);
    EXPECT_EQ(*static_cast<kglVector2*>(p.GetAt(0)), v);
    EXPECT_EQ(p.GetAt(1), nullptr);

    // The copy has its own array, so giving p fresh storage leaves q's element in place.
    kglProperty q(p);
    p.SetValue(nullptr);  // fresh default storage
    EXPECT_EQ(static_cast<kglFastMesh<kglVector2>*>(p.GetValuePtr())->GetCount(), 0u);
    EXPECT_EQ(*static_cast<kglVector2*>(q.GetAt(0)), v);
    q.SetFlags(3);
    // Clear drops the type and the value but keeps the flags.
    q.Clear();
    EXPECT_EQ(q.GetType(), KGL_PROPERTY_NONE);
    EXPECT_EQ(q.GetValuePtr(), nullptr);
    EXPECT_EQ(q.GetFlags(), 3u);
    // Matrices use the "vec4" tag, matching the shifted tags checked by the write test. A type
    // number without a tag gives 0.
    EXPECT_EQ(kglPropertyTag(KGL_PROPERTY_MATRIX), kglChunkId("vec4"));
    EXPECT_EQ(kglPropertyTag(10), 0u);
    EXPECT_EQ(p.GetChunkId(), 0x706F7270u);
    EXPECT_EQ(kglPropertyList().GetChunkId(), 0x74736C70u);
}

}  // namespace

// Plug-ins call a property's operations by their place in the table, the two empty places
// included.
TEST(Property, OperationsKeepTheirPlaces) {
    // Each operation must stay in the table slot asserted here. Adding, removing or reordering
    // virtual functions before these slots would move them, and plug-ins calling by slot would
    // then reach the wrong operation.
    EXPECT_EQ(kglVtableSlot(&kglProperty::Clear), 2u);  // after the two destructor entries
    EXPECT_EQ(kglVtableSlot(&kglProperty::SetType), 11u);
    EXPECT_EQ(kglVtableSlot(&kglProperty::GetValuePtr), 20u);
    EXPECT_EQ(kglVtableSlot(&kglProperty::InsertValues), 22u);
    EXPECT_EQ(kglVtableSlot(&kglProperty::GetAt), 25u);
    EXPECT_EQ(kglVtableSlot(&kglProperty::SetAt), 26u);
    EXPECT_EQ(kglVtableSlot(&kglProperty::Read), 29u);
    EXPECT_EQ(kglVtableSlot(&kglProperty::Write), 30u);
}
