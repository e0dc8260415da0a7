// History propagation over the links between leaves and tools.
//
// The order in which tools are told is that of passes over the pending list: each pass walks the
// list from the front, tells every tool whose inputs are no longer pending and drops its leaf from
// the list, and the entry that moves into a dropped entry's place waits for the next pass. The
// passes are replayed here without rescanning: a tool found waiting for an input is put aside
// until that input's tool was told, so a chain or grid of n tools costs about n log n, not n^2.
#include "scene/history/kglHistory.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"

namespace {

int historySwitch = 1;
// Only stops re-entry from the messages a propagation sends; tools run on the main thread.
bool propagating;

void SetPending(kglLeaf* leaf, bool on)
{
    leaf->leafFlags = on ? leaf->leafFlags | LEAF_FLAG_UPDATE_PENDING : leaf->leafFlags & ~LEAF_FLAG_UPDATE_PENDING;
}

// The depth-first collection, with an explicit stack so that a long chain of tools cannot
// overflow the call stack.
class Collector {
public:
    Collector(kglFastMesh<kglLeaf*>& pending, kglFastMesh<kglNode*>& visited)
        : pending(pending), visited(visited), seen(visited.begin(), visited.end()),
          inPending(pending.begin(), pending.end())
    {
    }

    void Run(kglNode* start)
    {
        struct Frame {
            kglLeaf* leaf;
            uint32_t next;  // the next of the leaf's users to descend into
        };
        std::vector<Frame> stack;
        // Only leaves have users; a group's change reaches no tool.
        if (!seen.insert(start).second)
            return;
        visited.Append(start);
        if (auto* leaf = dynamic_cast<kglLeaf*>(start)) {
            QueueUsers(leaf);
            stack.push_back({leaf, 0});
        }
        while (!stack.empty()) {
            Frame& top = stack.back();
            kglModelingTool* tool = NextProducer(top.leaf, top.next);
            if (!tool) {
                stack.pop_back();
                continue;
            }
            kglLeaf* result = tool->resultLeaf;
            if (seen.insert(result).second) {
                visited.Append(result);
                QueueUsers(result);
                stack.push_back({result, 0});
            }
        }
    }

private:
    // Queues the result leaves of the leaf's users that are not pending yet.
    void QueueUsers(kglLeaf* leaf)
    {
        for (kglModelingTool* tool : leaf->consumers)
            if (tool && tool->resultLeaf && inPending.insert(tool->resultLeaf).second) {
                pending.Append(tool->resultLeaf);
                SetPending(tool->resultLeaf, true);
            }
    }

    // The user of the leaf at or after index next that has a result leaf; next moves past it.
    static kglModelingTool* NextProducer(kglLeaf* leaf, uint32_t& next)
    {
        while (next < leaf->consumers.GetCount()) {
            kglModelingTool* tool = leaf->consumers[next++];
            if (tool && tool->resultLeaf)
                return tool;
        }
        return nullptr;
    }

    kglFastMesh<kglLeaf*>& pending;
    kglFastMesh<kglNode*>& visited;
    std::unordered_set<kglNode*> seen;
    std::unordered_set<kglLeaf*> inPending;
};

// The passes over the pending list. Entries keep their position; a told entry is only marked gone.
class Passes {
public:
    explicit Passes(const kglFastMesh<kglLeaf*>& pending) : leaves(pending), nextAlive(pending.GetCount() + 1)
    {
        for (uint32_t i = 0; i < leaves.GetCount(); i++) {
            position[leaves[i]] = i;
            candidates.insert(i);
            nextAlive[i] = i;
        }
        nextAlive[leaves.GetCount()] = leaves.GetCount();
    }

    void Run(uint32_t message)
    {
        // A pass that tells nothing leaves no candidates behind; whatever is still pending then
        // waits on a cycle of links and can never become ready.
        while (!candidates.empty())
            RunPass(message);
        for (auto& entry : position)
            SetPending(static_cast<kglLeaf*>(entry.first), false);
    }

private:
    void RunPass(uint32_t message)
    {
        // The entry that moves into a told entry's place is not looked at again in this pass.
        uint32_t skip = UINT32_MAX;
        for (auto it = candidates.begin(); it != candidates.end();) {
            uint32_t i = *it;
            if (i == skip) {
                ++it;
                continue;
            }
            it = candidates.erase(it);
            kglModelingTool* tool = leaves[i]->producer;
            if (kglNode* input = PendingInput(tool)) {
                waiting[input].push_back(i);
                continue;
            }
            Tell(i, tool, message);
            skip = NextAlive(i + 1);
            // Telling may have woken entries behind the iterator's position.
            it = candidates.upper_bound(i);
        }
    }

    // An input of the tool that is still pending; a leaf that lost its producing tool has none.
    kglNode* PendingInput(kglModelingTool* tool) const
    {
        if (tool)
            for (uint32_t k = 0; k < tool->inputCount; k++)
                if (kglNode* input = tool->inputNodes[k]; input && position.count(input))
                    return input;
        return nullptr;
    }

    void Tell(uint32_t i, kglModelingTool* tool, uint32_t message)
    {
        kglLeaf* leaf = leaves[i];
        if (tool)
            tool->MessageProc(message, -1, 0);
        SetPending(leaf, false);
        position.erase(leaf);
        nextAlive[i] = i + 1;
        if (auto found = waiting.find(leaf); found != waiting.end()) {
            candidates.insert(found->second.begin(), found->second.end());
            waiting.erase(found);
        }
    }

    uint32_t NextAlive(uint32_t i)
    {
        while (nextAlive[i] != i)
            i = nextAlive[i] = nextAlive[nextAlive[i]];
        return i;
    }

    const kglFastMesh<kglLeaf*>& leaves;
    std::vector<uint32_t> nextAlive;  // for a told entry, a later entry to look at; the last entry is a guard
    std::unordered_map<kglNode*, uint32_t> position;  // the entries still pending
    std::set<uint32_t> candidates;                    // entries not known to wait on an input
    std::unordered_map<kglNode*, std::vector<uint32_t>> waiting;  // by the input they wait on
};

} // namespace

void kglSetHistoryUpdate(int on)
{
    historySwitch = on;
}

void kglCollectDependents(kglNode* node, kglFastMesh<kglLeaf*>& pending, kglFastMesh<kglNode*>& visited)
{
    Collector(pending, visited).Run(node);
}

void kglPropagateUpdate(kglNode* node, uint32_t message)
{
    if (!historySwitch || !node || propagating)
        return;
    propagating = true;
    if (message != MT_MSG_CHANGED)
        message = MT_MSG_CHANGING;
    kglFastMesh<kglLeaf*> pending;
    kglFastMesh<kglNode*> visited;
    kglCollectDependents(node, pending, visited);
    visited.Clear();
    Passes(pending).Run(message);
    propagating = false;
}
