// The 2D drawing pages every world carries: the pages with their objects, the page being
// edited and the paper, written and read as one "tdwv" chunk of the model file. Page geometry
// is in twips (1/1440 inch), paper sizes in tenths of a millimetre.
#pragma once

#include "core/kglPtrMesh.h"
#include "core/kglStream.h"
#include "scene/kglDrawing_Obj.h"

#include <cstdint>

// The application's answers to page objects: 0 the reference device context on which texts
// are measured, 1 the world, anything else null.
class kglDrawing_AppCallback
{
public:
    virtual void* Get(int what) = 0;

protected:
    ~kglDrawing_AppCallback() = default;
};

// One page: its objects in drawing order, the first underneath; it owns them.
struct kglDrawing_Page
{
    kglPtrMesh<kglDrawing_Obj*> objects;
};

class kglDrawing
{
public:
    kglDrawing_AppCallback* callback = nullptr;  // handed to every object this drawing creates
    kglPtrMesh<kglDrawing_Page*> pages;
    int32_t currentPage = 0;
    int32_t paperWidth = 2100;
    int32_t paperHeight = 2970;
    int32_t orientation = 0;  // 1: the paper's width runs across the page; 0: its height does

    kglDrawing() = default;
    kglDrawing(const kglDrawing&) = delete;
    kglDrawing& operator=(const kglDrawing&) = delete;
    // Not virtual, as the pages model has it; nothing derives from the drawing.
    ~kglDrawing() = default;

    // Null when the current page index is not below the page count.
    virtual kglDrawing_Page* CurrentPage();
    // A default object of the kind, owned by nobody until appended to a page; null for a kind
    // that does not exist.
    virtual kglDrawing_Obj* NewObject(uint32_t kind);
    // The op and its arguments to every object of every page, in order; always 0.
    virtual int Broadcast(uint32_t op, ...);
    virtual int Write(kglStream* stream);
    // The caller has opened the "tdwv" chunk; the pages read are appended to the list.
    virtual int Read(kglStream* stream);
    virtual uint32_t ChunkId() { return kglChunkId("tdwv"); }

    // What emptying the document does to the pages: none are left and the first is current;
    // the paper stays.
    void RemoveAllPages();
};
