// Timed calls, routines, the virtual clock and tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TimedCallContext.h"

namespace {
using engine::Engine;
using engine::Object;

struct Host : engine::Component {
    QUIV_COMPONENT(Host)
};

// Gives each test its own engine with the clock at zero. Members are initialised in the order
// declared, so the engine must stay first, then the object, then its component.
struct Fixture : ::testing::Test {
    Engine e;
    Object& obj = e.CreateObject("Host");
    Host& host = obj.AddComponent<Host>();
};

using TimedCallTest = Fixture;

TEST_F(TimedCallTest, OneShotRunsOnceAtItsDelay) {
    int runs = 0;
    host.Invoke("Once", [&] { ++runs; }, 0.5);
    EXPECT_TRUE(host.IsInvoking("Once"));
    e.StepFrames(29);  // 29/60 s < 0.5 s
    EXPECT_EQ(runs, 0);
    e.Step();          // 30/60 s == 0.5 s
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(host.IsInvoking("Once"));
    e.StepFrames(100);
    EXPECT_EQ(runs, 1);
}

TEST_F(TimedCallTest, RepeatingCallKeepsIdealDueTimesOverAnHour) {
    // Period 2.4 s (not a whole number of frames): the k-th run must see start + k * period exactly.
    const double period = 2.4, first = 0.5;
    std::vector<double> due;
    long long mismatches = 0;
    host.InvokeRepeating("PlayAll", [&] {
        const auto* ctx = engine::CurrentTimedCall();
        ASSERT_NE(ctx, nullptr);
        // due.size() is the number of runs so far, which is k for this run. The first run gives
        // 0.5, the second 0.5 + 2.4.
        const double ideal = first + double(due.size()) * period;
        // Compared exactly on purpose: adding the period again and again would gather rounding
        // errors over the hour, while one multiplication does not.
        if (ctx->dueTime != ideal) ++mismatches;
        // It runs in the first frame at or past its due time: frame n is at n / 60 exactly.
        const long long frame = e.GetClock().FrameCount();
        // For the first run the due time is 0.5, so it belongs to frame 30: 30 / 60 reaches it and
        // 29 / 60 does not.
        if (ctx->now != double(frame) / 60 || !(ctx->now >= ctx->dueTime && double(frame - 1) / 60 < ctx->dueTime))
            ++mismatches;
        due.push_back(ctx->dueTime);
    }, first, period);
    e.AdvanceSeconds(3600);
    EXPECT_EQ(mismatches, 0);
    // The 1 stands for the run at the first due time itself: 3599.5 / 2.4 is 1499.8, so 1499
    // periods fit and 1500 runs are due.
    EXPECT_EQ(due.size(), size_t(std::floor((3600 - first) / period)) + 1);
    // The context lasts only while a call runs, so code that needs its values must copy them, as
    // the lambda above does.
    EXPECT_EQ(engine::CurrentTimedCall(), nullptr) << "no context outside timed calls";
}

TEST_F(TimedCallTest, FramePeriodCallKeepsItsFrameGridForADay) {
    // 127999 frames is no round number of seconds, and the start falls between two frames
    // (3 frames at 7 fps): every run still sees the first frame + k * 127999, for 24 hours.
    e.GetClock().SetTargetFrameRate(7);
    e.StepFrames(3);
    // The period is kept as whole frames and a rate. In seconds it is about 2.66665, which a
    // double cannot hold exactly.
    const engine::FramePeriod period{127999, 48000};
    const double start = e.GetClock().Time() + 0.5;
    // The start is rounded to the nearest frame once, and later due frames are counted from it in
    // integers. Here 3/7 + 0.5 s is 44571.43 frames, so the first is 44571.
    const int64_t first = std::llround(start * 48000);
    int64_t runs = 0, mismatches = 0;
    host.InvokeRepeating("PlayAll", [&] {
        const auto* ctx = engine::CurrentTimedCall();
        const int64_t ideal = first + runs * period.frames;
        if (ctx->dueFrame != ideal || ctx->frameRate != 48000) ++mismatches;
        // Run in the frame that reaches the due frame, never a frame early or late.
        constexpr double kHalfFrame = 0.5 / 48000;  // the counted frame and the seconds differ by less
        // The time of the frame before this one, at 7 frames per second. The due moment must lie
        // after it and no later than the current frame.
        const double frameTime = ctx->now, before = frameTime - 1.0 / 7;
        if (!(double(ideal) / 48000 <= frameTime + kHalfFrame && double(ideal) / 48000 > before - kHalfFrame)) ++mismatches;
        ++runs;
    }, 0.5, period);
    e.AdvanceSeconds(24 * 3600);
    EXPECT_EQ(mismatches, 0);
    // 86399.5 s are 4147176000 frames, which hold 32400 full periods; with the first run that
    // makes 32401.
    EXPECT_EQ(runs, int64_t(std::floor((24 * 3600 - 0.5) * 48000 / double(period.frames))) + 1);
    // Other calls publish no frame.
    host.Invoke("Once", [&] { EXPECT_EQ(engine::CurrentTimedCall()->dueFrame, -1); ++runs; }, 0);
    e.Step();
}

TEST_F(TimedCallTest, LongFrameRunsEveryMissedDueTimeInOrder) {
    // The fixture's engine has frames of 1/60 s, too short to skip several due times, so this test
    // builds a slower one.
    Engine slow(engine::EngineConfig{.targetFrameRate = 2});  // 0.5 s frames
    Object& o = slow.CreateObject("O");
    Host& h = o.AddComponent<Host>();
    std::vector<std::pair<char, double>> runs;
    h.InvokeRepeating("A", [&] { runs.push_back({'A', engine::CurrentTimedCall()->dueTime}); }, 0.1, 0.15);
    h.Invoke("B", [&] { runs.push_back({'B', engine::CurrentTimedCall()->dueTime}); }, 0.2);
    // One step covers 0 to 0.5 s. A is due at 0.1, 0.25 and 0.4 and B at 0.2, so the order by due
    // time is A, B, A, A; A's next time of 0.55 is left for the following frame.
    slow.Step();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].first, 'A');
    EXPECT_DOUBLE_EQ(runs[0].second, 0.1);
    EXPECT_EQ(runs[1].first, 'B');
    EXPECT_EQ(runs[2].first, 'A');
    EXPECT_DOUBLE_EQ(runs[2].second, 0.1 + 0.15);
    EXPECT_DOUBLE_EQ(runs[3].second, 0.1 + 2 * 0.15);
}

