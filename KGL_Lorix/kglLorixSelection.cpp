// Selection, the name stack, feedback and bounding-box mode. Names are 32-bit on OpenGL's
// stack; an address pushed as a name becomes a small id kept until the next selection pass,
// so the hits of a pick and a feedback pass after it name the same objects.
#include <cmath>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/kglLorixSelection.h"

namespace {

// Each transformed coordinate whose magnitude is above this is replaced in kglLX_Measure by the
// box centre on that axis; a NaN also fails the `<=` test there and is replaced the same way.
constexpr double MeasureLimit = 1e15;
// Written after the used floats of a feedback buffer and after the items of a geometry;
// kglLX_FeedbackItemSize answers 0 for it because -1 is not a positive token, and that stops every
// walk over the items.
constexpr float Terminator = -1.0f;
// Beyond this a feedback buffer of size + 1 floats is not asked for.
constexpr uint32_t MaxFeedbackFloats = 1u << 28;

// Gives a pointer a 1-based id equal to its index in namePointers plus one, which is the reverse
// of GetNamePtr; null gives 0, which GetNamePtr turns back into nullptr.
uint32_t NameOf(const void* object)
{
    if (!object)
        return 0;
    // The new id is computed before any insertion, and try_emplace keeps an existing entry, so a
    // pointer pushed twice keeps its first id and the vector only grows on a new pointer; e.g. the
    // first pointer gets 1, a second distinct one 2, the first again 1.
    auto [at, added] = lib.nameOfPointer.try_emplace(object, uint32_t(lib.namePointers.size() + 1));
    if (added)
        lib.namePointers.push_back(object);
    return at->second;
}

}  // namespace

// Without a current context nothing is read and the default-constructed matrix is returned.
kglMatrix44 kglLX_CurrentModelView()
{
    kglMatrix44 m;
    if (lib.current)
        glGetDoublev(GL_MODELVIEW_MATRIX, m.m);
    return m;
}

// Transforms (x, y, z, 1) by m and grows lib.box by the result; e.g. with a box centre x of 2, a
// transformed x of 1e20 is stored as 2, so one runaway point cannot stretch the box.
void kglLX_Measure(const kglMatrix44& m, double x, double y, double z)
{
    kglVector4 p(x, y, z, 1), q;
    m.TransformPoints(&p, &q, 1);
    kglVector4 centre = lib.box.GetCenter();
    // An empty box has no centre yet; its inverted corners would give one far away.
    if (lib.box.vMin.x > lib.box.vMax.x)
        centre = kglVector4(0, 0, 0, 1);
    auto clamp = [](double v, double middle) { return std::fabs(v) <= MeasureLimit ? v : middle; };
    q.x = clamp(q.x, centre.x);
    q.y = clamp(q.y, centre.y);
    q.z = clamp(q.z, centre.z);
    lib.box.AddPoint(q);
}

uint32_t kglLX_FeedbackItemSize(const float* p, uint32_t left)
{
    // Tokens are small positive numbers; anything else (the terminator) ends the items.
    if (left == 0 || !(p[0] > 0 && p[0] < 65536))
        return 0;
    // Sizes follow the GL_2D layout of a token followed by x, y pairs: a point is token, x, y = 3
    // floats, a line is token plus two vertices = 5, and a polygon with count 3 is token, count, 3
    // pairs = 8.
    uint32_t size = 0;
    switch (GLenum(p[0])) {
    case GL_PASS_THROUGH_TOKEN: size = 2; break;
    case GL_POINT_TOKEN:
    case GL_BITMAP_TOKEN:
    case GL_DRAW_PIXEL_TOKEN:
    case GL_COPY_PIXEL_TOKEN: size = 3; break;
    case GL_LINE_TOKEN:
    case GL_LINE_RESET_TOKEN: size = 5; break;
    case GL_POLYGON_TOKEN:
        // The count must itself be readable and not negative (a NaN fails `>= 0`); a count above
        // `left` cannot fit, so it is rejected before being multiplied.
        if (left < 2 || !(p[1] >= 0) || p[1] > float(left))
            return 0;
        size = 2 + 2 * uint32_t(p[1]);
        break;
    default: return 0;
    }
    // An item longer than the floats left, such as one cut off at the end of an overflowing
    // buffer, is not counted.
    return size <= left ? size : 0;
}

