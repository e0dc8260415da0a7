// The leaf-kind registry: built-in places, creation by index and by kind, the table limit.
#include "scene/kglLeafKernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/kglLeaf.h"
#include "scene/testing/kglTestLeafKinds.h"

namespace {

// Downcasts a registry kernel to the test kernel. It is only called on kernels created after
// kglInitTestLeafKinds or cloned from kglTestKernel objects the tests register themselves.
kglTestKernel* Made(kglLeafKernel* kernel)
{
    return static_cast<kglTestKernel*>(kernel);
}

// Kernels are given back by sending LK_MSG_RELEASE rather than by delete. A null kernel is
// skipped, so Release can follow a creation that failed.
void Release(kglLeafKernel* kernel)
{
    if (kernel)
        kernel->Send(LK_MSG_RELEASE);
}

}  // namespace

TEST(LeafKernelRegistry, BuiltInPlacesAndCreation)
{
    // Each test starts from a fresh registry, so counts and indexes do not depend on earlier
    // tests.
    kglInitTestLeafKinds();
    EXPECT_EQ(kglLeafKernelCount(), 15);  // fourteen built-ins and the test kind
    // kinds[i] is the kind expected at built-in index i. Index order is not kind order: index 2
    // holds kind 0, and kinds 3 and 4 appear nowhere.
    const int kinds[kglBuiltInLeafKinds] = {5, 6, 0, 1, 7, 2, 8, 9, 10, 11, 13, 12, 14, 15};
    const int classes[kglBuiltInLeafKinds] = {2, 2, 0, 0, 0, 1, 0, 0, 4, 3, 3, 3, 3, 0};
    for (int i = 0; i < kglBuiltInLeafKinds; i++) {
        kglLeafKernel* kernel = kglCreateKernelByIndex(i);
        ASSERT_NE(kernel, nullptr) << i;
        EXPECT_EQ(kernel->Send(LK_MSG_GET_KIND), kinds[i]);
        EXPECT_EQ(kernel->Send(LK_MSG_GET_CLASS), classes[i]);
        // Creation answers a new object, never the prototype itself.
        EXPECT_NE(kernel, kglTestPrototype(i));
        // A created kernel is a reset clone of the prototype.
        EXPECT_EQ(kglTestPrototype(i)->Count(LK_MSG_CLONE), 1);
        EXPECT_EQ(Made(kernel)->Count(LK_MSG_RESET), 1);
        Release(kernel);

        // Creation by kind must reach the same place: kinds[i] leads back to a kernel whose kind
        // is kinds[i].
        kernel = kglCreateKernelByKind(kinds[i]);
        ASSERT_NE(kernel, nullptr);
        EXPECT_EQ(Made(kernel)->kind, kinds[i]);
        Release(kernel);
    }
    // Kinds 3 and 4 are gaps in the table, 16 lies past the highest kind, and -1 is negative. All
    // four answer null.
    for (int missing : {3, 4, 16, -1})
        EXPECT_EQ(kglCreateKernelByKind(missing), nullptr) << missing;
    // Fifteen entries fill indexes 0 to 14, so 15 is the first index outside, and it fails like
    // the negative and far-out ones.
    for (int outside : {-1, 15, 254, 1000})
        EXPECT_EQ(kglCreateKernelByIndex(outside), nullptr) << outside;
}

TEST(LeafKernelRegistry, BuiltInPlacesNamedByTheirLibrariesFillTheTable)
{
    kglInitTestLeafKinds();
    kglSetBuiltInLeafKernel(3, kglTestPrototype(3));
    // Index kglBuiltInLeafKinds is one past the last built-in place, so this call has no effect.
    kglSetBuiltInLeafKernel(kglBuiltInLeafKinds, kglTestPrototype(4));  // outside: ignored
    // The table now has exactly kglBuiltInLeafKinds places, empty ones included. Index 2 was never
    // given a prototype, so creating from it answers null, while index 3 clones the prototype set
    // above.
    kglInitBuiltInLeafKernels();
    EXPECT_EQ(kglLeafKernelCount(), kglBuiltInLeafKinds);
    EXPECT_EQ(kglCreateKernelByIndex(2), nullptr);
    kglLeafKernel* kernel = kglCreateKernelByIndex(3);
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(Made(kernel)->kind, kglTestPrototype(3)->kind);
    Release(kernel);
    // Empties place 3 again so the test prototype does not stay in the built-in table for later
    // tests.
    kglSetBuiltInLeafKernel(3, nullptr);
}

