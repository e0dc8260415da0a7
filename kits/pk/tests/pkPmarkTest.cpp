// Partition marks through the session's rollback callbacks: what a mark writes and going to it
// reads back, what a damaged or refused delta leaves, and the partition a mark belongs to.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/pk_part.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

// A rollback store that counts its calls and lets a test spoil or refuse.
struct Store {
    // Each delta is kept under the key that OpenForWrite handed out, and its value is every byte
    // written to that key so far.
    std::map<int, std::string> deltas;
    // Counts each callback by name, so tests can check how often the kernel opened, read, wrote,
    // closed or deleted.
    std::map<std::string, int> calls;
    int nextKey = 1;
    // A single read cursor shared by all keys; OpenForRead resets it to 0, so reads follow on from
    // one another within one open.
    size_t readAt = 0;
    // When nonzero, OpenForWrite or Write returns this value instead of doing its work.
    int refuseOpen = 0, refuseWrite = 0;
};
// Global because the callbacks are plain functions with no context argument; SetUp replaces it
// with a fresh Store for each test.
Store store;

int OpenForWrite(int, int* key)
{
    ++store.calls["open_for_write"];
    if (store.refuseOpen)
        return store.refuseOpen;
    *key = store.nextKey++;
    // Creates an empty delta at once, so Close and OpenForRead find the key even if nothing is
    // written.
    store.deltas[*key];
    return 0;
}
int OpenForRead(int key)
{
    ++store.calls["open_for_read"];
    store.readAt = 0;
    // An unknown key gives 565; the "lost" case in the damaged-delta test expects PK_PMARK_goto to
    // return exactly this.
    return store.deltas.count(key) ? 0 : 565;
}
int Close(int key)
{
    ++store.calls["close"];
    return store.deltas.count(key) ? 0 : 565;
}
int Write(int key, unsigned n, const char* bytes)
{
    ++store.calls["write"];
    if (store.refuseWrite)
        return store.refuseWrite;
    store.deltas[key].append(bytes, n);
    return 0;
}
int Read(int key, unsigned n, char* buffer)
{
    ++store.calls["read"];
    const std::string& delta = store.deltas[key];
    // A read past the end of the delta gives 1082, which the "cut short" and "emptied" cases
    // expect from PK_PMARK_goto.
    if (store.readAt + n > delta.size())
        return 1082;
    // A null buffer still moves the cursor, so such a read skips n bytes.
    if (buffer)
        std::memcpy(buffer, delta.data() + store.readAt, n);
    store.readAt += n;
    return 0;
}
int Delete(int key)
{
    ++store.calls["delete"];
    return store.deltas.erase(key) ? 0 : 565;
}

class PkPmark : public pk_testing::PkTestSession {
protected:
    void SetUp() override
    {
        store = Store{};
        // The callbacks are registered before the session starts, since the session test shows
        // registering during a session returns PK_ERROR_in_session.
        ASSERT_EQ(PK_DELTA_register_callbacks({OpenForWrite, OpenForRead, Close, Write, Read, Delete}), 0);
        PkTestSession::SetUp();
    }
    void TearDown() override
    {
        PkTestSession::TearDown();
        // Registering an empty frustrum after the session stops keeps later tests from reaching
        // this store.
        PK_DELTA_register_callbacks(PK_DELTA_frustrum_t{});
    }

    static int Current()
    {
        int partition = 0;
        PK_SESSION_ask_curr_partition(&partition);
        return partition;
    }
    static int Mark()
    {
        int mark = 0;
        // A mark is always made on the current partition here.
        EXPECT_EQ(PK_PARTITION_make_pmark(Current(), &mark), 0);
        return mark;
    }
    static bool Exists(int tag)
    {
        PK_LOGICAL_t is = 0;
        PK_ENTITY_is(tag, &is);
        return is != 0;
    }
    static double Volume(int body)
    {
        double volume = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(body, &volume), 0);
        return volume;
    }
};

