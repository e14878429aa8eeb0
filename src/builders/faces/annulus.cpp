#include "builders/faces/annulus.h"

#include <array>
#include <cmath>
#include <utility>

#include "builders/profiles/planar_pcurves.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/views/profile.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"

namespace vorel::builders::faces {
namespace {

using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::embedding::EntityOwner;

using DartPairs = std::array<std::pair<std::size_t, std::size_t>, 4>;

// The ring's links by dart index: every alpha_0 pair makes one edge side,
// alpha_1 joins each circle to the cut at both its ends, and alpha_2 sews
// the cut's two sides together.
constexpr DartPairs edge_links{{{0, 1}, {2, 3}, {4, 5}, {6, 7}}};
constexpr DartPairs corner_links{{{1, 2}, {3, 4}, {5, 6}, {7, 0}}};
constexpr std::array<std::pair<std::size_t, std::size_t>, 2> cut_links{{{0, 5}, {1, 4}}};

bool is_valid_radius(double radius) { return std::isfinite(radius) && radius > 0.0; }

template <std::size_t N>
std::expected<void, FaceCreationError> link_pairs(ModelEdit& edit, Dim dim, const std::array<Dart, 8>& darts,
                                                  const std::array<std::pair<std::size_t, std::size_t>, N>& pairs) {
    for (const auto& [a, b] : pairs) {
        if (auto linked = edit.link(dim, darts[a], darts[b]); !linked) {
            return std::unexpected(FaceCreationError(std::move(linked.error())));
        }
    }
    return {};
}

// The pcurves of the one-edge loop registered at `seed`, on the frame's plane.
std::expected<topology::PcurveMap, FaceCreationError> loop_pcurves(ModelEdit& edit, Dart seed,
                                                                   const geometry::dim3::Frame& frame) {
    auto pcurves = profiles::profile_pcurves(model::views::Profile(edit.model(), seed), frame);
    if (!pcurves) return std::unexpected(FaceCreationError::ProfileCreationFailed{pcurves.error()});
    return std::move(*pcurves);
}

}  // namespace

std::expected<topology::FaceKey, FaceCreationError> add_annulus_edit(ModelEdit& edit,
                                                                     const geometry::dim3::Frame& frame, double outer,
                                                                     double inner) {
    for (const double radius : {outer, inner}) {
        if (!is_valid_radius(radius)) {
            return std::unexpected(FaceCreationError::EdgeCreationFailed{EdgeCreationError::InvalidRadius{radius}});
        }
    }
    if (outer <= inner) return std::unexpected(FaceCreationError::InvalidAnnulusRadii{outer, inner});

    std::array<Dart, 8> darts{};
    for (Dart& dart : darts) dart = edit.add_dart();
    if (auto linked = link_pairs(edit, Dim::Zero, darts, edge_links); !linked) return std::unexpected(linked.error());

    // Edges, profiles and pcurves are read while the two circles are still
    // apart, so that each profile walk stays on its own circle.
    const Dart outer_seed = darts[6];
    const Dart inner_seed = darts[2];
    const auto inner_frame = geometry::dim3::Frame::from_xz(frame.origin, frame.x_dir, -frame.z_dir);
    const auto outer_edge = edit.add_edge_with_origin({outer_seed,
                                                       geometry::dim3::Circle{geometry::dim3::Plane{frame}, outer},
                                                       {}},
                                                      EditOrigin::fresh());
    const auto inner_edge = edit.add_edge_with_origin({inner_seed,
                                                       geometry::dim3::Circle{geometry::dim3::Plane{inner_frame},
                                                                              inner},
                                                       {}},
                                                      EditOrigin::fresh());
    static_cast<void>(edit.add_profile_with_origin(outer_seed, EditOrigin::fresh()));
    VOREL_CHECK(edit.model().profile_key(outer_seed).has_value(), "outer loop must have a registered profile");
    static_cast<void>(edit.add_profile_with_origin(inner_seed, EditOrigin::fresh()));
    VOREL_CHECK(edit.model().profile_key(inner_seed).has_value(), "inner loop must have a registered profile");
    auto pcurves = loop_pcurves(edit, outer_seed, frame);
    if (!pcurves) return std::unexpected(pcurves.error());
    auto inner_pcurves = loop_pcurves(edit, inner_seed, frame);
    if (!inner_pcurves) return std::unexpected(inner_pcurves.error());
    pcurves->merge(*inner_pcurves);

    if (auto linked = link_pairs(edit, Dim::One, darts, corner_links); !linked) return std::unexpected(linked.error());
    if (auto linked = link_pairs(edit, Dim::Two, darts, cut_links); !linked) return std::unexpected(linked.error());
    // Neither circle has a vertex: each edge owns the corner where the cut
    // meets it, as a lone circle edge owns its own.
    edit.own_cell(Dim::Zero, outer_seed, EntityOwner::edge(outer_edge));
    edit.own_cell(Dim::Zero, inner_seed, EntityOwner::edge(inner_edge));
    auto attr = topology::FaceAttr::with_pcurves(geometry::dim3::Plane{frame}, outer_seed, {inner_seed},
                                                 std::move(*pcurves));
    const auto face = edit.add_face_with_origin(std::move(attr), EditOrigin::from_many({outer_edge, inner_edge}));
    // The cut is no edge of its own: the face owns it, so that the loop walks
    // step over it.
    edit.own_cell(Dim::One, darts[0], EntityOwner::face(face));
    return face;
}

}  // namespace vorel::builders::faces
