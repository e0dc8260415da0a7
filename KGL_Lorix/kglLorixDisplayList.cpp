// Display lists (recorded in client memory, drawn from one interleaved array with a draw call
// per record) and display blocks (OpenGL display lists compiled from what is drawn).
#include <algorithm>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglLorixLibrary.h"

namespace {

// A stored vertex is 8 floats, which is 32 bytes between vertices in every interleaved pointer
// below.
constexpr unsigned Stride = kglLX_DisplayList::FloatsPerVertex;

// A copy of exactly the items, so that a closed list holds no spare room.
template <class T>
void Trim(kglFastMesh<T>& items)
{
    kglFastMesh<T> exact;
    exact.nGrow = 1;
    // Nothing changes when the store is already exact. If the exact copy cannot be made, the
    // original with its spare room is kept, so trimming never loses items.
    if (items.GetCount() == items.nCapacity || !exact.SetFrom(items.GetItems(), items.GetCount()))
        return;
    items = std::move(exact);
}

}  // namespace

void kglLorix::PrepareDrawing()
{
    // While a list is recorded or a block compiled, shader and line-width choice is deferred to
    // ExecuteDisplayList or ExecuteDisplayBlock at draw time.
    if (lib.openList || lib.openBlock)
        return;
    ChooseShader();
    ApplyLineWidth();
}