TEST_F(PkPmark, GoingToAMarkRestoresGeometryTagsAndAttributesThroughTheStore)
{
    const int body = Block(1, 1, 1);
    const std::vector<int> faces = List(PK_BODY_ask_faces, body), edges = List(PK_BODY_ask_edges, body),
                           vertices = List(PK_BODY_ask_vertices, body);
    int surf = 0, curve = 0, point = 0, attdef = 0, attrib = 0;
    PK_FACE_ask_surf(faces[0], &surf);
    PK_EDGE_ask_curve(edges[0], &curve);
    PK_VERTEX_ask_point(vertices[0], &point);
    PK_ATTDEF_find("SDL/TYSA_NAME", &attdef);
    ASSERT_EQ(PK_ATTRIB_create_empty(faces[0], attdef, &attrib), 0);
    ASSERT_EQ(PK_ATTRIB_set_string(attrib, 0, "kept"), 0);
    PK_LINE_sf_t sf{{{0, 0, 0}}, {{1, 0, 0}}};
    int line = 0;
    ASSERT_EQ(PK_LINE_create(&sf, &line), 0);

    const int mark = Mark();
    // Making one mark opens, writes and closes exactly one delta, and that delta is not empty.
    EXPECT_EQ(store.calls["open_for_write"], 1);
    EXPECT_EQ(store.calls["close"], 1);
    ASSERT_EQ(store.deltas.size(), 1u);
    EXPECT_FALSE(store.deltas.begin()->second.empty());

    int scale = 0, n = 0;
    ASSERT_EQ(PK_TRANSF_create_equal_scale(2, &scale), 0);
    ASSERT_EQ(PK_BODY_transform(body, scale, 1e-6), 0);
    PK_ENTITY_delete_attribs(faces[0], attdef, &n);
    PK_ENTITY_delete(1, &line);
    // Made after the mark, so going back to the mark must remove it.
    const int later = Block(1, 1, 1, 5, 5, 5);
    // Scaling the unit block by 2 gives a volume of 2^3 = 8.
    ASSERT_NEAR(Volume(body), 8, 1e-9);

    // Twice: reading a delta leaves it in the store.
    for (int round = 1; round <= 2; ++round) {
        // On the second round the body has been scaled by 3 at the end of round 1, so going to a
        // mark works from any later state and can be repeated with the same delta.
        ASSERT_EQ(PK_PMARK_goto(mark), 0);
        EXPECT_EQ(store.calls["open_for_read"], round);
        EXPECT_GE(store.calls["read"], round);
        EXPECT_NEAR(Volume(body), 1, 1e-9);
        EXPECT_EQ(List(PK_BODY_ask_faces, body), faces);
        EXPECT_EQ(List(PK_BODY_ask_edges, body), edges);
        int again = 0;
        PK_FACE_ask_surf(faces[0], &again);
        EXPECT_EQ(again, surf);
        PK_EDGE_ask_curve(edges[0], &again);
        EXPECT_EQ(again, curve);
        PK_VERTEX_ask_point(vertices[0], &again);
        EXPECT_EQ(again, point);
        PK_LOGICAL_t found = 0;
        PK_ENTITY_ask_first_attrib(faces[0], attdef, &found, &again);
        EXPECT_TRUE(found);
        EXPECT_EQ(again, attrib);
        char* text = nullptr;
        ASSERT_EQ(PK_ATTRIB_ask_string(attrib, 0, &text), 0);
        EXPECT_STREQ(text, "kept");
        PK_MEMORY_free(text);
        EXPECT_TRUE(Exists(line));
        EXPECT_FALSE(Exists(later));
        EXPECT_FALSE(Exists(scale));
        int bigger = 0;
        ASSERT_EQ(PK_TRANSF_create_equal_scale(3, &bigger), 0);
        ASSERT_EQ(PK_BODY_transform(body, bigger, 1e-6), 0);
    }
    // Going to the mark never deletes its delta; only PK_PMARK_delete gives it back to the store.
    EXPECT_EQ(store.calls["delete"], 0);
    EXPECT_EQ(PK_PMARK_delete(mark), 0);
    EXPECT_EQ(store.calls["delete"], 1);
    EXPECT_TRUE(store.deltas.empty());
}