TEST(LeafKernelRegistry, TableHolds255Kinds)
{
    kglInitTestLeafKinds();
    // Fourteen prototypes and no test kind, so index 14 stays empty.
    kglInitLeafKernels({kglTestPrototype(0), kglTestPrototype(1), kglTestPrototype(2), kglTestPrototype(3),
                        kglTestPrototype(4), kglTestPrototype(5), kglTestPrototype(6), kglTestPrototype(7),
                        kglTestPrototype(8), kglTestPrototype(9), kglTestPrototype(10), kglTestPrototype(11),
                        kglTestPrototype(12), kglTestPrototype(13)});
    EXPECT_EQ(kglLeafKernelCount(), 14);
    EXPECT_EQ(kglCreateKernelByIndex(14), nullptr);
    std::vector<std::unique_ptr<kglTestKernel>> added;
    // 14 entries plus 241 added give 255, the table limit. Each of these registrations answers 1.
    for (int i = 0; i < 241; i++) {
        // The kinds run from 1000 to 1240, so the last one, at index 254, is kind 1000 + 240 =
        // 1240, as checked below.
        added.push_back(std::make_unique<kglTestKernel>(1000 + i, LEAF_CLASS_GEOMETRY, u"Plug-in"));
        EXPECT_EQ(kglRegisterLeafKernel(added.back().get()), 1) << i;
    }
    EXPECT_EQ(kglLeafKernelCount(), 255);
    kglTestKernel extra(5000, LEAF_CLASS_GEOMETRY, u"Extra");
    // A 256th registration answers 0 and changes nothing, and its kind cannot be created.
    EXPECT_EQ(kglRegisterLeafKernel(&extra), 0);
    EXPECT_EQ(kglLeafKernelCount(), 255);
    EXPECT_EQ(kglCreateKernelByKind(5000), nullptr);

    kglLeafKernel* last = kglCreateKernelByIndex(254);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Made(last)->kind, 1240);
    Release(last);
    kglInitTestLeafKinds();  // the registry must not keep the kernels freed here
}

TEST(LeafKernelRegistry, TheLowerIndexWinsADuplicateKind)
{
    kglInitTestLeafKinds();
    // Kind 6 already sits at built-in index 1 as a camera. The geometry duplicate is appended
    // after the built-ins.
    kglTestKernel duplicate(6, LEAF_CLASS_GEOMETRY, u"Duplicate");
    EXPECT_EQ(kglRegisterLeafKernel(&duplicate), 1);
    // The search by kind stops at the lower index, so the clone comes from the camera prototype
    // and not from the duplicate.
    kglLeafKernel* kernel = kglCreateKernelByKind(6);
    EXPECT_EQ(Made(kernel)->leafClass, LEAF_CLASS_CAMERA);
    Release(kernel);
    // Reinitialising drops the registry's pointer to the stack-allocated duplicate before it goes
    // out of scope.
    kglInitTestLeafKinds();
}

TEST(LeafKernelRegistry, NewLeavesAndTheirFailures)
{
    kglInitTestLeafKinds();
    kglLeaf* curve = kglNewLeafByKind(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->leafClass, 0);
    EXPECT_EQ(curve->kindId, 0);
    EXPECT_EQ(curve->name, kglString(u"Curve"));
    // A new leaf talks to its kernel in this order: reset, bind it to the leaf, ask for the
    // default name, then the class and the kind that fill leafClass and kindId.
    const uint32_t order[] = {LK_MSG_RESET, LK_MSG_SET_LEAF, LK_MSG_DEFAULT_NAME, LK_MSG_GET_CLASS, LK_MSG_GET_KIND};
    EXPECT_EQ(Made(curve->kernel)->messages, std::vector<uint32_t>(std::begin(order), std::end(order)));
    delete curve;

    kglLeaf* camera = kglNewLeafByIndex(1);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->leafClass, LEAF_CLASS_CAMERA);
    EXPECT_EQ(camera->kindId, 6);
    delete camera;

    EXPECT_EQ(kglNewLeafByKind(3), nullptr);
    EXPECT_EQ(kglNewLeafByIndex(99), nullptr);
    // Index 2 holds kind 0, so making its prototype refuse to clone makes creating a kind 0 leaf
    // answer null.
    kglTestPrototype(2)->failClone = true;
    EXPECT_EQ(kglNewLeafByKind(0), nullptr);
}

TEST(LeafKernelRegistry, DefaultProcAndPluginLists)
{
    // DefaultProc answers 0 for each of these codes, whatever the two arguments.
    for (uint32_t code : {0u, 1u, 12u, 69u, 113u})
        EXPECT_EQ(kglLeafKernel::DefaultProc(code, 5, 6), 0);
    void* items[2] = {nullptr, nullptr};
    kglPluginList list{2, items};
    // After Clear the list is empty, with count 0 and a null items pointer.
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
}
