// The nearest of a pick's hits and the names of its handle hits, read from the selection buffer
// only as far as the pick filled it.
#include "UI/App/selection/AppHitNames.h"

#include <cstdint>
#include <string>

#include "UI/App/selection/AppSelection.h"
#include "core/kglStringList.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

// A hit without a tool gets an empty name.
kglString AppHandleName(const kglHitRecord& hit)
{
    kglString name;
    kglModelingTool* tool = hit.GetTool();
    if (!tool)
        return name;
    // With more than four names the tool gets a pointer to the names after the 3-word header and
    // their count; a null answer falls back to the parameter's label.
    if (hit.NameCount() > 4) {
        auto* text = reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_HANDLE_TEXT, hit.Words() + 3, hit.NameCount()));
        if (text)
            return kglString(text);
    }
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, &params);
    const int32_t index = hit.GetParam();
    // An index outside the tool's parameter list, or no list at all, gives an empty name.
    if (!params.items || index < 0 || index >= params.count)
        return name;
    const kglMTParameter& param = params.items[index];
    // Every '&' in the label is dropped, so "&Radius" becomes "Radius".
    for (const char16_t* c = param.label; c && *c; c++) {
        if (*c != u'&')
            name.AppendChar(*c);
    }
    if (param.isArray) {
        // The item number shows 1-based: item 0 gives " #1".
        name += kglFormatWide(u" #%d", hit.GetItem() + 1).c_str();
    } else if (param.type == MTP_LIST && param.value) {
        // A list item without text leaves the bare label.
        const char16_t* item = static_cast<const kglStringList*>(param.value)->GetAt(uint32_t(hit.GetItem()));
        if (item) {
            name.AppendChar(u' ');
            name += item;
        }
    }
    return name;
}

const uint32_t* AppSelection::PickFromHits(const uint32_t* buffer, uint32_t filledWords, int count, uint32_t flags,
                                           kglString* names, const kglLorix& display)
{
    hits.SetCount(0, 0);
    if (count < 0 || !buffer)
        return nullptr;
    const uint32_t* handle = nullptr;
    const uint32_t* node = nullptr;
    uint32_t handleDepth = UINT32_MAX;
    uint32_t nodeDepth = UINT32_MAX;
    uint32_t at = 0;
    // The unsigned guard holds because at never passes filledWords: a record whose names run past
    // the filled words ends the loop before at grows.
    for (int i = 0; i < count && filledWords - at >= 3; i++) {
        const kglHitRecord hit(buffer + at, display);
        if (hit.NameCount() > filledWords - at - 3)
            break;
        at += 3 + hit.NameCount();
        if (!hit.NameCount())
            continue;
        // Every handle hit goes into hits, but only the nearest node hit is tracked; a handle hit
        // when handles are not asked for matches neither branch, and the strict < keeps the first
        // of equal depths.
        if ((flags & PICK_HANDLES) && hit.HitType() == HIT_MT_HOTSPOT) {
            hits.Append(hit.Words());
            if (!handle || hit.ZMin() < handleDepth) {
                handle = hit.Words();
                handleDepth = hit.ZMin();
            }
        } else if ((flags & PICK_NODES) && hit.HitType() == HIT_OBJECT && (!node || hit.ZMin() < nodeDepth)) {
            node = hit.Words();
            nodeDepth = hit.ZMin();
        }
    }
    // Without a names buffer or a handle, the nearest handle, else the nearest node, else null;
    // with both, the names of all handle hits in pick order joined by '\r', and null.
    if (!names || !handle)
        return handle ? handle : node;
    names->Empty();
    for (uint32_t i = 0; i < hits.GetCount(); i++) {
        if (i)
            names->AppendChar(u'\r');
        names->AppendString(AppHandleName(kglHitRecord(hits[i], display)));
    }
    return nullptr;
}