TEST_F(PkPmark, ADamagedDeltaFailsAndLeavesThePartitionAsItWas)
{
    struct Case {
        const char* what;
        // Alters or removes the delta stored under the given key before PK_PMARK_goto reads it.
        std::function<void(int key)> spoil;
        PK_ERROR_code_t code;
    };
    const Case cases[] = {
        {"a byte changed", [](int key) { store.deltas[key][store.deltas[key].size() / 2] ^= 0x20; }, 34},
        {"cut short", [](int key) { store.deltas[key].resize(store.deltas[key].size() - 9); }, 1082},
        {"emptied", [](int key) { store.deltas[key].clear(); }, 1082},
        {"lost", [](int key) { store.deltas.erase(key); }, 565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int body = Block(1, 1, 1);
        const int mark = Mark();
        PK_ENTITY_delete(1, &body);
        const int later = Block(2, 1, 1);
        // Keys rise, so the largest key is the delta this case's mark has just written.
        c.spoil(store.deltas.rbegin()->first);
        EXPECT_EQ(PK_PMARK_goto(mark), c.code);
        PK_LOGICAL_t failed = 0;
        PK_ERROR_sf_t error{};
        PK_ERROR_ask_last(&failed, &error);
        EXPECT_TRUE(failed);
        EXPECT_STREQ(error.function, "PK_PMARK_goto");
        // A failed goto leaves the partition as it was after the deletion: the body is still gone,
        // and the later block still exists with volume 2.
        EXPECT_FALSE(Exists(body));
        EXPECT_TRUE(Exists(later));
        EXPECT_NEAR(Volume(later), 2, 1e-9);
        // Even a mark whose delta was spoiled or lost can still be deleted with code 0.
        EXPECT_EQ(PK_PMARK_delete(mark), 0);
        PK_ENTITY_delete(1, &later);
    }
}

TEST_F(PkPmark, AStoreThatRefusesLeavesNoMarkAndNoDelta)
{
    store.refuseOpen = 901;
    int mark = -1;
    // A refused open makes PK_PARTITION_make_pmark return the store's own code and set the mark to
    // 0.
    EXPECT_EQ(PK_PARTITION_make_pmark(Current(), &mark), 901);
    EXPECT_EQ(mark, 0);
    store.refuseOpen = 0;
    store.refuseWrite = 901;
    // With the write refused after the open succeeded, the kernel deletes the delta it opened, so
    // delete is called once and no delta is left.
    EXPECT_EQ(PK_PARTITION_make_pmark(Current(), &mark), 901);
    EXPECT_EQ(mark, 0);
    EXPECT_EQ(store.calls["delete"], 1);
    EXPECT_TRUE(store.deltas.empty());
}

TEST_F(PkPmark, OnlyTheMarkedPartitionGoesBackAndItsMarksGoWithIt)
{
    const int first = Current();
    int other = 0;
    ASSERT_EQ(PK_PARTITION_create_empty(&other), 0);
    ASSERT_EQ(PK_PARTITION_set_current(other), 0);
    const int kept = Block(1, 1, 1);
    int mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(other, &mark), 0);
    const int later = Block(1, 1, 1);
    ASSERT_EQ(PK_PARTITION_set_current(first), 0);
    const int elsewhere = Block(1, 1, 1);
    // The mark belongs to the other partition, so only that partition goes back even though the
    // first partition is current.
    ASSERT_EQ(PK_PMARK_goto(mark), 0);
    EXPECT_TRUE(Exists(kept));
    EXPECT_FALSE(Exists(later));
    EXPECT_TRUE(Exists(elsewhere));

    // Deleting a partition deletes its marks, and with them their deltas.
    ASSERT_EQ(PK_PARTITION_delete(other), 0);
    EXPECT_FALSE(Exists(mark));
    EXPECT_EQ(store.calls["delete"], 1);
    EXPECT_TRUE(store.deltas.empty());

    // Marks still held when the session stops give their deltas back too.
    Mark();
    ASSERT_EQ(PK_SESSION_stop(), 0);
    // Stopping the session gives back the delta of the mark still held, so delete has now been
    // called twice.
    EXPECT_EQ(store.calls["delete"], 2);
    EXPECT_TRUE(store.deltas.empty());
}

}  // namespace
