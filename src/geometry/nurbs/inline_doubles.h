#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace vorel::geometry::nurbs {

// Tag of the InlineDoubles constructor that leaves the entries unset.
struct ForOverwrite {};
inline constexpr ForOverwrite for_overwrite{};

// A fixed-length list of doubles kept inline up to `Capacity` entries and on
// the heap above that, so that the common small cases never allocate. Only
// the first size() inline entries are ever written, read or copied.
template <std::size_t Capacity>
class InlineDoubles {
public:
    InlineDoubles() = default;
    // `size` entries, all `fill`.
    explicit InlineDoubles(std::size_t size, double fill = 0.0) : size_(size) {
        if (size > Capacity) {
            heap_.assign(size, fill);
        } else {
            std::fill_n(inline_.begin(), size, fill);
        }
    }
    // `size` entries that the caller writes before it reads them. Scratch
    // rows of the basis triangles are made this way: zero-filling them costs
    // as much as the arithmetic at low degrees.
    InlineDoubles(std::size_t size, ForOverwrite) : size_(size) {
        if (size > Capacity) heap_.resize(size);
    }

    InlineDoubles(const InlineDoubles& other) : size_(other.size_), heap_(other.heap_) { copy_inline(other); }
    InlineDoubles(InlineDoubles&& other) noexcept : size_(other.size_), heap_(std::move(other.heap_)) {
        copy_inline(other);
    }
    InlineDoubles& operator=(const InlineDoubles& other) {
        if (this != &other) {
            size_ = other.size_;
            heap_ = other.heap_;
            copy_inline(other);
        }
        return *this;
    }
    InlineDoubles& operator=(InlineDoubles&& other) noexcept {
        if (this != &other) {
            size_ = other.size_;
            heap_ = std::move(other.heap_);
            copy_inline(other);
        }
        return *this;
    }
    ~InlineDoubles() = default;

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool is_inline() const { return size_ <= Capacity; }

    [[nodiscard]] double* data() { return is_inline() ? inline_.data() : heap_.data(); }
    [[nodiscard]] const double* data() const { return is_inline() ? inline_.data() : heap_.data(); }

    [[nodiscard]] double& operator[](std::size_t i) { return data()[i]; }
    [[nodiscard]] double operator[](std::size_t i) const { return data()[i]; }

    [[nodiscard]] double* begin() { return data(); }
    [[nodiscard]] double* end() { return data() + size_; }
    [[nodiscard]] const double* begin() const { return data(); }
    [[nodiscard]] const double* end() const { return data() + size_; }

    [[nodiscard]] std::span<const double> values() const { return {data(), size_}; }
    operator std::span<const double>() const { return values(); }

    friend bool operator==(const InlineDoubles& a, const InlineDoubles& b) {
        return std::ranges::equal(a.values(), b.values());
    }

private:
    void copy_inline(const InlineDoubles& other) {
        if (other.is_inline()) std::copy_n(other.inline_.begin(), other.size_, inline_.begin());
    }

    std::size_t size_ = 0;
    std::array<double, Capacity> inline_;
    std::vector<double> heap_;
};

}  // namespace vorel::geometry::nurbs
