// LoadTask: one piece of loading (decoding a theme's loops, say) run on a
// loader thread of its own while the main thread goes on; the main thread
// asks whether it is ready and takes its result.
//
// Rules:
// - Under the virtual clock Ready() waits for the work, so a headless run
//   gives the same frames whatever the loader's speed (the rule background
//   screen-set opens follow too). With a real clock it only looks.
// - Take() waits when the work is still running and hands the result over
//   once; the task is empty afterwards.
// - Dropping or replacing a task whose work still runs waits for it: the work
//   may read what its starter owns.
// - A copy is empty: the work and its result stay with the one that started it
//   (a copied component does not share its original's loading).
//
//   auto task = engine::LoadTask<Clips>::Start([paths] { return Decode(paths); }, e.GetClock().Virtual());
//   if (task.Ready()) Use(task.Take());   // main thread, once per frame
//
// The work runs on its own thread; every member is for the starting (main) thread.
#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <utility>

namespace engine {

template <class T>
class LoadTask {
public:
    LoadTask() = default;
    LoadTask(const LoadTask&) {}
    LoadTask& operator=(const LoadTask& other) {
        if (this != &other) *this = LoadTask();
        return *this;
    }
    LoadTask(LoadTask&&) noexcept = default;
    LoadTask& operator=(LoadTask&& other) noexcept {
        Wait();
        future = std::move(other.future);
        waitWhenAsked = other.waitWhenAsked;
        return *this;
    }
    ~LoadTask() { Wait(); }

    static LoadTask Start(std::function<T()> work, bool waitWhenAsked) {
        LoadTask task;
        task.future = std::async(std::launch::async, std::move(work));
        task.waitWhenAsked = waitWhenAsked;
        return task;
    }

    bool Running() const { return future.valid(); }  // started and not yet taken
    bool Ready() const {
        if (!future.valid()) return false;
        if (waitWhenAsked) return true;
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    T Take() { return future.get(); }

private:
    void Wait() {
        if (future.valid()) future.wait();
    }

    std::future<T> future;
    bool waitWhenAsked = true;
};

}  // namespace engine
