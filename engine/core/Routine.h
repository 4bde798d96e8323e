// Routines: C++20 coroutines owned by a component, for work that waits between
// steps (a level's end, a countdown, a loading text).
//
//   engine::Routine Countdown(Label& label) {
//       for (int i = 4; i > 0; --i) {
//           label.SetText(std::to_string(i));
//           co_await engine::WaitUnscaled(1.0);
//       }
//       co_await engine::NextFrame();
//       co_await OtherRoutine();        // runs the inner routine to its end
//   }
//   component.StartRoutine(Countdown(label));
//
// A started routine runs at once up to its first wait. It ends when its
// component is destroyed, on StopRoutine/StopAllRoutines, or at its end.
#pragma once
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, Scaled, Unscaled };

// What the outermost routine waits for; shared by the routines it awaits.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;                 // time on the clock of `kind`
    std::coroutine_handle<> leaf;     // the innermost routine to resume
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineWait> wait = std::make_shared<RoutineWait>();
        std::coroutine_handle<> continuation;  // the routine that awaits this one

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    p.wait->leaf = p.continuation;
                    return p.continuation;
                }
                p.wait->kind = WaitKind::None;
                p.wait->leaf = nullptr;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    bool Valid() const { return bool(handle); }
    Handle Release() { return std::exchange(handle, nullptr); }

    // Awaiting a routine runs it as part of the awaiting one.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& child = handle.promise();
        child.continuation = parent;
        child.wait = parent.promise().wait;
        child.wait->leaf = handle;
        return handle;
    }
    void await_resume() const noexcept {}

private:
    Handle handle;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait on scaled time (stops while the time scale is 0).
inline WaitAwaiter WaitSeconds(double seconds) { return {WaitKind::Scaled, seconds}; }
// Wait on unscaled time.
inline WaitAwaiter WaitUnscaled(double seconds) { return {WaitKind::Unscaled, seconds}; }
// Resume in the next frame.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }

}  // namespace engine