TEST_F(TimedCallTest, EachScheduleIsSeparateAndCancelByNameStopsAll) {
    int a = 0, b = 0;
    host.InvokeRepeating("A", [&] { ++a; }, 0, 0.1);
    // A second schedule under the same name does not replace the first; both run, and one cancel
    // by that name ends both.
    host.InvokeRepeating("A", [&] { ++a; }, 0, 0.1);
    host.InvokeRepeating("B", [&] { ++b; }, 0, 0.1);
    e.AdvanceSeconds(0.05);
    // After 0.05 s each of the two calls has had its run due at 0 and not yet the one at 0.1.
    EXPECT_EQ(a, 2);
    host.CancelInvoke("A");
    EXPECT_FALSE(host.IsInvoking("A"));
    EXPECT_TRUE(host.IsInvoking("B"));
    e.AdvanceSeconds(1);
    EXPECT_EQ(a, 2);
    EXPECT_GT(b, 5);
    host.CancelInvoke();
    EXPECT_FALSE(host.IsInvoking());
}

TEST_F(TimedCallTest, CallsOfADestroyedComponentNeverRun) {
    int runs = 0;
    host.InvokeRepeating("A", [&] { ++runs; }, 0.1, 0.1);
    // The destroy takes effect at the end of the next frame, about 0.017 s in, before the first
    // run is due at 0.1.
    e.Destroy(obj);
    e.AdvanceSeconds(1);
    EXPECT_EQ(runs, 0);
}

TEST_F(TimedCallTest, RepeatingCallCanCancelItselfWhileRunning) {
    int runs = 0;
    // The call is removed while its own function is still running, so the scheduler must cope with
    // its list changing under it. The runs are at 0, 0.1 and 0.2 s.
    host.InvokeRepeating("A", [&] { if (++runs == 3) host.CancelInvoke("A"); }, 0, 0.1);
    e.AdvanceSeconds(2);
    EXPECT_EQ(runs, 3);
}

