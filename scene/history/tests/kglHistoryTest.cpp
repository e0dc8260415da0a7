// History propagation: who is told, in which order and how often, along chains, diamonds and
// cycles; the history switch; re-entry from a tool's own handler; and the order of a plain
// pass-by-pass replay on random graphs.
#include "scene/history/kglHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestTool.h"

namespace {

class HistoryTest : public ::testing::Test {
protected:
    kglLeaf* NewLeaf()
    {
        auto* leaf = new kglLeaf;
        world.root->AddChild(leaf);
        leaves.push_back(leaf);
        return leaf;
    }

    // A tool reading the inputs and making a new leaf, told into the shared journal.
    kglTestTool* NewTool(std::initializer_list<kglNode*> inputs)
    {
        tools.push_back(std::make_unique<kglTestTool>());
        kglTestTool* tool = tools.back().get();
        tool->journal = &journal;
        tool->SetInputs(inputs);
        tool->SetResult(NewLeaf());
        return tool;
    }

    // The tools told, in order, with the message each was told.
    std::vector<std::pair<kglTestTool*, uint32_t>> Told() const
    {
        std::vector<std::pair<kglTestTool*, uint32_t>> told;
        for (const auto& m : journal) {
            EXPECT_EQ(m.a, -1);
            told.push_back({m.tool, m.code});
        }
        return told;
    }

    bool AnyPending() const
    {
        return std::any_of(leaves.begin(), leaves.end(), [](kglLeaf* l) { return l->leafFlags & LEAF_FLAG_UPDATE_PENDING; });
    }

    // The tools are not the world's: its leaves go first, while the tools they point at live.
    void TearDown() override
    {
        world.Reset();
        tools.clear();
    }

    kglWorld world;
    std::vector<kglLeaf*> leaves;
    std::vector<std::unique_ptr<kglTestTool>> tools;
    std::vector<kglTestTool::Message> journal;
};

using Sequence = std::vector<std::pair<kglTestTool*, uint32_t>>;

} // namespace

TEST_F(HistoryTest, AChainIsToldInOrderOnceEach)
{
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    kglTestTool* t2 = NewTool({t1->resultLeaf});
    kglPropagateUpdate(a, MT_MSG_CHANGED);
    EXPECT_EQ(Told(), (Sequence{{t1, MT_MSG_CHANGED}, {t2, MT_MSG_CHANGED}}));
    EXPECT_FALSE(AnyPending());
}

TEST_F(HistoryTest, ADiamondTellsTheJoiningToolOnceAfterBothBranches)
{
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    kglTestTool* t2 = NewTool({a});
    kglTestTool* t3 = NewTool({t1->resultLeaf, t2->resultLeaf});
    kglPropagateUpdate(a, MT_MSG_CHANGED);
    EXPECT_EQ(Told(), (Sequence{{t1, MT_MSG_CHANGED}, {t2, MT_MSG_CHANGED}, {t3, MT_MSG_CHANGED}}));
    EXPECT_FALSE(AnyPending());
}

TEST_F(HistoryTest, AnyMessageButChangedIsPassedOnAsChanging)
{
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    for (uint32_t message : {5u, 6u, 0u, 7u}) {
        journal.clear();
        kglPropagateUpdate(a, message);
        uint32_t expected = message == MT_MSG_CHANGED ? MT_MSG_CHANGED : MT_MSG_CHANGING;
        EXPECT_EQ(Told(), (Sequence{{t1, expected}})) << "message " << message;
    }
}

TEST_F(HistoryTest, NothingIsToldWithHistoryOffOrForUnusedNodes)
{
    kglLeaf* a = NewLeaf();
    NewTool({NewTool({a})->resultLeaf});
    kglLeaf* unused = NewLeaf();
    auto* group = new kglGroup;
    world.root->AddChild(group);

    kglSetHistoryUpdate(0);
    kglPropagateUpdate(a, MT_MSG_CHANGED);
    kglSetHistoryUpdate(1);
    kglPropagateUpdate(unused, MT_MSG_CHANGED);
    kglPropagateUpdate(group, MT_MSG_CHANGED);
    kglPropagateUpdate(nullptr, MT_MSG_CHANGED);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(AnyPending());
}

