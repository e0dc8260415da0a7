// The hits a pre-highlight pick keeps for the views: the records copied out of the pick buffer,
// filtered for the input that waits, one name per record, the best hit first.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/kglString.h"
#include "scene/draw/kglHitRecord.h"

class kglLorix;

// What the waiting input takes of a pick.
struct AppHitFilter {
    enum Input { kSelection, kObjects, kEntities };
    Input input = kSelection;
    // The node a hit names may be taken: the waiting control's filters, or the selection's rules.
    std::function<bool(kglNode*)> acceptsNode = [](kglNode*) { return true; };
    // The active tool's veto of a hit; null without a tool.
    std::function<bool(const kglHitRecord&)> vetoes;
    bool keepItems = false;   // the entities of a node hit stay (else only the node counts)
    bool takesHandles = true; // only the selection takes the tools' handles
};

class AppHitBuffer {
public:
    void Clear();
    // Keeps the valid hits of the pick buffer's n records that the filter takes; the pick
    // buffer is read only as far as it holds whole records.
    void Keep(const uint32_t* pick, uint32_t pickWords, int n, const kglLorix& display, const AppHitFilter& filter);
    // Among the handles, those the tool marks first (record bit 1, or the tools 10-12) and
    // otherwise those marked second (bit 0) stand alone.
    void KeepMarkedHandles();
    // The best hit first (a handle beats a node, then the nearer); the others by depth. With
    // nearOnly, hits much deeper than the best are dropped.
    void Order(bool nearOnly);

    int Count() const { return int(kept.size()); }
    // Records over the buffer's own words; valid until the buffer changes.
    kglHitRecord* Records();
    const kglString& Name(int i) const { return kept[size_t(i)].name; }

private:
    struct Kept {
        std::vector<uint32_t> words;
        kglString name;
        int32_t type;
        uint32_t zMin;
    };
    int FindNode(kglNode* node) const;

    std::vector<Kept> kept;
    std::vector<uint32_t> flat;
    std::vector<kglHitRecord> records;
    const kglLorix* display = nullptr;
};
