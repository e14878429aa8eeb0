#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace vorel::model {

// A value computed at most once, on first use: concurrent first readers wait
// while one of them computes, then all read the same value without locking.
// A computation that throws leaves the cell empty for the next caller.
//
// The first computation takes a plain mutex rather than `std::call_once`:
// the C library's once primitive wakes waiters with a system call on every
// first use, whether anyone waits or not, and the model's derived cells are
// dropped and built again after most edits.
template <class T>
class OnceCell {
public:
    template <class Compute>
    [[nodiscard]] const T& get_or_init(Compute compute) const {
        if (built_.load(std::memory_order_acquire)) return *value_;
        const std::lock_guard lock(mutex_);
        // Another reader may have computed the value while this one waited.
        if (!built_.load(std::memory_order_relaxed)) {
            value_.emplace(compute());
            built_.store(true, std::memory_order_release);
        }
        return *value_;
    }

    [[nodiscard]] bool is_built() const { return built_.load(std::memory_order_acquire); }

    // Empties the cell for a fresh computation. Only with exclusive access:
    // no reader may be inside `get_or_init` or hold the value.
    void reset() {
        value_.reset();
        built_.store(false, std::memory_order_release);
    }

    // Empties the cell as `reset` does, handing out the value it held (none
    // when it held none). Only with exclusive access.
    [[nodiscard]] std::optional<T> take() {
        std::optional<T> value = std::move(value_);
        reset();
        return value;
    }

private:
    mutable std::mutex mutex_;
    mutable std::optional<T> value_;
    mutable std::atomic<bool> built_{false};
};

}  // namespace vorel::model
