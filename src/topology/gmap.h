#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "topology/dart.h"
#include "topology/dim.h"
#include "topology/orbit_iterator.h"

namespace vorel::topology {

// The new number of every dart after a bulk removal, indexed by the old
// number; removed darts have none.
struct DartRenumbering {
    std::vector<std::optional<Dart>> new_darts;

    // The new number of `old`, or none when it was removed; a dart that was
    // not in the map is an internal failure.
    [[nodiscard]] std::optional<Dart> operator()(Dart old) const;
};

// The involution indices that a cell of `dim` is closed under: every index 0
// to 3 but dim's own, ascending.
[[nodiscard]] std::array<std::size_t, 3> orbit_indices(Dim dim);

// A three-dimensional generalized map: darts numbered densely from 0 and the
// involutions alpha_0 to alpha_3 on them. The i-cell of a dart is its orbit
// under every involution but alpha_i; a cell is named by its representative,
// its smallest dart.
//
// The primitives assume a consistent map and never validate it (that is
// `validate_gmap`): a dart, involution index or image outside the arrays is
// an internal failure, never undefined behaviour. `link` is raw: callers
// check that both darts are free first.
class GMap {
public:
    GMap() = default;
    // A map with the given arrays and queue of free dart numbers, taken as
    // they are (they may be inconsistent; validate before walking).
    GMap(std::array<std::vector<Dart>, 4> alphas, std::deque<Dart> free_slots)
        : alphas_(std::move(alphas)), free_slots_(std::move(free_slots)) {}

    friend bool operator==(const GMap&, const GMap&) = default;

    // The number of darts, the length of alpha_0.
    [[nodiscard]] std::size_t dart_count() const { return alphas_[0].size(); }
    [[nodiscard]] const std::array<std::vector<Dart>, 4>& alphas() const { return alphas_; }
    [[nodiscard]] const std::deque<Dart>& free_slots() const { return free_slots_; }

    // alpha_dim(dart). Inline, as every walk steps through it.
    [[nodiscard]] Dart alpha(std::size_t dim, Dart dart) const {
        if (dim > 3 || dart.value >= alphas_[dim].size()) [[unlikely]]
            fail_alpha(dim, dart);
        return alphas_[dim][dart.value];
    }
    [[nodiscard]] Dart alpha(Dim dim, Dart dart) const { return alpha(index_of(dim), dart); }
    // Whether `dart` is a fixed point of alpha_dim.
    [[nodiscard]] bool is_free(std::size_t dim, Dart dart) const { return alpha(dim, dart) == dart; }
    [[nodiscard]] bool is_free(Dim dim, Dart dart) const { return is_free(index_of(dim), dart); }
    // Whether `dart` is free along all four involutions.
    [[nodiscard]] bool is_isolated(Dart dart) const;

    // Sets alpha_dim(a) = b and alpha_dim(b) = a.
    void link(std::size_t dim, Dart a, Dart b);
    void link(Dim dim, Dart a, Dart b) { link(index_of(dim), a, b); }
    // Frees `dart` and its image along dim.
    void unlink(std::size_t dim, Dart dart);
    void unlink(Dim dim, Dart dart) { unlink(index_of(dim), dart); }
    // Writes the one entry alpha_dim(dart) = image, for copying darts entry by
    // entry; the image is not range-checked until it is read.
    void set_alpha(std::size_t dim, Dart dart, Dart image);
    void set_alpha(Dim dim, Dart dart, Dart image) { set_alpha(index_of(dim), dart, image); }

    // A dart free along all four involutions: the front of the free-slot
    // queue when there is one (the arrays keep their length), else a new
    // dart at the end.
    Dart add_dart();

    // A breadth-first walk of the orbit of `dart` under `involutions`.
    [[nodiscard]] OrbitIterator orbit(Dart dart, std::span<const std::size_t> involutions) const {
        return OrbitIterator(*this, dart, involutions);
    }
    // The same walk over the caller's shared marks (see `OrbitMarks`).
    [[nodiscard]] OrbitIterator orbit(Dart dart, std::span<const std::size_t> involutions, OrbitMarks& marks) const {
        return OrbitIterator(*this, dart, involutions, marks);
    }
    // A breadth-first walk of the dim-cell of `dart`.
    [[nodiscard]] OrbitIterator cell(Dart dart, Dim dim) const;
    [[nodiscard]] OrbitIterator cell(Dart dart, Dim dim, OrbitMarks& marks) const;
    // The smallest dart of the dim-cell of `dart`; walks the whole cell.
    [[nodiscard]] Dart cell_representative(Dart dart, Dim dim) const;
    // The same over shared marks, for callers that ask for many cells.
    [[nodiscard]] Dart cell_representative(Dart dart, Dim dim, OrbitMarks& marks) const;
    // Marks every dart of the orbit of `dart` in `mask` (one byte per dart).
    // The seed is marked whatever its state; other darts already marked are
    // neither marked again nor walked past, so marking orbits one after
    // another walks each dart at most once.
    void mark_orbit(Dart dart, std::span<const std::size_t> involutions, std::vector<std::uint8_t>& mask) const;

    // The representatives of all dim-cells, ascending.
    [[nodiscard]] std::vector<Dart> cells(Dim dim) const;
    // One dart of each target_dim-cell that meets the container_dim-cell of
    // `dart`: the first dart of it met by the breadth-first walk of the
    // container, in walk order. Equal dimensions are an internal failure.
    [[nodiscard]] std::vector<Dart> incident_cells(Dart dart, Dim container_dim, Dim target_dim) const;
    // The representatives of the dim-cells reached across alpha_dim from the
    // dim-cell of `dart`, in the order they are met; the cell itself is among
    // them when one of its darts is free along dim.
    [[nodiscard]] std::vector<Dart> adjacent_cells(Dart dart, Dim dim) const;

    // Removes the given darts, which must all be isolated, renumbers the rest
    // densely in their order and empties the free-slot queue. Returns the
    // renumbering so that callers can rewrite darts they hold elsewhere.
    DartRenumbering remove_isolated_darts(std::span<const Dart> removed);

private:
    // The internal failure of `alpha` outside the involutions or the map.
    [[noreturn]] void fail_alpha(std::size_t dim, Dart dart) const;

    std::array<std::vector<Dart>, 4> alphas_;
    std::deque<Dart> free_slots_;
};

}  // namespace vorel::topology
