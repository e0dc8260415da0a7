// Filtering and ordering the hits of a pre-highlight pick.
#include "UI/App/selection/AppHitBuffer.h"

#include <algorithm>

#include "UI/App/selection/AppHitNames.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglNode.h"

namespace {

// About 1e-5 of the depth range: hits behind the best one by more belong to other surfaces.
constexpr int64_t kNearDepth = 42949;

// The handle's marks, kept above the parameter index in its fourth name.
uint32_t HandleMarks(const kglHitRecord& hit) { return hit.NameCount() > 3 ? hit.Name(3) >> 16 : 0; }

// A handle is in the first group when its marks have the value 2 set, or when its tool answers the
// tool-id message with 10, 11 or 12; a hit without a tool gets id 0, so only its marks count.
bool FirstGroupHandle(const kglHitRecord& hit)
{
    if (HandleMarks(hit) & 2)
        return true;
    const intptr_t id = hit.GetTool() ? hit.GetTool()->Send(MT_MSG_TOOL_ID, 0, 0) : 0;
    return id == 10 || id == 11 || id == 12;
}

}  // namespace

// Drops the kept hits, the flat word copy and the records over it; Records then returns null until
// Keep adds hits again.
void AppHitBuffer::Clear()
{
    kept.clear();
    flat.clear();
    records.clear();
}

// Only object hits are compared, each read through a temporary record over its copied words with
// the display set by Keep; handle hits never match, and -1 means the node is not kept yet.
int AppHitBuffer::FindNode(kglNode* node) const
{
    for (size_t i = 0; i < kept.size(); i++) {
        if (kept[i].type == HIT_OBJECT && kglHitRecord(kept[i].words.data(), *display).GetNode() == node)
            return int(i);
    }
    return -1;
}

void AppHitBuffer::Keep(const uint32_t* pick, uint32_t pickWords, int n, const kglLorix& lorix,
                        const AppHitFilter& filter)
{
    // The display is stored for every later record built over the copied words (FindNode,
    // KeepMarkedHandles, Records), so it has to stay alive while the buffer is used.
    display = &lorix;
    // Records rebuilds only when its count differs from the kept count, so every change to kept
    // clears the records first; kept itself is not cleared here, and hits add up over calls until
    // Clear.
    records.clear();
    uint32_t at = 0;
    // A record needs its 3 header words plus pick[at] names inside pickWords: with pickWords 10
    // and 4 names at 0, 3 + 4 = 7 fits and the next header must fit in words 7 to 9.
    for (int i = 0; i < n && at + 3 <= pickWords && at + 3 + pick[at] <= pickWords; i++) {
        const kglHitRecord hit(pick + at, lorix);
        at += 3 + hit.NameCount();
        if (!hit.IsValid() || (filter.vetoes && filter.vetoes(hit)))
            continue;
        Kept k{std::vector<uint32_t>(hit.Words(), hit.Words() + 3 + hit.NameCount()), {}, hit.HitType(), hit.ZMin()};
        if (k.type == HIT_MT_HOTSPOT) {
            if (!filter.takesHandles)
                continue;
            k.name = AppHandleName(hit);
            kept.push_back(std::move(k));
            continue;
        }
        kglNode* node = hit.GetNode();
        if (!filter.acceptsNode(node))
            continue;
        // Words from index 5 on are every name after the second, so the record no longer names the
        // node's entities.
        if (!filter.keepItems)
            std::fill(k.words.begin() + 5, k.words.end(), 0);
        k.name = node->name;
        // One entry per node: for selection input a nearer later hit replaces it (zMin 500
        // replaces 800); otherwise the first hit stays.
        const int same = FindNode(node);
        if (same < 0)
            kept.push_back(std::move(k));
        else if (filter.input == AppHitFilter::kSelection && k.zMin < kept[size_t(same)].zMin)
            kept[size_t(same)] = std::move(k);
    }
}

// Each pass copies the matching handles; node hits go too once a group has a member, and when
// neither group has one, kept is left as it was.
void AppHitBuffer::KeepMarkedHandles()
{
    auto only = [this](auto inGroup) {
        std::vector<Kept> group;
        for (Kept& k : kept) {
            if (k.type == HIT_MT_HOTSPOT && inGroup(kglHitRecord(k.words.data(), *display)))
                group.push_back(k);
        }
        if (group.empty())
            return false;
        kept = std::move(group);
        return true;
    };
    records.clear();
    if (!only(FirstGroupHandle))
        only([](const kglHitRecord& hit) { return (HandleMarks(hit) & 1) != 0; });
}

void AppHitBuffer::Order(bool nearOnly)
{
    records.clear();
    if (kept.empty())
        return;
    // A handle beats any other hit whatever its depth, then the smaller zMin wins; on a tie the
    // earlier entry stays best.
    auto better = [](const Kept& a, const Kept& b) {
        if (a.type != b.type)
            return a.type == HIT_MT_HOTSPOT;
        return a.zMin < b.zMin;
    };
    auto best = kept.begin();
    for (auto k = kept.begin(); k != kept.end(); ++k) {
        if (better(*k, *best))
            best = k;
    }
    // The rotate moves the best to the front and keeps the others' order, which the stable sort
    // then orders by depth with equal depths left in kept order.
    std::rotate(kept.begin(), best, best + 1);
    std::stable_sort(kept.begin() + 1, kept.end(), [](const Kept& a, const Kept& b) { return a.zMin < b.zMin; });
    if (!nearOnly)
        return;
    // The difference is taken in 64 bits because a later hit can be nearer than a best handle:
    // best 1000 and a node at 500 give -500, and the node stays.
    const int64_t bestDepth = kept.front().zMin;
    kept.erase(std::remove_if(kept.begin() + 1, kept.end(),
                              [bestDepth](const Kept& k) { return int64_t(k.zMin) - bestDepth >= kNearDepth; }),
               kept.end());
}

kglHitRecord* AppHitBuffer::Records()
{
    // The records point into flat, so both are rebuilt whole whenever the counts differ.
    if (records.size() != kept.size()) {
        flat.clear();
        for (const Kept& k : kept)
            flat.insert(flat.end(), k.words.begin(), k.words.end());
        records.clear();
        const uint32_t* at = flat.data();
        for (const Kept& k : kept) {
            records.emplace_back(at, *display);
            at += k.words.size();
        }
    }
    return records.empty() ? nullptr : records.data();
}
