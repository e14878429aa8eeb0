#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "model/model.h"

namespace vorel::binding_common {

// One immutable model shared by reference count between any number of
// handles: a single pointer, so that a handle is three words. Nothing
// changes a model once it is shared; two shared models are the same when
// they point at the same model object.
class SharedModel {
public:
    // Takes `model` over as a new shared model with one reference.
    [[nodiscard]] static SharedModel make(model::Model model) { return SharedModel(new Block{1, std::move(model)}); }

    SharedModel(const SharedModel& other) noexcept : block_(other.block_) { retain(); }
    SharedModel(SharedModel&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedModel& operator=(SharedModel other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedModel() { release(); }

    [[nodiscard]] const model::Model& operator*() const { return block_->model; }
    [[nodiscard]] const model::Model* operator->() const { return &block_->model; }
    [[nodiscard]] const model::Model* get() const { return &block_->model; }
    // The address of the model object: its identity for equality and hashing.
    [[nodiscard]] std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(get()); }
    // How many shared models refer to this model object.
    [[nodiscard]] std::size_t use_count() const { return block_->count.load(std::memory_order_relaxed); }

    friend bool operator==(const SharedModel& a, const SharedModel& b) { return a.block_ == b.block_; }

private:
    struct Block {
        std::atomic<std::size_t> count;
        model::Model model;
    };

    explicit SharedModel(Block* block) : block_(block) {}
    void retain() const {
        if (block_ != nullptr) block_->count.fetch_add(1, std::memory_order_relaxed);
    }
    void release() {
        if (block_ != nullptr && block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
    }

    // Null only in a moved-from shared model.
    Block* block_;
};

}  // namespace vorel::binding_common
