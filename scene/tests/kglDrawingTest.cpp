// The drawing pages: the "tdwv" bytes, paper defaults, pages of objects kept through a load and
// save, and damaged chunks.
#include "scene/kglDrawing.h"

#include "core/tests/DebugLogCapture.h"
#include "scene/tests/ChunkBytes.h"

#include <gtest/gtest.h>

namespace {

// Packs each value, in order, as one 32-bit word through Put32, so a chunk body can be written as
// plain numbers; Ints({1, 2}) gives eight bytes.
Bytes Ints(std::initializer_list<uint32_t> values)
{
    Bytes b;
    for (uint32_t v : values)
        Put32(b, v);
    return b;
}

// Joins the byte sequences end to end in the given order, which is how several chunks become the
// body of one parent chunk.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Opens the "tdwv" chunk and lets the drawing read it.
int ReadDrawing(StreamFile& file, const Bytes& bytes, kglDrawing& drawing)
{
    // The stream reads from the given bytes. BeginRead takes the chunk header, and the drawing
    // only reads the body.
    kglStream* s = file.OpenRead(bytes);
    kglChunk chunk;
    // A failed header or an id other than the drawing's answers 0 before Read runs, so a test that
    // builds the wrong outer chunk fails here rather than inside the drawing.
    if (!chunk.BeginRead(s) || chunk.id != drawing.ChunkId())
        return 0;
    int ok = drawing.Read(s);
    // The chunk is closed whatever Read returned, and Read's result is passed back unchanged.
    chunk.EndRead(s);
    return ok;
}

// Writes into a fresh StreamFile, expects Write to report 1 and returns everything written,
// including the outer chunk header that ReadDrawing later expects.
Bytes WriteDrawing(kglDrawing& drawing)
{
    StreamFile file;
    EXPECT_EQ(drawing.Write(file.OpenWrite()), 1);
    return file.Contents();
}

}  // namespace

