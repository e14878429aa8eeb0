#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim3/surface.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/dart.h"
#include "topology/dim.h"

// Small pieces of map surgery that the builders share: fresh polygons of
// darts, the darts of a face without boundary, and cuts that join two loops
// of a face or two shells of a solid. Everything works on an open edit and
// registers no vertex, edge, profile, face, sheet or solid: the calling
// builder does. Cuts, seams and poles made here are recorded in the
// embedding as cells of the face or solid they belong to. A failed detach,
// link or sew stops an operation with the edit's error, leaving what was
// done for the caller's rollback.
namespace vorel::builders::scaffold {

using model::edit::ModelEdit;
using model::edit::ModelEditError;
using topology::Dart;
using topology::Dim;

// One link of a dart schema: the dimension and the creation indices of the
// two darts.
using Link = std::tuple<Dim, std::size_t, std::size_t>;

// Makes `count` darts and links them as `links` says, by their creation
// index (each below `count`).
[[nodiscard]] std::expected<std::vector<Dart>, ModelEditError> linked_darts(ModelEdit& edit, std::size_t count,
                                                                            std::span<const Link> links);

// The sides (a_k, b_k) of a fresh closed polygon of n sides: a_k and b_k
// linked along alpha_0, b_(k-1) and a_k along alpha_1 (the last closing onto
// a_0), free along alpha_2 and alpha_3. Nothing is made for n = 0.
[[nodiscard]] std::expected<std::vector<std::pair<Dart, Dart>>, ModelEditError> polygon(ModelEdit& edit, std::size_t n);

// The darts of a face without boundary: the seed at which the face, its
// shell and its solid are registered, and the seams and poles or corners
// that the face owns, as (dimension, dart).
struct ClosedFaceCell {
    Dart seed;
    std::vector<std::pair<Dim, Dart>> cells;

    friend bool operator==(const ClosedFaceCell&, const ClosedFaceCell&) = default;

    // Records `face` as the owner of each listed cell, in list order.
    void own(ModelEdit& edit, topology::FaceKey face) const;
};

// Why `add_closed_face_cell` failed: an edit error (codes 0 to 19), a
// support that does not close (20), or one that closes only by collapse
// (21).
struct ClosedFaceCellError : support::VariantAccess<ClosedFaceCellError> {
    struct SupportNotClosed {
        static constexpr std::uint8_t code = 20;
        friend bool operator==(const SupportNotClosed&, const SupportNotClosed&) = default;
    };
    struct NoPolygonSchema {
        static constexpr std::uint8_t code = 21;
        friend bool operator==(const NoPolygonSchema&, const NoPolygonSchema&) = default;
    };

    using Variant = std::variant<ModelEditError, SupportNotClosed, NoPolygonSchema>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, ClosedFaceCellError>)
    ClosedFaceCellError(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const ClosedFaceCellError&, const ClosedFaceCellError&) = default;

    [[nodiscard]] std::uint8_t code() const;
    // The edit error's own sentence, or "a face that bounds nothing needs a
    // support closing in both directions", or "a support closing by collapse
    // in both directions has no polygon schema".
    [[nodiscard]] std::string display() const;
};

// The darts of a face that covers the closed `surface` without boundary:
// the two-sided schema (four darts: one seam edge, two poles) for a surface
// periodic in one direction, the square schema (eight darts: two seams, one
// corner) for one periodic in both. The darts stay free along alpha_3 and
// nothing is registered or owned; the caller registers the face closed at
// the seed, then calls `own`. Errors, before any dart is made:
// SupportNotClosed, NoPolygonSchema.
[[nodiscard]] std::expected<ClosedFaceCell, ClosedFaceCellError> add_closed_face_cell(
    ModelEdit& edit, const geometry::dim3::Surface& surface);

// Joins two loops of `face` into one boundary cycle by a two-sided cut edge
// from the far corner of the edge use `da` to the far corner of `db`, owned
// by the face: the boundary runs ... da P r s Q1 ... db Q t u P1 ... with P,
// Q the far corner darts, P1, Q1 their former alpha_1 partners and r, s, t,
// u the new darts. Errors: those of the detach of P and Q and of the links
// (DartAlreadyFree { Q, One } where Q is alpha_1 of P).
[[nodiscard]] std::expected<void, ModelEditError> cut_between_loops(ModelEdit& edit, topology::FaceKey face, Dart da,
                                                                    Dart db);

// Joins shells of `solid` by a cut face through the edges of `darts` (each
// on an edge that two faces share): two polygons A and B of 2m sides, side
// 2k of A against the face of darts[k] and side (2m - 2k) mod 2m of B
// against the face across it, the odd sides folded A onto B along alpha_2,
// A sewn to B along alpha_3 side k against side (2m - k) mod 2m. The face and
// its odd sides are owned by the solid. Fewer than two darts change
// nothing. Errors: DartAlreadyFree { dart, Two } for a dart free along
// alpha_2, and those of the detaches, links and sew.
[[nodiscard]] std::expected<void, ModelEditError> cut_between_shells(ModelEdit& edit, topology::SolidKey solid,
                                                                     std::span<const Dart> darts);

// Where a cut edge meets a loop corner: the cut dart leaving the corner and
// its alpha_2 partner, by which the boundary comes back.
struct CutAttachment {
    Dart first;
    Dart second;

    friend bool operator==(const CutAttachment&, const CutAttachment&) = default;

    // alpha_1(alpha_0(d)): the dart that continues a loop walk after the
    // edge use of `d`.
    [[nodiscard]] static Dart across(Dart dart, const model::Model& model);
    // The attachment of the one cut that leaves the loop of `darts` (a dart
    // whose `across` lies on an edge a face or solid owns); none when no cut
    // or more than one leaves it.
    [[nodiscard]] static std::optional<CutAttachment> on_loop(const model::Model& model, std::span<const Dart> darts);

    // Moves both sides of the cut to the corner at the far end of the edge
    // use `c`, closing the loop where the cut used to leave it; a vertex
    // registered on either side of the cut stays at the old corner. Errors:
    // those of the detaches of first, second and alpha_0(c), then of the
    // links.
    [[nodiscard]] std::expected<void, ModelEditError> move_after(ModelEdit& edit, Dart c) const;

    // Makes `face` the owner of the cut: the records laid on its edge, at
    // whichever of its darts, change owner, so that the edge keeps one owner
    // however it was laid; an edge without one gets one at its smallest dart.
    void give_to(ModelEdit& edit, topology::FaceKey face) const;
};

}  // namespace vorel::builders::scaffold
