// The drawing pages and their "tdwv" chunk: "pnfo" with the paper first, then one "page" chunk
// per page holding its objects' chunks.
#include "scene/kglDrawing.h"

#include "scene/kglFFError.h"

#include <new>

kglDrawing_Page* kglDrawing::CurrentPage()
{
    // Negative indices are ruled out before the cast to unsigned. After RemoveAllPages on an empty
    // list this answers null until a page is appended.
    return currentPage >= 0 && uint32_t(currentPage) < pages.GetCount() ? pages[uint32_t(currentPage)] : nullptr;
}

kglDrawing_Obj* kglDrawing::NewObject(uint32_t kind)
{
    if (kind >= DOBJ_KIND_COUNT)
        return nullptr;
    // Every valid kind is built as a stored object. A failed allocation also answers null, and the
    // caller owns the result.
    return new (std::nothrow) kglDrawing_Obj_Stored(callback, kind);
}

int kglDrawing::Broadcast(uint32_t op, ...)
{
    va_list args;
    va_start(args, op);
    // Each object gets its own copy of the list, because MessageProc uses up the arguments with
    // va_arg. Handing the same list on a second time would read past them.
    for (kglDrawing_Page* page : pages)
        for (kglDrawing_Obj* obj : page->objects) {
            va_list each;
            va_copy(each, args);
            obj->MessageProc(op, each);
            va_end(each);
        }
    va_end(args);
    return 0;
}

void kglDrawing::RemoveAllPages()
{
    pages.Clear();
    // The next page appended becomes current at index 0.
    currentPage = 0;
}

int kglDrawing::Write(kglStream* stream)
{
    kglChunk drawing(ChunkId());
    kglChunk paper(kglChunkId("pnfo"));
    // The paper is written as width, height and orientation, in the order Read takes them. The
    // chain stops at the first step that fails.
    if (!drawing.BeginWrite(stream) || !paper.BeginWrite(stream) || !kglStreamWriteInt32(stream, paperWidth) ||
        !kglStreamWriteInt32(stream, paperHeight) || !kglStreamWriteInt32(stream, orientation) ||
        !paper.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    for (kglDrawing_Page* page : pages) {
        kglChunk chunk(kglChunkId("page"));
        if (!chunk.BeginWrite(stream)) {
            kglFFErrorReport();
            return 0;
        }
        // Each object reports its own failure; the page goes on.
        for (kglDrawing_Obj* obj : page->objects)
            obj->Message(DOBJ_MSG_WRITE, stream);
        if (!chunk.EndWrite(stream)) {
            kglFFErrorReport();
            return 0;
        }
    }
    if (!drawing.EndWrite(stream)) {
        kglFFErrorReport();
        return 0;
    }
    return 1;
}

// Reads the objects of one "page" chunk; 0 when an object fails, the page then being dropped.
static int ReadPage(kglDrawing& drawing, kglStream* stream, kglDrawing_Page& page)
{
    // Reads chunk after chunk until the stream reports its limit.
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream))
            return 0;
        int kind = kglDrawingObjKindOfChunk(chunk.id);
        // A chunk whose id names no kind is skipped by EndRead, so the page keeps only known
        // kinds.
        if (kind >= 0) {
            kglDrawing_Obj* obj = drawing.NewObject(uint32_t(kind));
            if (!obj)
                return 0;
            // An object that fails to read or append is released here. Objects appended before it
            // go when Read deletes the page.
            if (!obj->Message(DOBJ_MSG_READ, stream) || !page.objects.Append(obj)) {
                obj->Release();
                return 0;
            }
        }
        chunk.EndRead(stream);
    }
    return 1;
}

int kglDrawing::Read(kglStream* stream)
{
    while (!kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) {
            kglFFErrorReport();
            return 0;
        }
        if (chunk.id == kglChunkId("pnfo")) {
            if (!kglStreamReadInt32(stream, &paperWidth) || !kglStreamReadInt32(stream, &paperHeight) ||
                !kglStreamReadInt32(stream, &orientation)) {
                kglFFErrorReport();
                return 0;
            }
            // A paper size of zero or less falls back to 2100 by 2970 tenths of a millimetre (210
            // by 297 mm) with orientation 0.
            if (paperWidth <= 0 || paperHeight <= 0) {
                paperWidth = 2100;
                paperHeight = 2970;
                orientation = 0;
            }
        } else if (chunk.id == kglChunkId("page")) {
            auto* page = new (std::nothrow) kglDrawing_Page;
            // A page that fails is dropped whole, and the drawing answers 0. Pages already
            // appended stay in the list.
            if (!page || !ReadPage(*this, stream, *page) || !pages.Append(page)) {
                delete page;
                kglFFErrorReport();
                return 0;
            }
        }
        // Chunks other than "pnfo" and "page" are skipped.
        chunk.EndRead(stream);
    }
    return 1;
}