// Selection.

int kglLorix::EnterSelectionMode(uint32_t* hitBuffer, unsigned size)
{
    if (!CheckView())
        return 0;
    // A null buffer is accepted only with size 0.
    if (!hitBuffer && size)
        return Error(kglLX_BadArgument);
    // Ids start over at every selection pass, so GetNamePtr answers for the ids of this pass and
    // the feedback pass that follows it.
    lib.namePointers.clear();
    lib.nameOfPointer.clear();
    // OpenGL needs the select buffer set before glRenderMode switches to GL_SELECT.
    glSelectBuffer(GLsizei(size), hitBuffer);
    glRenderMode(GL_SELECT);
    // Matches ChooseShader, which binds no program while lib.selection is set.
    UnbindShader();
    lib.selection = true;
    return Error(kglLX_OK);
}

int kglLorix::ExitSelectionMode()
{
    if (!CheckView())
        return 0;
    // Returns OpenGL's hit count unchanged, which is negative when the hit buffer overflowed.
    GLint hits = glRenderMode(GL_RENDER);
    lib.selection = false;
    Error(kglLX_OK);
    return hits;
}

int kglLorix::IsSelectionMode()
{
    if (!CheckView())
        return 0;
    return lib.selection;
}

const void* kglLorix::GetNamePtr(uint32_t name) const
{
    // Id 0, or one beyond the pointers recorded in this pass, gives nullptr.
    return name && name <= lib.namePointers.size() ? lib.namePointers[name - 1] : nullptr;
}

template <class Mirror, class Select>
int kglLorix::NameOperation(Mirror change, Select select)
{
    if (!CheckView())
        return 0;
    return ChangeNames(change, select);
}

// LoadName needs a view only when it reaches OpenGL's stack.
template <class Mirror, class Select>
int kglLorix::ChangeNames(Mirror change, Select select)
{
    // The mirror is only kept during a feedback pass; namesChanged makes EmitNameMarker log the
    // stack at its next call.
    if (lib.feedback) {
        change(lib.nameMirror);
        lib.namesChanged = true;
    }
    Error(kglLX_OK);
    // OpenGL's own name stack is only touched in selection mode; outside it the operation succeeds
    // with 1 after updating just the mirror.
    if (!lib.selection)
        return 1;
    select();
    return 1;
}

int kglLorix::InitNames()
{
    return NameOperation([](kglFastMesh<uint32_t>& mirror) { mirror.SetCount(0, 0); }, [] { glInitNames(); });
}

int kglLorix::LoadName(unsigned name)
{
    // Unlike the other name operations, a view is only required when selection mode will reach
    // OpenGL's stack.
    if (!CheckEngine() || (lib.selection && !CheckView()))
        return 0;
    return ChangeNames(
        [name](kglFastMesh<uint32_t>& mirror) {
            // An empty mirror is left unchanged, since there is no top name to replace.
            if (mirror.GetCount())
                mirror[mirror.GetCount() - 1] = name;
        },
        [name] { glLoadName(name); });
}

int kglLorix::PushName(unsigned name)
{
    return NameOperation([name](kglFastMesh<uint32_t>& mirror) { mirror.Append(name); },
                         [name] { glPushName(name); });
}

int kglLorix::PushNamePtr(const void* object)
{
    if (!CheckView())
        return 0;
    // A null object pushes name 0.
    return PushName(NameOf(object));
}

int kglLorix::PopName()
{
    return NameOperation(
        [](kglFastMesh<uint32_t>& mirror) {
            // Popping an empty mirror does nothing.
            if (mirror.GetCount())
                mirror.RemoveLast();
        },
        [] { glPopName(); });
}

// Feedback.