kglLX_DisplayList* kglLorix::CreateDisplayList(unsigned sizeHint)
{
    if (!CheckEngine())
        return nullptr;
    if (lib.openList) {
        Error(kglLX_WrongState);
        return nullptr;
    }
    auto* list = new (std::nothrow) kglLX_DisplayList;
    if (!list) {
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    // AppendDisplayList repeats checks that have just passed, so the new list is left open for
    // recording.
    AppendDisplayList(list, sizeHint);
    return list;
}

int kglLorix::AppendDisplayList(kglLX_DisplayList* list, unsigned sizeHint)
{
    if (!CheckEngine())
        return 0;
    if (lib.openList)
        return Error(kglLX_WrongState);
    if (!list)
        return Error(kglLX_BadArgument);
    // New records go after the list's existing ones. Selection is switched off while the list is
    // open and restored by EndDisplayList.
    lib.openList = list;
    lib.selectionBeforeList = lib.selection;
    lib.selection = false;
    lib.insidePrimitive = false;
    return Error(kglLX_OK);
}

// The store grows before the pair goes in, so a failure leaves the list as it was.
float* kglLorix::AllocDisplayListBuffer(kglLX_Primitives kind, unsigned n)
{
    if (engine == kglLX_EngineNone || !lib.openList) {
        Error(kglLX_WrongState);
        return nullptr;
    }
    // Engines other than OpenGL get null without the error state being changed.
    if (engine != kglLX_EngineOpenGL)
        return nullptr;
    kglLX_DisplayList& list = *lib.openList;
    uint64_t floats = uint64_t(n) * Stride;
    uint32_t before = list.vertices.GetCount();
    const uint32_t pair[2] = {kind, n};
    // The overflow test runs first, so Grow is never asked for more floats than the 32-bit count
    // can hold. The returned pointer is the start of the n × 8 floats just added.
    if (floats > UINT32_MAX - before || !list.vertices.Grow(uint32_t(floats), 0)) {
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    if (!list.records.InsertN(list.records.GetCount(), pair, 2)) {
        // Removing the grown vertices keeps records and vertices in step when the pair cannot be
        // stored.
        list.vertices.SetCount(before, 0);
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    Error(kglLX_OK);
    return list.vertices.GetItems() + before;
}

int kglLorix::SetDisplayListAllocationDelta(unsigned vertices)
{
    if (!lib.openList)
        return Error(kglLX_WrongState);
    // The step is given in vertices and stored in floats. For example, 1000 vertices gives 8000;
    // 600,000,000 vertices would be 4.8e9 and is clamped to UINT32_MAX.
    lib.openList->vertices.nGrow = uint32_t(std::min<uint64_t>(uint64_t(vertices) * Stride, UINT32_MAX));
    return Error(kglLX_OK);
}

int kglLorix::EndDisplayList()
{
    if (!lib.openList)
        return Error(kglLX_WrongState);
    kglLX_DisplayList& list = *lib.openList;
    // Trimming drops spare room, and the default growth steps are then restored so a later
    // AppendDisplayList grows in the usual increments.
    Trim(list.records);
    Trim(list.vertices);
    list.records.nGrow = kglLX_DisplayList::RecordGrowth;
    list.vertices.nGrow = kglLX_DisplayList::VertexGrowth;
    lib.openList = nullptr;
    lib.insidePrimitive = false;
    lib.selection = lib.selectionBeforeList;
    return Error(kglLX_OK);
}

int kglLorix::ExecuteDisplayList(const kglLX_DisplayList* list)
{
    // A null list is a no-op that returns 1 without touching the error state. The open list is
    // refused because its store is still changing.
    if (!list)
        return 1;
    if (list == lib.openList)
        return Error(kglLX_WrongState);
    const float* v = list->vertices.GetItems();
    const kglFastMesh<uint32_t>& records = list->records;
    uint32_t vertexCount = list->VertexCount();

    // In bounding-box mode, every stored position is measured through the reference matrix
    // combined with the current model-view. Nothing is drawn, and no view is needed.
    if (lib.bboxMode) {
        kglMatrix44 m = lib.reference;
        m.PreMultiply(kglLX_CurrentModelView());
        for (uint32_t i = 0; i < vertexCount; ++i)
            kglLX_Measure(m, v[i * Stride], v[i * Stride + 1], v[i * Stride + 2]);
        return Error(kglLX_OK);
    }
    if (!CheckView())
        return 0;
    EmitNameMarker();
    // While a block is being compiled, the shader is chosen when the block executes, through
    // PrepareDrawing.
    if (!lib.openBlock) {
        ChooseShader();
        ApplyLineWidth();
    }

    kglLX_View& view = *lib.current;
    bool borderedPointsOn = view.services.State(10);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Every stored vertex carries a normal and texture coordinates, so all three arrays are
    // enabled, at offsets 0, 3 and 6 floats.
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, Stride * sizeof(float), v);
    glNormalPointer(GL_FLOAT, Stride * sizeof(float), v + 3);
    glTexCoordPointer(2, GL_FLOAT, Stride * sizeof(float), v + 6);
    uint32_t first = 0;
    // The loop reads pairs only, so a trailing odd word is ignored. first is the running start
    // index: records {k,3, k,6} draw vertices 0–2, then 3–8.
    for (uint32_t r = 0; r + 1 < records.GetCount(); r += 2) {
        uint32_t kind = records[r], count = records[r + 1];
        // A damaged record never reads past the store.
        if (count > vertexCount - first)
            break;
        // In point polygon mode, every record is drawn as points whatever its kind.
        if (view.polygonMode == kglLX_Point) {
            glDrawArrays(GL_POINTS, GLint(first), GLsizei(count));
        } else if (kind == kglLX_BorderPoints || (kind == kglLX_Points && borderedPointsOn)) {
            // Unlike DrawVA, no attributes are pushed here, so after these passes the point size
            // and colour are left at the view's values.
            glPointSize(view.pointSize + 2.0f);
            glColor4fv(view.borderColour);
            glDrawArrays(GL_POINTS, GLint(first), GLsizei(count));
            glPointSize(view.pointSize);
            glColor4d(view.colour.x, view.colour.y, view.colour.z, view.colour.w);
            glDrawArrays(GL_POINTS, GLint(first), GLsizei(count));
        } else if (kind < kglLX_BorderPoints) {
            glDrawArrays(GLenum(kind), GLint(first), GLsizei(count));
        }
        first += count;
    }
    glPopClientAttrib();
    return Error(kglLX_OK);
}

// Lists are client memory: they may outlive every view and the engine itself.
int kglLorix::DeleteDisplayList(kglLX_DisplayList* list)
{
    // Deleting the open list is refused, because the library still points at it.
    if (!list)
        return Error(kglLX_BadArgument);
    if (list == lib.openList)
        return Error(kglLX_WrongState);
    delete list;
    return Error(kglLX_OK);
}

int kglLorix::ScaleDisplayList(kglLX_DisplayList* list, double sx, double sy, double sz)
{
    if (!list)
        return 1;
    if (list == lib.openList)
        return Error(kglLX_WrongState);
    float* v = list->vertices.GetItems();
    // Only positions are scaled, computed in double and stored as float. Normals are left
    // unscaled.
    for (uint32_t i = 0, n = list->VertexCount(); i < n; ++i, v += Stride) {
        v[0] = float(v[0] * sx);
        v[1] = float(v[1] * sy);
        v[2] = float(v[2] * sz);
    }
    return Error(kglLX_OK);
}

int kglLorix::EnumDisplayList(const kglLX_DisplayList* list, kglLX_EnumDListCB* callback)
{
    if (!list)
        return 1;
    if (list == lib.openList)
        return Error(kglLX_WrongState);
    if (!callback)
        return Error(kglLX_BadArgument);
    // OK is set before the walk, and any callback returning zero stops it with 0. Each record is
    // reported with hasNormals 1 and one texture-coordinate set, and vertex indices run on across
    // records.
    Error(kglLX_OK);
    if (!callback->BeginDList(*this))
        return 0;
    const float* v = list->vertices.GetItems();
    const kglFastMesh<uint32_t>& records = list->records;
    uint32_t index = 0, vertexCount = list->VertexCount();
    for (uint32_t r = 0; r + 1 < records.GetCount(); r += 2) {
        uint32_t count = records[r + 1];
        // The same truncation guard as ExecuteDisplayList applies: a record claiming more vertices
        // than remain ends the walk before EndDList.
        if (count > vertexCount - index)
            break;
        if (!callback->BeginPrimitive(*this, kglLX_Primitives(records[r]), 1, 1))
            return 0;
        for (uint32_t i = 0; i < count; ++i, ++index) {
            const float* vertex = v + size_t(index) * Stride;
            if (!callback->Vertex(*this, index, vertex, vertex + 3, vertex + 6))
                return 0;
        }
        if (!callback->EndPrimitive(*this))
            return 0;
    }
    if (!callback->EndDList(*this))
        return 0;
    return Error(kglLX_OK);
}

kglLX_DisplayBlock* kglLorix::CreateDisplayBlock()
{
    if (!CheckView())
        return nullptr;
    auto* block = new (std::nothrow) kglLX_DisplayBlock;
    if (!block) {
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    // The block is allocated before a list name is generated, so a failed allocation leaves no
    // OpenGL list behind. GL_COMPILE stores the commands issued until EndDisplayBlock without
    // executing them.
    block->name = glGenLists(1);
    glNewList(block->name, GL_COMPILE);
    lib.openBlock = block;
    Error(kglLX_OK);
    return block;
}

int kglLorix::EndDisplayBlock()
{
    if (!CheckView())
        return 0;
    glEndList();
    lib.openBlock = nullptr;
    return Error(kglLX_OK);
}

int kglLorix::ExecuteDisplayBlock(const kglLX_DisplayBlock* block)
{
    if (!CheckView())
        return 0;
    // A null block, or bounding-box mode, draws nothing but still reports success.
    if (block && !lib.bboxMode) {
        PrepareDrawing();
        glCallList(block->name);
    }
    return Error(kglLX_OK);
}

// OpenGL's list goes with the block while any context shares the names; a block that outlived
// the engine only frees its record.
int kglLorix::DeleteDisplayBlock(kglLX_DisplayBlock* block)
{
    if (!block)
        return Error(kglLX_BadArgument);
    // The OpenGL list is deleted only while the EGL display is open; otherwise just the record is
    // freed.
    if (lib.egl.IsOpen())
        glDeleteLists(block->name, 1);
    // The open-block pointer is cleared so it never refers to the deleted block.
    if (lib.openBlock == block)
        lib.openBlock = nullptr;
    delete block;
    return Error(kglLX_OK);
}
