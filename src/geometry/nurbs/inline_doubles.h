#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace vorel::geometry::nurbs {

// A fixed-length list of doubles kept inline up to `Capacity` entries and on
// the heap above that, so that the common small cases never allocate.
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
    std::size_t size_ = 0;
    std::array<double, Capacity> inline_{};
    std::vector<double> heap_;
};

}  // namespace vorel::geometry::nurbs