void kglLorix::EmitNameMarker()
{
    if (!lib.feedback || !lib.namesChanged)
        return;
    kglFastMesh<uint32_t>& log = lib.feedback->log;
    // The pass-through value is the log position before the append; e.g. with 5 log entries and
    // names {7, 9} on the stack, it emits 5.0 and the log gains 2, 7, 9 at positions 5 to 7.
    glPassThrough(GLfloat(log.GetCount()));
    log.Append(lib.nameMirror.GetCount());
    log.InsertN(log.GetCount(), lib.nameMirror.GetItems(), lib.nameMirror.GetCount());
    lib.namesChanged = false;
}

int kglLorix::EnterFeedbackMode(unsigned size)
{
    if (!CheckView())
        return 0;
    // Only one feedback pass at a time.
    if (lib.feedback)
        return Error(kglLX_WrongState);
    if (size == 0 || size >= MaxFeedbackFloats)
        return Error(kglLX_OutOfMemory);
    auto* record = new (std::nothrow) kglLX_Feedback;
    if (record)
        record->buffer = new (std::nothrow) float[size + 1];
    if (!record || !record->buffer) {
        delete record;
        return Error(kglLX_OutOfMemory);
    }
    record->size = size;
    // GL_2D gives window x, y only, the layout kglLX_FeedbackItemSize and DrawFeedbackGeom read.
    glFeedbackBuffer(GLsizei(size), GL_2D, record->buffer);
    glRenderMode(GL_FEEDBACK);
    UnbindShader();
    lib.feedback = record;
    // The mirror starts empty and unchanged, so no marker is emitted until a name operation runs.
    lib.nameMirror.SetCount(0, 0);
    lib.namesChanged = false;
    return Error(kglLX_OK);
}

// An overflowing pass keeps the items that ended inside the buffer.
kglLX_Feedback* kglLorix::ExitFeedbackMode()
{
    kglLX_Feedback* record = lib.feedback;
    if (!record || !CheckView()) {
        Error(kglLX_WrongState);
        return nullptr;
    }
    GLint n = glRenderMode(GL_RENDER);
    // A negative count means overflow: complete items are summed from the start; e.g. with size 10
    // holding a point (3) and a line (5), a second line needs 5 with only 2 left, so used becomes
    // 8.
    if (n < 0) {
        uint32_t at = 0;
        while (uint32_t size = kglLX_FeedbackItemSize(record->buffer + at, record->size - at))
            at += size;
        record->used = at;
    } else {
        record->used = uint32_t(n);
    }
    // used is at most size and the buffer holds size + 1 floats, so the terminator slot exists.
    record->buffer[record->used] = Terminator;
    // The record now belongs to the caller, who frees it with DeleteFeedback.
    lib.feedback = nullptr;
    Error(kglLX_OK);
    return record;
}

int kglLorix::IsFeedbackMode()
{
    if (!CheckView())
        return 0;
    return lib.feedback != nullptr;
}

int kglLorix::DeleteFeedback(kglLX_Feedback* feedback)
{
    if (!feedback)
        return Error(kglLX_BadArgument);
    // The record's destructor frees its buffer.
    delete feedback;
    return Error(kglLX_OK);
}