TEST(ClockTest, VirtualClockIsExactFramesAndScaleStopsScaledTime) {
    // N frames are N / 60 s to the last bit, never a sum of rounded steps; scaled time likewise.
    Engine e;
    e.StepFrames(600);
    EXPECT_EQ(e.GetClock().UnscaledTime(), 10.0);
    EXPECT_EQ(e.GetClock().Time(), 10.0);
    EXPECT_DOUBLE_EQ(e.GetClock().Delta(), 1.0 / 60);
    // With a scale of 0 the scaled time stands at 10 while the unscaled time gains 60 / 60 = 1 s.
    e.GetClock().SetTimeScale(0);
    e.StepFrames(60);
    EXPECT_EQ(e.GetClock().Time(), 10.0);
    EXPECT_EQ(e.GetClock().UnscaledTime(), 11.0);
    EXPECT_EQ(e.GetClock().Delta(), 0);
    // 30 frames are half a second, doubled by the scale: 10 becomes 11. The pause before must add
    // nothing.
    e.GetClock().SetTimeScale(2);
    e.StepFrames(30);
    EXPECT_EQ(e.GetClock().Time(), 11.0);
}

struct Fixed : engine::Component {
    QUIV_COMPONENT(Fixed)
public:
    int steps = 0;
protected:
    void OnFixedStep() override { ++steps; }
};

TEST(ClockTest, FixedStepRunsFiftyTimesASecond) {
    Engine e;
    auto& f = e.CreateObject("F").AddComponent<Fixed>();
    e.AdvanceSeconds(2);
    // Fixed steps follow time and not frames: 2 s hold 120 frames but 100 steps, so some frames
    // run none.
    EXPECT_EQ(f.steps, 100);
}

// ---------------------------------------------------------------- routines

using RoutineTest = Fixture;

// The routine keeps the reference across its waits, so the vector must outlive its last
// resumption.
engine::Routine Steps(std::vector<std::string>& out) {
    out.push_back("begin");
    co_await engine::NextFrame();
    out.push_back("next");
    co_await engine::WaitSeconds(1.0);
    out.push_back("after 1s");
    co_await engine::WaitUnscaled(0.5);
    out.push_back("after unscaled");
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenFollowsItsWaits) {
    std::vector<std::string> out;
    // The body runs inside this call up to its first wait, which is why "begin" is there before
    // any frame.
    host.StartRoutine(Steps(out));
    EXPECT_EQ(out, std::vector<std::string>{"begin"});
    e.Step();
    EXPECT_EQ(out.size(), 2u);
    e.AdvanceSeconds(0.9);
    EXPECT_EQ(out.size(), 2u);
    // The 1 s wait started in the frame that wrote "next". 0.9 s was too short; 1.1 s is past it
    // and leaves the unscaled wait of 0.5 s begun but not over.
    e.AdvanceSeconds(0.2);
    EXPECT_EQ(out.size(), 3u);
    e.GetClock().SetTimeScale(0);  // unscaled waits go on while the game is paused
    e.AdvanceSeconds(0.6);
    EXPECT_EQ(out.size(), 4u);
}

engine::Routine Inner(std::vector<std::string>& out) {
    out.push_back("inner");
    co_await engine::WaitSeconds(0.5);
    out.push_back("inner done");
}
engine::Routine Outer(std::vector<std::string>& out) {
    // The inner routine starts at once, within StartRoutine, and the outer one goes on only after
    // the inner one has ended.
    co_await Inner(out);
    out.push_back("outer");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
    std::vector<std::string> out;
    host.StartRoutine(Outer(out));
    EXPECT_EQ(out, std::vector<std::string>{"inner"});
    e.AdvanceSeconds(0.6);
    EXPECT_EQ(out, (std::vector<std::string>{"inner", "inner done", "outer"}));
}

// Counts the live instances through its constructor and destructor. Copying is deleted, since a
// copy would lower the count without having raised it.
struct Tracker {
    int* alive;
    Tracker(int* a) : alive(a) { ++*alive; }
    Tracker(const Tracker&) = delete;
    ~Tracker() { --*alive; }
};
engine::Routine Forever(int* counter, int* alive) {
    // The loop below has no end, so this local is destroyed only when the routine's frame is. That
    // makes alive a test for a leaked frame.
    Tracker t(alive);
    for (;;) {
        ++*counter;
        co_await engine::NextFrame();
    }
}