TEST_F(HistoryTest, PropagatingFromInsideAToldToolChangesNothing)
{
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    kglTestTool* t2 = NewTool({t1->resultLeaf});
    kglTestTool* t3 = NewTool({t2->resultLeaf});
    // Besides passing its own change on (as every test tool does), t1 starts over from a and
    // t2 from t1's result.
    t1->onMessage = [&](kglTestTool&, uint32_t) { kglPropagateUpdate(a, MT_MSG_CHANGED); };
    t2->onMessage = [&](kglTestTool& self, uint32_t) { kglPropagateUpdate(t1->resultLeaf, MT_MSG_CHANGING); };
    kglPropagateUpdate(a, MT_MSG_CHANGED);
    EXPECT_EQ(Told(), (Sequence{{t1, MT_MSG_CHANGED}, {t2, MT_MSG_CHANGED}, {t3, MT_MSG_CHANGED}}));

    // The guard is down again afterwards.
    journal.clear();
    t1->onMessage = nullptr;
    t2->onMessage = nullptr;
    kglPropagateUpdate(t2->resultLeaf, MT_MSG_CHANGED);
    EXPECT_EQ(Told(), (Sequence{{t3, MT_MSG_CHANGED}}));
}

TEST_F(HistoryTest, ACycleEndsAndTellsOnlyTheToolsThatBecomeReady)
{
    // a -> t1 -> b; t2 reads b and d, t3 reads t2's result and makes d; t4 follows the cycle.
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    kglTestTool* t2 = NewTool({t1->resultLeaf});
    kglTestTool* t3 = NewTool({t2->resultLeaf});
    t2->SetInputs({t1->resultLeaf, t3->resultLeaf});
    NewTool({t3->resultLeaf});
    // A tool that reads its own result.
    kglTestTool* self = NewTool({a});
    self->SetInputs({a, self->resultLeaf});

    kglPropagateUpdate(a, MT_MSG_CHANGED);
    EXPECT_EQ(Told(), (Sequence{{t1, MT_MSG_CHANGED}}));
    EXPECT_FALSE(AnyPending());
}

TEST_F(HistoryTest, ALeafThatLostItsProducerIsPassedOverQuietly)
{
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    kglTestTool* t2 = NewTool({t1->resultLeaf});
    t1->resultLeaf->producer = nullptr;
    kglPropagateUpdate(a, MT_MSG_CHANGED);
    EXPECT_EQ(Told(), (Sequence{{t2, MT_MSG_CHANGED}}));
    EXPECT_FALSE(AnyPending());
}

TEST_F(HistoryTest, ALongChainNeedsNoDeepStack)
{
    // Leaves outside any world: the chain is all that is measured.
    std::vector<std::unique_ptr<kglLeaf>> chain;
    chain.push_back(std::make_unique<kglLeaf>());
    for (int i = 0; i < 20000; i++) {
        tools.push_back(std::make_unique<kglTestTool>());
        kglTestTool* tool = tools.back().get();
        tool->journal = &journal;
        tool->SetInputs({chain.back().get()});
        chain.push_back(std::make_unique<kglLeaf>());
        tool->SetResult(chain.back().get());
    }
    kglPropagateUpdate(chain.front().get(), MT_MSG_CHANGED);
    ASSERT_EQ(journal.size(), tools.size());
    for (size_t i = 0; i < tools.size(); i++)
        ASSERT_EQ(journal[i].tool, tools[i].get()) << i;
}

namespace {

// The collection and the passes as plain loops over lists, one message at a time: the order the
// propagation must reproduce.
struct Replay {
    std::vector<kglLeaf*> pending;
    std::set<kglNode*> visited;