// The pass-through value of a marker is the position of its log entry.
kglLX_FeedbackGeom* kglLorix::FindFeedbackGeom(const kglLX_Feedback* feedback, const uint32_t* hit)
{
    if (!feedback || !hit) {
        Error(kglLX_BadArgument);
        return nullptr;
    }
    Error(kglLX_OK);
    const float* items = feedback->buffer;
    const uint32_t used = feedback->used;
    const kglFastMesh<uint32_t>& log = feedback->log;
    uint32_t at = 0;
    while (at < used) {
        uint32_t size = kglLX_FeedbackItemSize(items + at, used - at);
        if (!size)
            return nullptr;
        if (GLenum(items[at]) != GL_PASS_THROUGH_TOKEN) {
            at += size;
            continue;
        }
        float value = items[at + 1];
        // A value outside the log becomes the log count, which makes the match below fail.
        uint32_t entry = value >= 0 && value < float(log.GetCount()) ? uint32_t(value) : log.GetCount();
        uint32_t end = at + size;
        // The geometry under a marker runs up to the next pass-through item, the end of the used
        // part or an item that cannot be sized.
        while (end < used && GLenum(items[end]) != GL_PASS_THROUGH_TOKEN) {
            uint32_t next = kglLX_FeedbackItemSize(items + end, used - end);
            if (!next)
                break;
            end += next;
        }
        // A hit record is a name count, two depth values, then the names, so hit[0] is compared
        // with the logged depth and names start at hit[3]; e.g. hit {2, z1, z2, 7, 9} matches a
        // log entry 2, 7, 9.
        bool match = entry < log.GetCount() && log[entry] == hit[0] && entry + 1 + hit[0] <= log.GetCount();
        for (uint32_t i = 0; match && i < hit[0]; ++i)
            match = log[entry + 1 + i] == hit[3 + i];
        if (match) {
            auto* geometry = new (std::nothrow) kglLX_FeedbackGeom;
            if (geometry)
                geometry->items = new (std::nothrow) float[end - at - size + 1];
            if (!geometry || !geometry->items) {
                delete geometry;
                Error(kglLX_OutOfMemory);
                return nullptr;
            }
            std::copy(items + at + size, items + end, geometry->items);
            geometry->items[end - at - size] = Terminator;
            return geometry;
        }
        // The first matching marker wins; otherwise scanning resumes at the next marker.
        at = end;
    }
    return nullptr;
}

// Points and lines are gathered in batches of one kind; every polygon is a batch of its own.
int kglLorix::DrawFeedbackGeom(const kglLX_FeedbackGeom* geometry)
{
    if (!CheckView())
        return 0;
    if (!geometry || !geometry->items)
        return Error(kglLX_BadArgument);
    ApplyLineWidth();
    // Feedback coordinates are window coordinates, so they are drawn in device coordinates.
    EnterDeviceCoords();
    GLenum batch = GL_LINES;
    // An opening batch with no vertices is still a valid begin and end pair.
    glBegin(batch);
    auto switchTo = [&batch](GLenum kind) {
        if (batch != kind) {
            glEnd();
            glBegin(kind);
            batch = kind;
        }
    };
    const float* p = geometry->items;
    // No length is stored, so the walk relies on the terminator to return 0 and end it.
    while (uint32_t size = kglLX_FeedbackItemSize(p, UINT32_MAX)) {
        switch (GLenum(p[0])) {
        case GL_POINT_TOKEN:
            switchTo(GL_POINTS);
            glVertex2f(p[1], p[2]);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            switchTo(GL_LINES);
            glVertex2f(p[1], p[2]);
            glVertex2f(p[3], p[4]);
            break;
        case GL_POLYGON_TOKEN:
            // A polygon always closes the current batch; marking the batch as GL_POLYGON makes the
            // next point or line open a new batch.
            glEnd();
            glBegin(GL_POLYGON);
            for (uint32_t i = 0; i < uint32_t(p[1]); ++i)
                glVertex2f(p[2 + 2 * i], p[3 + 2 * i]);
            batch = GL_POLYGON;
            break;
        default: break;  // pass-through, bitmap and pixel items
        }
        p += size;
    }
    // Closes whichever batch is still open.
    glEnd();
    ExitDeviceCoords();
    return Error(kglLX_OK);
}

int kglLorix::DeleteFeedbackGeom(kglLX_FeedbackGeom* geometry)
{
    if (!geometry)
        return Error(kglLX_BadArgument);
    delete geometry;
    return Error(kglLX_OK);
}

// Bounding-box mode.

int kglLorix::EnterBBoxMode()
{
    // The box starts empty, which kglLX_Measure detects by its inverted corners.
    lib.box.Reset();
    lib.bboxMode = true;
    // lib.reference is filled from Invert of the modelview current at entry, and measuring starts
    // equal to it.
    kglLX_CurrentModelView().Invert(lib.reference);
    lib.measuring = lib.reference;
    return 1;
}

const kglBBox& kglLorix::ExitBBoxMode()
{
    lib.bboxMode = false;
    // The reference stays valid, but its contents are reset by the next EnterBBoxMode.
    return lib.box;
}

int kglLorix::IsBBoxMode()
{
    return lib.bboxMode;
}
