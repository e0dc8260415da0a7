// The world drawing tests' fixtures.
#include "scene/draw/tests/kglDrawTestWorld.h"

#include "scene/kglLeafKernel.h"

// The member is static so the lambda installed below can read it without capturing anything.
// Because every installed clock shares it, only one clock should be alive at a time.
uint32_t kglFakeClock::now = 0;

kglFakeClock::kglFakeClock(uint32_t start)
{
    now = start;
    kglSetTickCountProc([] { return now; });
}

kglFakeClock::~kglFakeClock() { kglSetTickCountProc(nullptr); }

kglLeaf* kglDrawTestBase::AddLeaf(int index, kglNode* parent)
{
    kglLeaf* leaf = kglNewLeafByIndex(index);
    (parent ? parent : world.GetRootGroup())->Send(NODE_MSG_ADD_CHILD, leaf);
    return leaf;
}

kglLeaf* kglDrawTestBase::AddGeometry(const kglVector4& lo, const kglVector4& hi, kglNode* parent)
{
    kglLeaf* leaf = AddLeaf(TEST_GEOMETRY, parent);
    Kernel(leaf).box.Set(lo, hi);
    return leaf;
}

void kglGLWorldTest::SetUp()
{
    // Each ASSERT ends SetUp on failure, so a test body runs only with the engine open and the
    // offscreen target attached as the current view.
    ASSERT_EQ(lorix.Open(kglLX_EngineOpenGL), 1);
    ASSERT_EQ(lorix.AttachView(&target), 1);
    ASSERT_EQ(lorix.SetCurrentView(&target), 1);
    kglSetLorix(&lorix);
}

void kglGLWorldTest::TearDown()
{
    // This is SetUp's order reversed: the global display is cleared before the library is closed.
    kglSetLorix(nullptr);
    lorix.Close();
}