    void Collect(kglNode* node)
    {
        if (!visited.insert(node).second)
            return;
        auto* leaf = dynamic_cast<kglLeaf*>(node);
        if (!leaf)
            return;
        for (kglModelingTool* t : leaf->consumers)
            if (t && t->resultLeaf && std::find(pending.begin(), pending.end(), t->resultLeaf) == pending.end())
                pending.push_back(t->resultLeaf);
        for (kglModelingTool* t : leaf->consumers)
            if (t && t->resultLeaf)
                Collect(t->resultLeaf);
    }

    std::vector<kglModelingTool*> Passes()
    {
        std::vector<kglModelingTool*> told;
        auto isPending = [&](kglNode* n) { return std::find(pending.begin(), pending.end(), n) != pending.end(); };
        for (bool progress = true; !pending.empty() && progress;) {
            progress = false;
            for (size_t i = 0; i < pending.size(); i++) {
                kglModelingTool* t = pending[i]->producer;
                bool ready = true;
                for (uint32_t k = 0; t && k < t->inputCount; k++)
                    ready = ready && !(t->inputNodes[k] && isPending(t->inputNodes[k]));
                if (!ready)
                    continue;
                if (t)
                    told.push_back(t);
                pending.erase(pending.begin() + i);
                progress = true;
            }
        }
        return told;
    }
};

} // namespace

TEST_F(HistoryTest, RandomGraphsAreToldInTheOrderOfThePlainPasses)
{
    for (unsigned seed = 1; seed <= 300; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        world.Reset();
        leaves.clear();
        tools.clear();
        journal.clear();
        std::mt19937 random(seed);
        std::vector<kglNode*> nodes;
        for (int i = 0; i < 3; i++)
            nodes.push_back(NewLeaf());
        int count = 5 + int(random() % 60);
        for (int i = 0; i < count; i++) {
            kglNode* in1 = nodes[random() % nodes.size()];
            kglNode* in2 = nodes[random() % nodes.size()];
            kglTestTool* tool = random() % 3 ? NewTool({in1}) : NewTool({in1, in2});
            nodes.push_back(tool->resultLeaf);
        }
        // Now and then an input taken from further down makes a cycle.
        if (seed % 4 == 0) {
            kglTestTool* tool = tools[random() % tools.size()].get();
            tool->SetInputs({tool->inputNodes[0], nodes[random() % nodes.size()]});
        }
        kglNode* start = nodes[random() % 3];

        Replay replay;
        replay.Collect(start);
        std::vector<kglModelingTool*> expected = replay.Passes();
        kglPropagateUpdate(start, MT_MSG_CHANGED);
        std::vector<kglModelingTool*> told;
        for (const auto& m : journal)
            told.push_back(m.tool);
        ASSERT_EQ(told, expected);
        ASSERT_FALSE(AnyPending());
    }
}

TEST_F(HistoryTest, CollectingListsResultsDepthFirstAndMarksThemPending)
{
    // a feeds t1 and t2; t1's result feeds t3.
    kglLeaf* a = NewLeaf();
    kglTestTool* t1 = NewTool({a});
    kglTestTool* t2 = NewTool({a});
    kglTestTool* t3 = NewTool({t1->resultLeaf});
    kglFastMesh<kglLeaf*> pending;
    kglFastMesh<kglNode*> visited;
    kglCollectDependents(a, pending, visited);
    std::vector<kglLeaf*> expected = {t1->resultLeaf, t2->resultLeaf, t3->resultLeaf};
    EXPECT_EQ(std::vector<kglLeaf*>(pending.begin(), pending.end()), expected);
    std::vector<kglNode*> expectedVisited = {a, t1->resultLeaf, t3->resultLeaf, t2->resultLeaf};
    EXPECT_EQ(std::vector<kglNode*>(visited.begin(), visited.end()), expectedVisited);
    for (kglLeaf* leaf : expected) {
        EXPECT_TRUE(leaf->leafFlags & LEAF_FLAG_UPDATE_PENDING);
        leaf->leafFlags = 0;
    }
    EXPECT_FALSE(a->leafFlags & LEAF_FLAG_UPDATE_PENDING);
}
