// The extruded shell of a surface leaf: the handles the automatic normal places, the bottom, the
// moved or mirrored top and the walls along the free edges, and the handle rules of the page.
#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "tools/surfaces/MT_ExtrusionSurf.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

class ExtrusionSurfTest : public SurfaceToolTest {
protected:
    // A leaf of one bilinear patch over the corners, u running fastest.
    kglLeaf* Patch(std::initializer_list<kglVector4> corners)
    {
        // A kind 1 leaf stands as the surface input; the descriptor below is created in it by
        // LK_MSG_NEW_DESC.
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        auto* s = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : corners)
            s->mshPoints.Append(p);
        // The four corners are appended first so the point marks are sized to them; the knots
        // become 0,0,1,1 both ways.
        EXPECT_TRUE(kglSetClampedNet(*s, 2, 2, 2, 2));
        return leaf;
    }

    MT_ExtrusionSurf* Shell(kglLeaf* input)
    {
        auto* shell = Start<MT_ExtrusionSurf>();
        shell->params[MT_ExtrusionSurf::INPUT].value = input;
        // A changed input must answer 1, meaning the shell was built.
        EXPECT_EQ(shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::INPUT), 1);
        return shell;
    }

    static std::vector<kglLKLD_NurbsSurfDesc*> Surfaces(kglModelingTool* tool)
    {
        auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
        return {data->mshpSurfs.begin(), data->mshpSurfs.end()};
    }

    // The leaf of the patch of the figures: its net normal leans back from z.
    kglLeaf* Leaning() { return Patch({{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}, {2, 1, 0.5, 1}}); }
};

TEST_F(ExtrusionSurfTest, ThePickedPatchGetsABottomATopAndFourWalls)
{
    auto* shell = Shell(Leaning());
    // The tip lies at unit height along (-0.125, -0.25, 1) scaled to unit length, about (-0.1204,
    // -0.2408, 0.9631) from the base.
    ExpectNear(shell->base, {1, 0.5, 0.25, 1});
    ExpectNear(shell->tip, {0.8796142, 0.2592283, 1.2130868, 1}, 1e-7);
    auto surfaces = Surfaces(shell);
    // Surface 0 is the bottom, 1 the top and 2 to 5 the walls.
    ASSERT_EQ(surfaces.size(), 6u);
    // The top corner is the second corner (2, 0, 0) moved by tip - base.
    ExpectNear(surfaces[1]->mshPoints[1], {1.8796142, -0.2407717, 0.9630868, 1}, 1e-7);
    for (size_t k = 2; k < 6; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(surfaces[k]->nPointsV, 2u);
        EXPECT_EQ(surfaces[k]->nOrderV, 2);
        // Each wall runs from a border of the bottom to the same border of the top.
        for (uint32_t i = 0; i < surfaces[k]->nPointsU; i++) {
            // Row two of a wall starts nPointsU points in, so its v direction runs from bottom to
            // top.
            const kglVector4 d = surfaces[k]->mshPoints[i + surfaces[k]->nPointsU] - surfaces[k]->mshPoints[i];
            ExpectNear(d, shell->tip - shell->base);
        }
    }
    // Taking the patch marks it consumed; losing it clears the mark again, as a later test checks.
    EXPECT_NE(static_cast<kglLeaf*>(shell->input)->leafFlags & LEAF_FLAG_CONSUMED, 0u);

    shell->options[MT_ExtrusionSurf::MIRROR_TOP] = 1;
    shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::OPTIONS);
    surfaces = Surfaces(shell);
    ASSERT_EQ(surfaces.size(), 6u);
    ExpectNear(surfaces[1]->mshPoints[1], {1.8216431, -0.3567137, 1.4268549, 1}, 1e-7);
}

TEST_F(ExtrusionSurfTest, RowsAndWallOrderShapeTheWalls)
{
    auto* shell = Shell(Leaning());
    shell->rows = 4;
    // With four rows, a wall order of 7 ends as order 4, with clamped knots and four rows of
    // points.
    shell->wallOrder = 7;
    shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::WALL_ORDER);
    for (size_t k = 2; k < 6; k++) {
        kglLKLD_NurbsSurfDesc& wall = *Surfaces(shell)[k];
        EXPECT_EQ(wall.nOrderV, 4);
        EXPECT_EQ(KnotsV(wall), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
        EXPECT_EQ(wall.mshPoints.GetCount(), wall.nPointsU * 4);
    }
}

