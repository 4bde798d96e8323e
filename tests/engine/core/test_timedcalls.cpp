// Timed calls of several owners: removing one leaves the others exactly as they were.
// (The rules of a single call are in test_timing.cpp.)
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {
using engine::Engine;
using engine::Object;

struct Owner : engine::Component {
    QUIV_COMPONENT(Owner)
};

// Both owners use the same call name and the same due times, so a mix-up between owners would show
// in the counts.
struct TwoOwners : ::testing::Test {
    Engine e;
    Object& a = e.CreateObject("A");
    Object& b = e.CreateObject("B");
    Owner& ownerA = a.AddComponent<Owner>();
    Owner& ownerB = b.AddComponent<Owner>();
    int runsA = 0, runsB = 0;
    void SetUp() override {
        ownerA.InvokeRepeating("Beat", [this] { ++runsA; }, 0.1, 0.1);
        ownerB.InvokeRepeating("Beat", [this] { ++runsB; }, 0.1, 0.1);
    }
};

TEST_F(TwoOwners, CancellingOneOwnersCallKeepsTheOtherOwnersCallOfTheSameName) {
    // 0.25 s lies between two due times: the runs at 0.1 and 0.2 are done and the one at 0.3 is
    // still to come.
    e.AdvanceSeconds(0.25);
    ownerA.CancelInvoke("Beat");
    EXPECT_FALSE(ownerA.IsInvoking("Beat"));
    EXPECT_TRUE(ownerB.IsInvoking("Beat"));
    e.AdvanceSeconds(1);
    EXPECT_EQ(runsA, 2);
    EXPECT_EQ(runsB, 12);
}

TEST_F(TwoOwners, DestroyingOneOwnerKeepsTheOtherOnItsDueTimes) {
    e.AdvanceSeconds(0.25);
    // The object goes at the end of the next frame, well before A's next due time of 0.3, so runsA
    // stays at 2.
    e.Destroy(a);
    e.AdvanceSeconds(1);
    EXPECT_EQ(runsA, 2);
    EXPECT_EQ(runsB, 12) << "due at 0.1, 0.2, ... 1.2";
    EXPECT_TRUE(ownerB.IsInvoking());
}

TEST_F(TwoOwners, AOneShotOfTheSameOwnerGoesWhileItsRepeatingCallStays) {
    int once = 0;
    ownerA.Invoke("Once", [&] { ++once; }, 0.05);
    e.AdvanceSeconds(0.5);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(ownerA.IsInvoking("Once"));
    EXPECT_TRUE(ownerA.IsInvoking("Beat"));
    // Due at 0.1, 0.2, 0.3, 0.4 and 0.5; the fifth falls on the last frame. Removing the one-shot
    // at 0.05 must not shift or drop any of them.
    EXPECT_EQ(runsA, 5);
}

}  // namespace
