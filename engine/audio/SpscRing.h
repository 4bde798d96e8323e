// SpscRing: a fixed-capacity, lock-free ring for one producer thread and one
// consumer thread.
//
// The audio layer uses it where the audio thread must never wait or allocate:
// player commands travel main -> audio, recorded blocks travel audio -> main.
// Storage is allocated once at construction; Push and Pop never allocate.
//
//   SpscRing<AudioCommand> ring(4096);
//   ring.Push(cmd);                 // producer; false when full
//   AudioCommand c; while (ring.Pop(c)) Apply(c);   // consumer
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "ring items are copied between threads as plain bytes");

public:
    explicit SpscRing(size_t capacity) : slots(RoundUp(capacity)), mask(slots.size() - 1) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    size_t Capacity() const { return slots.size(); }

    // Producer side.
    size_t FreeSpace() const { return slots.size() - (head.load(std::memory_order_relaxed) - tail.load(std::memory_order_acquire)); }
    bool Push(const T& item) { return Push(&item, 1); }
    // All or nothing: either every item goes in or none does.
    bool Push(const T* items, size_t count) {
        const size_t h = head.load(std::memory_order_relaxed);
        if (slots.size() - (h - tail.load(std::memory_order_acquire)) < count) return false;
        for (size_t i = 0; i < count; ++i) slots[(h + i) & mask] = items[i];
        head.store(h + count, std::memory_order_release);
        return true;
    }

    // Consumer side.
    size_t Size() const { return head.load(std::memory_order_acquire) - tail.load(std::memory_order_relaxed); }
    bool Pop(T& item) { return Pop(&item, 1) == 1; }
    // Takes up to `count` items; returns how many it took.
    size_t Pop(T* items, size_t count) {
        const size_t t = tail.load(std::memory_order_relaxed);
        const size_t n = std::min(count, head.load(std::memory_order_acquire) - t);
        for (size_t i = 0; i < n; ++i) items[i] = slots[(t + i) & mask];
        tail.store(t + n, std::memory_order_release);
        return n;
    }

private:
    static size_t RoundUp(size_t n) {
        size_t p = 2;
        while (p < n) p <<= 1;
        return p;
    }

    std::vector<T> slots;
    const size_t mask;
    // Apart so the two threads do not share a cache line.
    alignas(64) std::atomic<size_t> head{0};  // written by the producer
    alignas(64) std::atomic<size_t> tail{0};  // written by the consumer
};

}  // namespace engine