TEST_F(RoutineTest, StopsWhenItsComponentIsDestroyedOrOnStopAll) {
    int count = 0, alive = 0;
    host.StartRoutine(Forever(&count, &alive));
    e.StepFrames(3);
    // One count at the start and one for each of the three frames.
    EXPECT_EQ(count, 4);
    host.StopAllRoutines();
    e.StepFrames(3);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(alive, 0) << "the routine's frame is freed";

    host.StartRoutine(Forever(&count, &alive));
    e.Destroy(obj);   // takes effect at the end of this frame, after the routine's turn
    e.StepFrames(3);
    // The count was 4; the start adds one and the first frame another before the object goes, so
    // the last two frames add nothing.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(alive, 0);
}

// ---------------------------------------------------------------- tweens

using TweenTest = Fixture;

TEST_F(TweenTest, ValueTweenEasesWithDelayAndCompletes) {
    std::vector<float> seen;
    bool done = false;
    e.Tweens().Value(0, 10, 1.0, [&](float v) { seen.push_back(v); }).Delay(0.5).OnComplete([&] { done = true; });
    e.AdvanceSeconds(0.5);
    // Either outcome is allowed during the delay: no call of the setter yet, or calls with the
    // starting value.
    EXPECT_TRUE(seen.empty() || seen.back() == 0);
    e.AdvanceSeconds(0.5);
    ASSERT_FALSE(seen.empty());
    // Half of the 1 s duration has passed after the delay, so the value is near 5. A frame at even
    // speed moves it by 10 / 60, about 0.17, which the tolerance covers.
    EXPECT_NEAR(seen.back(), 5, 0.2);
    e.AdvanceSeconds(0.6);
    EXPECT_TRUE(done);
    // The last frame goes past the end at 1.5 s, so the value must be held to 10 and not
    // overshoot.
    EXPECT_FLOAT_EQ(seen.back(), 10);
}

TEST_F(TweenTest, UnscaledTweenRunsWhilePausedAndObjectTweenEndsSilentlyWithItsObject) {
    e.GetClock().SetTimeScale(0);
    e.Tweens().MoveLocalY(obj, 5, 0.1).Unscaled();
    Object& other = e.CreateObject("Other");
    bool completed = false;
    e.Tweens().Scale(other, {2, 2, 2}, 0.1).OnComplete([&] { completed = true; });
    e.AdvanceSeconds(0.2);
    EXPECT_FLOAT_EQ(obj.LocalPosition().y, 5);
    EXPECT_EQ(other.LocalScale(), engine::Vec3::One()) << "scaled tween waits while time scale is 0";
    // The tween has made no progress yet. With the scale back at 1 it would finish in 0.1 s, so
    // the 0.5 s below would show a completion if it had outlived its object.
    e.Destroy(other);
    e.GetClock().SetTimeScale(1);
    e.AdvanceSeconds(0.5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(e.Tweens().Running(), 0u);
}

TEST_F(TweenTest, CancelByObjectWithCompletionSnapsToTheEnd) {
    bool completed = false;
    e.Tweens().MoveLocalX(obj, 8, 1.0).OnComplete([&] { completed = true; });
    // This tween is tied to no object, so cancelling by obj must leave it running.
    const int id = e.Tweens().Value(0, 1, 1.0).Id();
    e.AdvanceSeconds(0.25);
    // Only a quarter of the duration has passed. The true asks for the end state: x jumps to 8 and
    // the completion callback runs before Cancel returns.
    e.Tweens().Cancel(obj, true);
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(obj.LocalPosition().x, 8);
    EXPECT_TRUE(e.Tweens().IsTweening(id));
    e.Tweens().Cancel(id);
    EXPECT_FALSE(e.Tweens().IsTweening(id));
}

TEST(TweenCapacityTest, PastTheCapacityTweensStillRunAndOneWarningIsLogged) {
    engine::LogCapture capture;
    Engine e(engine::EngineConfig{.tweenCapacity = 3});
    int done = 0;
    // Ten tweens against a capacity of 3: the seven beyond it must complete as well, yet share a
    // single warning instead of logging one each.
    for (int i = 0; i < 10; ++i) e.Tweens().Value(0, 1, 0.1).OnComplete([&] { ++done; });
    e.AdvanceSeconds(0.2);
    EXPECT_EQ(done, 10);
    EXPECT_EQ(capture.Count("tween capacity"), 1u);
}

}  // namespace