TEST_F(ExtrusionSurfTest, ANegativeHeightTurnsTheDirection)
{
    auto* shell = Shell(Leaning());
    const kglVector4 was = shell->direction;
    // The height is stored as 2, while the sign turns the direction and the tip moves to the
    // opposite side.
    Change(shell, shell->height, -2.0, MT_ExtrusionSurf::HEIGHT);
    EXPECT_EQ(shell->height, 2);
    ExpectNear(shell->direction, -was);
    ExpectNear(shell->tip, shell->base - was * 2);
}

TEST_F(ExtrusionSurfTest, TheTipStaysOnTheNormalUnlessShiftSnapsItToAnAxis)
{
    auto* shell = Shell(Patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}));
    // For the flat unit patch, the tip stands one unit above its centre.
    ExpectNear(shell->tip, {0.5, 0.5, 1, 1});
    shell->tip = {1.5, 0.5, 3, 1};
    shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::TIP);
    // A tip dragged off the normal is brought back onto it, and the height becomes its distance
    // from the base.
    ExpectNear(shell->tip, {0.5, 0.5, 3, 1});
    EXPECT_EQ(shell->height, 3);

    // With shift held, the tip is snapped as by kglSnapToAxis. Example: (3, 0.7, 1) from base
    // (0.5, 0.5, 0) goes along x, and the direction then leaves the normal.
    server.shift = 1;
    shell->tip = {3, 0.7, 1, 1};
    shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::TIP);
    EXPECT_EQ(shell->options[MT_ExtrusionSurf::FREE_DIRECTION], 1);
    ExpectNear(shell->tip, {3, 0.5, 0, 1});
    ExpectNear(shell->direction, {1, 0, 0, 1});
}

TEST_F(ExtrusionSurfTest, TheDraftIsHeldAndGreysWhatItDoesNotUse)
{
    auto* shell = Shell(Patch({{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}));
    shell->options[MT_ExtrusionSurf::WITH_DRAFT] = 1;
    Change(shell, shell->draft, 60.0, MT_ExtrusionSurf::DRAFT);
    // 60 is held to kglSteepestDraft.
    EXPECT_EQ(shell->draft, 45);
    // With the draft on, rows and wall order are greyed (state 0), the draft is active and the
    // mirrored top is greyed.
    EXPECT_EQ(server.states[MT_ExtrusionSurf::ROWS], 0);
    EXPECT_EQ(server.states[MT_ExtrusionSurf::WALL_ORDER], 0);
    EXPECT_EQ(server.states[MT_ExtrusionSurf::DRAFT], 1);
    EXPECT_EQ(shell->optionStates[MT_ExtrusionSurf::MIRROR_TOP], 0);
    EXPECT_FALSE(Surfaces(shell).empty());
}

TEST_F(ExtrusionSurfTest, DragsRecomputeOnlyWhileUpdatingIsOn)
{
    auto* shell = Shell(Leaning());
    shell->options[MT_ExtrusionSurf::UPDATE_WHILE_DRAGGING] = 0;
    shell->height = 3;
    // While updating during drags is off, a change in progress answers 0 and the tip keeps its
    // unit height.
    EXPECT_EQ(shell->Send(MT_MSG_CHANGING, MT_ExtrusionSurf::HEIGHT), 0);
    EXPECT_NEAR(kglLength3(shell->tip - shell->base), 1, 1e-12);
    shell->options[MT_ExtrusionSurf::UPDATE_WHILE_DRAGGING] = 1;
    EXPECT_EQ(shell->Send(MT_MSG_CHANGING, MT_ExtrusionSurf::HEIGHT), 1);
    EXPECT_NEAR(kglLength3(shell->tip - shell->base), 3, 1e-12);
}

TEST_F(ExtrusionSurfTest, AValueThatIsNotANumberLeavesAnEmptyShell)
{
    auto* shell = Shell(Leaning());
    const kglVector4 base = shell->base;
    for (double bad : {std::nan(""), HUGE_VAL}) {
        // Each bad height answers 0 with no surfaces but keeps the base. A good height afterwards
        // rebuilds all six surfaces.
        EXPECT_EQ(Change(shell, shell->height, bad, MT_ExtrusionSurf::HEIGHT), 0);
        EXPECT_TRUE(Surfaces(shell).empty());
        ExpectNear(shell->base, base);
        EXPECT_EQ(Change(shell, shell->height, 1.5, MT_ExtrusionSurf::HEIGHT), 1);
        EXPECT_EQ(Surfaces(shell).size(), 6u);
        ExpectNear(shell->tip, base + shell->direction * 1.5);
    }
}

// A shell cannot take its own result, and losing the input empties the result.
TEST_F(ExtrusionSurfTest, ItsOwnResultIsRefusedAndADeletedInputLeavesNothing)
{
    auto* shell = Shell(Leaning());
    kglLeaf* patch = static_cast<kglLeaf*>(shell->input);
    shell->params[MT_ExtrusionSurf::INPUT].value = shell->resultLeaf;
    // Its own result is refused: the input is dropped, the result emptied and the patch loses its
    // consumed mark.
    EXPECT_EQ(shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::INPUT), 0);
    EXPECT_EQ(shell->input, nullptr);
    EXPECT_TRUE(Surfaces(shell).empty());
    EXPECT_EQ(patch->leafFlags & LEAF_FLAG_CONSUMED, 0u);

    shell->params[MT_ExtrusionSurf::INPUT].value = patch;
    shell->Send(MT_MSG_CHANGED, MT_ExtrusionSurf::INPUT);
    ASSERT_EQ(Surfaces(shell).size(), 6u);
    // Deleting the patch reaches the shell through the history, which empties the result.
    patch->Delete();
    EXPECT_EQ(shell->input, nullptr);
    EXPECT_TRUE(Surfaces(shell).empty());
}

