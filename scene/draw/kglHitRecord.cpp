// Reading hit records and writing them to the debug log.
#include "scene/draw/kglHitRecord.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "scene/kglNode.h"

#include <cstdarg>
#include <cstdio>

namespace {

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a 512-byte buffer, so vsnprintf cuts longer output to 511 characters before it is
// appended.
void Append(std::string& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

}  // namespace

void* kglHitRecord::PointerName(uint32_t i) const
{
    // A name index past the count gives null; otherwise the display maps the id back to the
    // pointer it recorded.
    return NameCount() > i ? const_cast<void*>(display->GetNamePtr(Name(i))) : nullptr;
}

bool kglHitRecord::IsValid() const
{
    uint32_t n = NameCount();
    if (n == 0) return false;
    int32_t type = HitType();
    // Object hits need at least three names and handle hits four, and name 1 must resolve to a
    // pointer; empty records and other types are invalid.
    if (type == HIT_OBJECT) return n >= 3 && PointerName(1);
    if (type == HIT_MT_HOTSPOT) return n >= 4 && PointerName(1);
    return false;
}

std::string kglHitRecord::DumpText() const
{
    const uint32_t n = NameCount();
    std::string text = "kglHitRecord::Dump]\n";
    Append(text, "   nNames     = %d\n", int(n));
    Append(text, "   zMin, zMax = %d - %d\n", int(ZMin()), int(ZMax()));
    Append(text, "   iHitType   = %d\n", int(HitType()));
    // Each field is printed only when the record has that many names, so a short record is never
    // read past its end.
    if (HitType() == HIT_OBJECT) {
        if (n > 1) {
            kglNode* node = GetNode();
            Append(text, "      Object.pnode     = %p (\"%s\")\n", static_cast<void*>(node),
                   node ? node->name.ToUtf8().c_str() : "");
        }
        if (n > 2) {
            // Entities are never read here: no leaf kind lists its entities to check one against
            // yet, so any entity is shown as one that may not be read.
            kglEntity* entity = GetEntity();
            Append(text, "      Object.hEntity   = %p", static_cast<void*>(entity));
            text += entity ? " <INVALID POINTER>\n" : "\n";
        }
        if (n > 3) Append(text, "      Object.hEntityPS = %d\n", int(GetEntityPS()));
    } else if (HitType() == HIT_MT_HOTSPOT) {
        if (n > 1) Append(text, "      MTHotSpot.pmt    = %p\n", static_cast<void*>(GetTool()));
        if (n > 2) Append(text, "      MTHotSpot.pnode  = %p\n", static_cast<void*>(GetToolNode()));
        if (n > 3) Append(text, "      MTHotSpot.iParam = %d\n", int(GetParam()));
        if (n > 4) Append(text, "      MTHotSpot.iItem  = %d\n", int(GetItem()));
    }
    return text;
}

void kglHitRecord::Dump() const
{
    // The text goes through "%s" so that a percent sign in a node name is not read as a format.
    kglDebugPrintf("%s", DumpText().c_str());
}
