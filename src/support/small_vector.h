#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "support/check.h"

namespace vorel::support {

// A list that keeps up to N values inside the object and moves them to the
// heap only past N, for hot paths whose lists are nearly always short.
// Iterators are plain pointers; like std::vector's, any growth invalidates
// them. Out-of-range access is an internal failure.
template <class T, std::size_t N = 8>
class SmallVector {
    static_assert(N > 0, "SmallVector needs room for at least one inline value");

public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_type inline_capacity = N;

    SmallVector() noexcept {}
    SmallVector(std::initializer_list<T> values) : SmallVector() { append_copies(values.begin(), values.end()); }
    explicit SmallVector(size_type count) : SmallVector() { resize(count); }
    SmallVector(size_type count, const T& value) : SmallVector() { resize(count, value); }

    // The delegated default constructor makes the destructor clean up after
    // a copy that throws half-way.
    SmallVector(const SmallVector& other) : SmallVector() { append_copies(other.begin(), other.end()); }
    SmallVector(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : SmallVector() { take(other); }

    SmallVector& operator=(const SmallVector& other) {
        if (this != &other) {
            clear();
            reserve(other.size_);
            append_copies(other.begin(), other.end());
        }
        return *this;
    }

    SmallVector& operator=(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (this != &other) {
            clear();
            release_heap();
            take(other);
        }
        return *this;
    }

    ~SmallVector() {
        clear();
        release_heap();
    }

    [[nodiscard]] size_type size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] size_type capacity() const { return capacity_; }
    // Whether the values live inside the object (no heap block held).
    [[nodiscard]] bool is_inline() const { return heap_ == nullptr; }

    [[nodiscard]] T* data() { return heap_ != nullptr ? heap_ : inline_data(); }
    [[nodiscard]] const T* data() const { return heap_ != nullptr ? heap_ : inline_data(); }

    [[nodiscard]] T& operator[](size_type index) {
        VOREL_CHECK(index < size_, "SmallVector index out of range");
        return data()[index];
    }
    [[nodiscard]] const T& operator[](size_type index) const {
        VOREL_CHECK(index < size_, "SmallVector index out of range");
        return data()[index];
    }
    [[nodiscard]] T& front() { return (*this)[0]; }
    [[nodiscard]] const T& front() const { return (*this)[0]; }
    [[nodiscard]] T& back() { return (*this)[size_ - 1]; }
    [[nodiscard]] const T& back() const { return (*this)[size_ - 1]; }

