// The order of one frame, as Engine.h and docs/architecture.md state it: a
// journal of every hook, system, timed call, routine and tween step of a frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace {
using engine::Engine;
using engine::Object;

// Null outside a test, which turns Note into a no-op. It is global so that the routine and the
// capture-free system lambdas can reach it. The Engine is local to the test body and is gone
// before TearDown clears the pointer.
std::vector<std::string>* journal = nullptr;
void Note(std::string what) {
    if (journal) journal->push_back(std::move(what));
}

// Writes one labelled line per hook, so the journal shows both which hook ran and on which object.
class Stepper : public engine::Component {
    QUIV_COMPONENT(Stepper)
public:
    std::string label;
    std::function<void()> onFirstFrame;
    explicit Stepper(std::string l = "") : label(std::move(l)) {}

protected:
    void OnCreated() override { Note(label + ":created"); }
    void OnEnabled() override { Note(label + ":enabled"); }
    void OnStarted() override { Note(label + ":started"); }
    void OnFixedStep() override { Note(label + ":fixed step"); }
    void OnFrame() override {
        Note(label + ":frame");
        // The callback is moved out before it is called, so it runs once although OnFrame runs in
        // each frame.
        if (auto once = std::exchange(onFirstFrame, nullptr)) once();
    }
    void OnLateFrame() override { Note(label + ":late frame"); }
    void OnDisabled() override { Note(label + ":disabled"); }
    void OnDestroyed() override { Note(label + ":destroyed"); }
};

// The part before co_await runs while the test is still setting up, so its note is dropped with
// the rest. Only "routine" falls into the frame that is checked.
engine::Routine NoteNextFrame() {
    Note("routine begins");
    co_await engine::NextFrame();
    Note("routine");
}

class FrameOrderTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    // Hands over the notes so far and leaves the log empty for the next stretch.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

TEST_F(FrameOrderTest, OneFrameRunsItsPartsInTheStatedOrder) {
    Engine e;
    // The number of pointer samples shows that queued input is already visible to systems of this
    // phase.
    e.AddSystem(Engine::Phase::BeforeFrame,
                [&] { Note("before-frame system, pointer samples: " + std::to_string(e.GetInput().PointerThisFrame().size())); });
    e.AddSystem(Engine::Phase::AfterLateFrame, [] { Note("after-late-frame system"); });
    e.AddSystem(Engine::Phase::FrameEnd, [] { Note("frame-end system"); });
    e.RegisterScreenSet("Next", [](Engine& en) {
        Note("set Next built");
        en.CreateObject("Fresh").AddComponent<Stepper>("fresh");
    });

    Object& first = e.CreateObject("First");
    // First, Second and Doomed all outlive the change of screen set. The journal therefore has no
    // disabled or destroyed line for one and two, and doomed's come from Destroy alone.
    e.MarkSurvives(first);
    auto& one = first.AddComponent<Stepper>("one");
    e.Step();  // one starts; 1/60 s is not yet a fixed step

    Object& second = e.CreateObject("Second");
    e.MarkSurvives(second);
    second.AddComponent<Stepper>("two");  // started in the next frame
    Object& doomed = e.CreateObject("Doomed");
    doomed.AddComponent<Stepper>("doomed");
    e.MarkSurvives(doomed);
    // With a delay of 0 the call is due in the very next frame, and the journal shows it after all
    // the frame hooks.
    one.Invoke("Call", [] { Note("timed call"); }, 0);
    one.StartRoutine(NoteNextFrame());
    bool tweened = false;
    // exchange returns the old flag, false on the first step and true afterwards, so a tween that
    // steps again adds no second note.
    e.Tweens().Value(0, 1, 10, [&](float) {
        if (!std::exchange(tweened, true)) Note("tween");
    });
    // Runs inside one's OnFrame, before two and doomed have had theirs. That shows what a destroy
    // and a screen set change do when asked for in the middle of a frame.
    one.onFirstFrame = [&] {
        e.Destroy(doomed);
        e.OpenScreenSet("Next");  // asked inside the frame: built at its end
    };
    e.GetInput().PushPointer(engine::PointerAction::Down, {1, 2});
    // Throws away the notes of the set-up and the first step, so the list below holds exactly one
    // frame.
    Take();

    e.Step();  // 2/60 s: one fixed step
    // Whole lists are compared, so an extra, missing or swapped step fails. Fresh is created and
    // enabled but not started: like two, which was made after the first step, it has to wait for
    // the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "before-frame system, pointer samples: 1",
                          "two:started", "doomed:started",
                          "one:fixed step", "two:fixed step", "doomed:fixed step",
                          "one:frame", "two:frame", "doomed:frame",  // marked by one's frame, still this frame's
                          "timed call",
                          "routine",
                          "tween",
                          "one:late frame", "two:late frame",       // not doomed's: marked objects are skipped
                          "after-late-frame system",
                          "frame-end system",
                          "doomed:disabled", "doomed:destroyed",
                          "set Next built", "fresh:created", "fresh:enabled",
                      }));
    EXPECT_EQ(e.ActiveScreenSet(), "Next");
}

}  // namespace
