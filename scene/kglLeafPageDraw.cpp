// The leaves' shared page drawing: pen, per-view polyline records and the polylines themselves.
#include "scene/kglLeafPageDraw.h"

#include <cstddef>
#include <cstring>

#include "core/kglMem.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"

namespace {

// Walks the flat list one polyline at a time: a count, then that many x, y pairs. For example, {2,
// 0, 0, 10, 5} moves to (0, 0), draws a line to (10, 5), and ends because at reaches n = 5.
void DrawPolylines(kglPageCanvas& canvas, const int32_t* p, size_t n)
{
    for (size_t at = 0; at < n;) {
        const int32_t count = p[at++];
        // A count below 1, or one whose pairs would run past n, ends the whole walk, so the
        // polylines after it are not drawn either.
        if (count < 1 || at + 2 * size_t(count) > n)
            return;
        canvas.MoveTo(p[at], p[at + 1]);
        for (int32_t k = 1; k < count; k++)
            canvas.LineTo(p[at + 2 * k], p[at + 2 * k + 1]);
        at += 2 * size_t(count);
    }
}

// The cached polylines of the view, null when there are none or the view's mapping changed
// (the stale record is dropped).
const kglGDIPolylineCache* FindPageCache(kglLeaf* leaf, const kglDrawGDIInfo& info)
{
    // The record is looked up by the page view's key; its stored 192-byte mapping must then match
    // the view's current one byte for byte.
    auto* cache = reinterpret_cast<kglGDIPolylineCache*>(leaf->Send(NODE_MSG_FIND_CACHED, info.cacheKey));
    if (cache && std::memcmp(cache->viewState, info.viewState, sizeof info.viewState) != 0) {
        // Device units computed under another mapping no longer fit the page. Removing the record
        // here makes room for a fresh one under the same key.
        leaf->Send(NODE_MSG_REMOVE_CACHED, info.cacheKey);
        cache = nullptr;
    }
    return cache;
}

void AttachPageCache(kglLeaf* leaf, const kglDrawGDIInfo& info, const kglPagePolylines& lines)
{
    // Counts the header fields up to polylines plus one int per entry, so the array's declared
    // single slot is not counted twice. For example, 9 ints take offsetof(...) + 36 bytes.
    const size_t size = offsetof(kglGDIPolylineCache, polylines) + lines.size() * sizeof(int32_t);
    auto* cache = static_cast<kglGDIPolylineCache*>(kglMemAlloc(size));
    if (!cache)
        return;
    cache->header.id = info.cacheKey;
    std::memcpy(cache->viewState, info.viewState, sizeof cache->viewState);
    cache->nInts = uint32_t(lines.size());
    std::memcpy(cache->polylines, lines.data(), lines.size() * sizeof(int32_t));
    // If the leaf takes the record, the node owns it and frees it as plain memory. If the leaf
    // refuses it, the record is freed here.
    if (!leaf->Send(NODE_MSG_SET_CACHED, &cache->header))
        kglMemRelease(cache);
}

uint32_t PageColorref(const kglVector4& c)
{
    // Each channel from 0 to 1 is scaled to 0 to 255, truncated, and packed with red in the low
    // byte, then green, then blue. For example, (1, 0.5, 0) gives 0xFF | 127 << 8 = 0x7FFF.
    auto byte = [](double v) { return uint32_t(int(v * 255)) & 0xFF; };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16;
}

}  // namespace

intptr_t kglDrawLeafOnPage(kglLeaf* leaf, kglDrawGDIInfo* info, bool layerSwitch,
                           const std::function<void(kglPagePolylines&)>& compute)
{
    if (!leaf || !leaf->GetWorld() || !info || !info->canvas)
        return 0;
    kglPageCanvas& canvas = *info->canvas;
    const bool byLayer = info->useObjectColor && leaf->layer && (!layerSwitch || leaf->colorByLayer);
    const kglGdiObject pen =
        canvas.CreatePen(info->lineWidth, PageColorref(byLayer ? leaf->layer->color : info->lineColor));
    const kglGdiObject previous = canvas.SelectObject(pen);
    const kglGDIPolylineCache* cache = info->noCache ? nullptr : FindPageCache(leaf, *info);
    if (cache) {
        DrawPolylines(canvas, cache->polylines, cache->nInts);
    } else {
        kglPagePolylines lines;
        compute(lines);
        DrawPolylines(canvas, lines.data(), lines.size());
        if (!info->noCache)
            AttachPageCache(leaf, *info, lines);
    }
    // The previous object is put back before the new pen is deleted, so the canvas never keeps a
    // deleted pen selected.
    canvas.SelectObject(previous);
    canvas.DeleteObject(pen);
    return 1;
}