TEST_F(ExtrusionSurfTest, MovingThePatchRebuildsTheShellThroughTheHistory)
{
    kglLeaf* patch = Leaning();
    auto* shell = Shell(patch);
    auto* s = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(patch->SendKernel(LK_MSG_GET_DESC, 0));
    // After the fourth corner moves down to z 0 and the change propagates, base and tip stay put.
    s->mshPoints[3].z = 0;
    kglPropagateUpdate(patch, MT_MSG_CHANGED);
    // The handles stay where they were; the top follows the moved corner.
    ExpectNear(Surfaces(shell)[0]->mshPoints[3], {2, 1, 0, 1});
    ExpectNear(Surfaces(shell)[1]->mshPoints[3], kglVector4{2, 1, 0, 1} + (shell->tip - shell->base));
}

// Files written before the draft switch kept the draft in the angle alone: a shell attached to a
// read leaf takes the switch from the angle once, at its first input.
TEST_F(ExtrusionSurfTest, AFileFromBeforeTheDraftSwitchTakesItFromTheAngle)
{
    struct Case {
        uint32_t build;
        double draft;
        int withDraft;
    };
    // Build 838 takes the switch from the angle: 5 turns it on, 0.05 and 12 turn it off. Build 839
    // keeps the tool's value, 0 here.
    for (const Case& c : {Case{838, 5, 1}, Case{838, 0.05, 0}, Case{838, 12, 0}, Case{839, 5, 0}}) {
        SCOPED_TRACE(c.build);
        // The build sits in the low 16 bits, the part kglApplyOldDraftRule compares.
        world.fileVersion = 0x95000000u | c.build;
        kglLeaf* read = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(read);
        auto* shell = static_cast<MT_ExtrusionSurf*>(kglToolRegistryNewById(MT_ExtrusionSurf::kToolId));
        shell->draft = c.draft;
        // Attaching to an existing leaf stands in for a shell read from a file. Its first input
        // then applies the rule.
        ASSERT_EQ(shell->Send(MT_MSG_ATTACH, &server, read), 1);
        world.history.Append(shell);
        shell->params[MT_ExtrusionSurf::INPUT].value = Leaning();
        shell->Send(MT_MSG_CHANGED, -1);
        EXPECT_EQ(shell->options[MT_ExtrusionSurf::WITH_DRAFT], c.withDraft);
    }
}

// Read back from a model file the shell follows its input again with the saved vector.
TEST_F(ExtrusionSurfTest, AReadShellRebuildsFromItsInputAndVector)
{
    auto* shell = Shell(Leaning());
    Change(shell, shell->height, 2.5, MT_ExtrusionSurf::HEIGHT);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_ExtrusionSurf*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->input, nullptr);
    ExpectNear(read->tip, shell->tip);
    auto surfaces = Surfaces(read);
    ASSERT_EQ(surfaces.size(), 6u);
    // The read shell rebuilds its top from the loaded input and the saved tip - base.
    ExpectNear(surfaces[1]->mshPoints[1], kglVector4{2, 0, 0, 1} + (shell->tip - shell->base));
}

}  // namespace