TEST(Drawing, NewDrawingBytes)
{
    kglDrawing drawing;
    const Bytes expected = {0x74, 0x64, 0x77, 0x76, 0x14, 0x00, 0x00, 0x00, 0x70, 0x6E, 0x66, 0x6F, 0x0C, 0x00,
                            0x00, 0x00, 0x34, 0x08, 0x00, 0x00, 0x9A, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // The complete output of a new drawing is compared byte for byte, so any change to the
    // defaults or to the chunk layout shows up here.
    EXPECT_EQ(WriteDrawing(drawing), expected);
    // This is the id that ReadDrawing checks the opened chunk against.
    EXPECT_EQ(drawing.ChunkId(), 0x76776474u);
}

TEST(Drawing, PaperThatIsNotPositiveBecomesA4Lying)
{
    // Each case pairs a paper chunk body with the width, height and orientation expected after
    // reading it.
    struct Case
    {
        Bytes paper;
        int32_t width, height, orientation;
    } cases[] = {
        {Ints({0, 2970, 1}), 2100, 2970, 0},
        {Ints({1000, uint32_t(-5), 1}), 2100, 2970, 0},
        {Ints({2970, 4200, 1}), 2970, 4200, 1},
        {Ints({2970}), 2970, 2970, 0},  // cut short: the rest stays as it was
    };
    // A fresh file and drawing for each case, so one case cannot leave values behind for the next.
    for (const Case& c : cases) {
        StreamFile file;
        kglDrawing drawing;
        // Read must still answer 1 for the short last case. There, width 2970 is read and is
        // positive, while height and orientation keep a new drawing's 2970 and 0.
        ASSERT_EQ(ReadDrawing(file, Chunk("tdwv", Chunk("pnfo", c.paper)), drawing), 1);
        // In the first two cases a width of 0 or a height of -5 replaces all three values with
        // 2100, 2970 and 0, discarding the stored orientation of 1.
        EXPECT_EQ(drawing.paperWidth, c.width);
        EXPECT_EQ(drawing.paperHeight, c.height);
        EXPECT_EQ(drawing.orientation, c.orientation);
    }
}

TEST(Drawing, PagesAndTheirObjectsSurviveALoadAndSave)
{
    // The text body: four words for position and size, a fifth word, the terminated string "abc",
    // then one more word.
    Bytes text = Chunk("text", Cat({Ints({10, 20, 300, 400, 3}), Bytes{'a', 'b', 'c', 0}, Ints({uint32_t(-260)})}));
    Bytes rect = Chunk("rect", Ints({1, 2, 1440, 1440, 0, 1, 0, 0, 0xFFFFFF}));
    // An id the drawing does not know. The page read skips it rather than failing.
    Bytes unknown = Chunk("zzzz", Ints({7}));
    Bytes paper = Chunk("pnfo", Ints({2100, 2970, 1}));
    // Two pages: the first holds text, unknown and rect, and the second has an empty body.
    Bytes file1 = Chunk("tdwv", Cat({paper, Chunk("page", Cat({text, unknown, rect})), Chunk("page", {})}));

    StreamFile file;
    kglDrawing drawing;
    ASSERT_EQ(ReadDrawing(file, file1, drawing), 1);
    ASSERT_EQ(drawing.pages.GetCount(), 2u);
    kglDrawing_Page* first = drawing.pages[0];
    // Two objects, not three, because the unknown chunk was dropped.
    ASSERT_EQ(first->objects.GetCount(), 2u);
    // Objects read from a file are of the stored kind, which keeps the kind it was read as.
    EXPECT_EQ(static_cast<kglDrawing_Obj_Stored*>(first->objects[0])->GetKind(), DOBJ_KIND_TEXT);
    EXPECT_EQ(static_cast<kglDrawing_Obj_Stored*>(first->objects[1])->GetKind(), DOBJ_KIND_RECT);
    EXPECT_EQ(drawing.pages[1]->objects.GetCount(), 0u);
    int x = 0, y = 0, w = 0, h = 0;
    // The first two words of the text body give the position and the next two give the size.
    first->objects[0]->Message(DOBJ_MSG_GET_POS, &x, &y);
    first->objects[0]->Message(DOBJ_MSG_GET_SIZE, &w, &h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 400);

    // Written back, the objects are what the file held, the unknown chunk left out.
    Bytes expected = Chunk("tdwv", Cat({paper, Chunk("page", Cat({text, rect})), Chunk("page", {})}));
    // Apart from the dropped chunk, every byte of the known objects and of the paper chunk is
    // written back as it was read.
    EXPECT_EQ(WriteDrawing(drawing), expected);

    // Reading appends; the reset empties the pages and keeps the paper.
    ASSERT_EQ(ReadDrawing(file, file1, drawing), 1);
    // A second read of the same bytes adds its two pages to the two already there.
    EXPECT_EQ(drawing.pages.GetCount(), 4u);
    // A non-zero page index, so the check below shows the reset clearing it.
    drawing.currentPage = 3;
    drawing.RemoveAllPages();
    EXPECT_EQ(drawing.pages.GetCount(), 0u);
    EXPECT_EQ(drawing.currentPage, 0);
    // Orientation 1 came from the paper chunk and survives the reset.
    EXPECT_EQ(drawing.orientation, 1);
}

TEST(Drawing, ObjectsPagesAndBroadcast)
{
    kglDrawing drawing;
    // With no pages there is nothing to reach, and Broadcast answers 0.
    EXPECT_EQ(drawing.Broadcast(DOBJ_MSG_CLEAR_CACHE), 0);
    EXPECT_EQ(drawing.CurrentPage(), nullptr);
    // Valid kinds run from 0 to DOBJ_KIND_COUNT - 1, so the count itself gives no object.
    EXPECT_EQ(drawing.NewObject(DOBJ_KIND_COUNT), nullptr);
    for (uint32_t kind = 0; kind < DOBJ_KIND_COUNT; kind++) {
        kglDrawing_Obj* obj = drawing.NewObject(kind);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->Message(11), 0);
        // Each object made here is released, so none outlive the loop.
        obj->Release();
    }

    auto* page = new kglDrawing_Page;
    drawing.pages.Append(page);
    // currentPage starts at 0, so the one appended page is current.
    EXPECT_EQ(drawing.CurrentPage(), page);
    drawing.currentPage = 1;
    // An index past the last page gives null rather than a page.
    EXPECT_EQ(drawing.CurrentPage(), nullptr);

    for (int i = 0; i < 3; i++)
        page->objects.Append(drawing.NewObject(DOBJ_KIND_RECT));
    // currentPage is still 1, out of range, yet every object of page 0 gets the position, so
    // Broadcast does not go through CurrentPage.
    EXPECT_EQ(drawing.Broadcast(DOBJ_MSG_SET_POS, 5, 6), 0);
    for (kglDrawing_Obj* obj : page->objects) {
        EXPECT_EQ(obj->x, 5);
        EXPECT_EQ(obj->y, 6);
    }
    // The clone message answers the copy's address as an integer. The copy carries the position
    // set above and is released by the caller.
    auto* clone = reinterpret_cast<kglDrawing_Obj*>(page->objects[0]->Message(DOBJ_MSG_CLONE));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->x, 5);
    clone->Release();
}

TEST(Drawing, DamagedPageFailsAndKeepsThePagesBefore)
{
    Bytes good = Chunk("page", Chunk("rect", Ints({1, 2, 3, 4})));
    // The object header claims 0x1000 bytes, far more than its page body holds.
    Bytes bad = Chunk("page", Ints({kglChunkId("rect"), 0x1000}));  // object chunk passes its page
    DebugLogCapture log;
    StreamFile file;
    kglDrawing drawing;
    // The read answers 0 at the bad page. The good page before it is kept, the one after it is
    // never reached, and the error text goes to the debug log.
    EXPECT_EQ(ReadDrawing(file, Chunk("tdwv", Cat({good, bad, good})), drawing), 0);
    EXPECT_EQ(drawing.pages.GetCount(), 1u);
    EXPECT_NE(log.Read().find("[FF_Native] *** Error ***"), std::string::npos);
}
