// Routines of several owners and several routines of one owner: stopping or
// destroying one leaves the others running. (Single routines: test_timing.cpp.)
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {
using engine::Engine;
using engine::Object;

struct Owner : engine::Component {
    QUIV_COMPONENT(Owner)
};

engine::Routine CountFrames(int* count) {
    for (;;) {
        ++*count;
        co_await engine::NextFrame();
    }
}

struct RoutinesTest : ::testing::Test {
    Engine e;
    Object& a = e.CreateObject("A");
    Object& b = e.CreateObject("B");
    Owner& ownerA = a.AddComponent<Owner>();
    Owner& ownerB = b.AddComponent<Owner>();
};

TEST_F(RoutinesTest, StoppingOneRoutineByIdKeepsItsSibling) {
    int first = 0, second = 0;
    const int id = ownerA.StartRoutine(CountFrames(&first));
    const int other = ownerA.StartRoutine(CountFrames(&second));
    EXPECT_NE(id, other);
    e.StepFrames(2);
    ownerA.StopRoutine(id);
    e.StepFrames(3);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 6);
}

TEST_F(RoutinesTest, DestroyingOneOwnerEndsOnlyItsRoutines) {
    int countA = 0, countB = 0;
    ownerA.StartRoutine(CountFrames(&countA));
    ownerB.StartRoutine(CountFrames(&countB));
    e.Destroy(a);
    e.StepFrames(3);  // a goes at the end of the first of these frames
    EXPECT_EQ(countA, 2);
    EXPECT_EQ(countB, 4);
}

}  // namespace