    [[nodiscard]] iterator begin() { return data(); }
    [[nodiscard]] iterator end() { return data() + size_; }
    [[nodiscard]] const_iterator begin() const { return data(); }
    [[nodiscard]] const_iterator end() const { return data() + size_; }

    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ < capacity_) {
            T* slot = std::construct_at(data() + size_, std::forward<Args>(args)...);
            ++size_;
            return *slot;
        }
        return grow_and_emplace(std::forward<Args>(args)...);
    }

    void pop_back() {
        VOREL_CHECK(size_ > 0, "SmallVector pop_back on an empty list");
        --size_;
        std::destroy_at(data() + size_);
    }

    // Destroys every value; the capacity (and any heap block) stays.
    void clear() noexcept {
        std::destroy(begin(), end());
        size_ = 0;
    }

    // Makes room for `count` values without changing the size.
    void reserve(size_type count) {
        if (count > capacity_) reallocate(count);
    }

    // Shrinks by destroying the tail or grows with value-initialised values.
    void resize(size_type count) {
        resize_with(count, [](T* slot) { std::construct_at(slot); });
    }
    // Shrinks by destroying the tail or grows with copies of `value`.
    void resize(size_type count, const T& value) {
        if (count > capacity_) {
            // `value` may be one of ours, moved by the growth.
            const T copy(value);  // NOLINT(performance-unnecessary-copy-initialization)
            resize_with(count, [&copy](T* slot) { std::construct_at(slot, copy); });
            return;
        }
        resize_with(count, [&value](T* slot) { std::construct_at(slot, value); });
    }

    friend bool operator==(const SmallVector& a, const SmallVector& b)
        requires requires(const T& x) { x == x; }
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* inline_data() { return std::launder(reinterpret_cast<T*>(inline_storage_)); }
    const T* inline_data() const { return std::launder(reinterpret_cast<const T*>(inline_storage_)); }

    // Every constructor and assignment adds values one by one, so a throw
    // leaves size_ counting exactly the live values.
    template <class Iterator>
    void append_copies(Iterator first, Iterator last) {
        reserve(size_ + static_cast<size_type>(std::distance(first, last)));
        for (; first != last; ++first) {
            std::construct_at(data() + size_, *first);
            ++size_;
        }
    }

    template <class Construct>
    void resize_with(size_type count, Construct construct) {
        if (count <= size_) {
            std::destroy(begin() + count, end());
            size_ = count;
            return;
        }
        reserve(count);
        while (size_ < count) {
            construct(data() + size_);
            ++size_;
        }
    }

    // Takes the values of `other` into this empty, inline list and leaves
    // `other` empty and inline: a heap block changes owner, inline values
    // are moved one by one.
    void take(SmallVector& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (other.heap_ != nullptr) {
            heap_ = std::exchange(other.heap_, nullptr);
            capacity_ = std::exchange(other.capacity_, N);
            size_ = std::exchange(other.size_, 0);
            return;
        }
        for (T& value : other) {
            std::construct_at(inline_data() + size_, std::move(value));
            ++size_;
        }
        other.clear();
    }

    void release_heap() noexcept {
        if (heap_ != nullptr) {
            std::allocator<T>().deallocate(heap_, capacity_);
            heap_ = nullptr;
            capacity_ = N;
        }
    }

    [[nodiscard]] size_type grown_capacity(size_type needed) const {
        constexpr size_type largest = std::allocator_traits<std::allocator<T>>::max_size(std::allocator<T>());
        VOREL_CHECK(needed <= largest, "SmallVector size exceeds the largest allocation");
        return capacity_ > largest / 2 ? largest : std::max(needed, 2 * capacity_);
    }

    // Copies when a move could throw and a copy is possible, as std::vector
    // does, so that a failed growth leaves the old values untouched.
    static void relocate(T* first, T* last, T* target) {
        if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>) {
            std::uninitialized_move(first, last, target);
        } else {
            std::uninitialized_copy(first, last, target);
        }
    }

    void adopt(T* block, size_type capacity) noexcept {
        std::destroy(begin(), end());
        release_heap();
        heap_ = block;
        capacity_ = capacity;
    }

    void reallocate(size_type capacity) {
        const size_type new_capacity = grown_capacity(capacity);
        T* block = std::allocator<T>().allocate(new_capacity);
        try {
            relocate(begin(), end(), block);
        } catch (...) {
            std::allocator<T>().deallocate(block, new_capacity);
            throw;
        }
        adopt(block, new_capacity);
    }

    // The new value is made before the old ones move, since the arguments
    // may refer to one of them (v.push_back(v[0])).
    template <class... Args>
    T& grow_and_emplace(Args&&... args) {
        const size_type new_capacity = grown_capacity(size_ + 1);
        T* block = std::allocator<T>().allocate(new_capacity);
        T* slot = nullptr;
        try {
            slot = std::construct_at(block + size_, std::forward<Args>(args)...);
            relocate(begin(), end(), block);
        } catch (...) {
            if (slot != nullptr) std::destroy_at(slot);
            std::allocator<T>().deallocate(block, new_capacity);
            throw;
        }
        adopt(block, new_capacity);
        ++size_;
        return *slot;
    }

    T* heap_ = nullptr;
    size_type size_ = 0;
    size_type capacity_ = N;
    alignas(T) std::byte inline_storage_[N * sizeof(T)];
};

}  // namespace vorel::support
