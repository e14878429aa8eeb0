#include "builders/revolve/face_revolve.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/polygon.h"
#include "builders/faces/split.h"
#include "builders/revolve/profile_revolve.h"
#include "builders/revolve/revolve_angle.h"
#include "builders/revolve/source_edge.h"
#include "builders/scaffold.h"
#include "builders/sheets.h"
#include "builders/transform.h"
#include "geometry/tolerance.h"
#include "model/isolate.h"
#include "model/profile_iterator.h"
#include "model/views/edge.h"
#include "model/views/edge_core.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "model/views/profile.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::builders::revolve {
namespace {

using model::edit::EditOrigin;
using model::edit::ModelEdit;
using topology::Dart;
using topology::Dim;
using topology::FaceKey;
namespace tolerance = geometry::tolerance;

const topology::FaceAttr& face_record(const model::Model& model, FaceKey face) {
    const auto* attr = model.faces().get(face);
    VOREL_CHECK(attr != nullptr, "face key should be in map");
    return *attr;
}

bool has_outer_loop(const topology::FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    return loops != nullptr && std::ranges::any_of(*loops, [](const auto& loop) { return loop.is_outer(); });
}

// The seeds of the loops that turn into rings: the outer loop, then the
// inner loops in order. The face and its turned copy read their seeds by
// this one rule, so that their loops pair by position.
std::vector<Dart> cap_loop_seeds(const topology::FaceAttr& attr) {
    std::vector<Dart> seeds{attr.outer_unchecked()};
    const auto inner = attr.inner_vec();
    seeds.insert(seeds.end(), inner.begin(), inner.end());
    return seeds;
}

// The face registered on the 2-cell of the record's seed, read along it.
model::views::Face seeded_view(const model::Model& model, FaceKey face) {
    const Dart seed = face_record(model, face).seed();
    const auto key = model.get_key<model::Cell2>(model.topology().cell_representative(seed, Dim::Two));
    VOREL_CHECK(key.has_value(), "FaceAttr must be registered to produce a Face view");
    return {model, *key, false};
}

// Samples per boundary edge in the search for the extremes of the turn
// sense, each extreme then refined between its neighbouring samples.
constexpr std::size_t sense_samples = 64;
constexpr int sense_refinements = 60;

// The least and the greatest turn sense along one boundary edge.
struct SenseRange {
    double low = 0.0;
    double high = 0.0;
};

// The parameter between `a` and `b` where `f` is greatest, by golden
// section: near a sampled extreme the sense has one peak there.
template <class F>
double refined_peak(const F& f, double a, double b) {
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    for (int k = 0; k < sense_refinements; ++k) {
        if (f(c) > f(d)) {
            b = d;
        } else {
            a = c;
        }
        c = b - ratio * (b - a);
        d = a + ratio * (b - a);
    }
    return std::max({f(a), f(b), f((a + b) / 2.0)});
}

SenseRange edge_sense_range(const geometry::dim3::TrimmedCurve& piece, const geometry::Vector3& across,
                            const geometry::Point3& origin) {
    const double t0 = piece.interval.start.value;
    const double width = piece.interval.end.value - t0;
    const auto at = [&](double f) { return dot(piece.curve.point_at(t0 + width * f) - origin, across); };
    std::size_t low = 0;
    std::size_t high = 0;
    std::vector<double> values(sense_samples + 1);
    for (std::size_t i = 0; i <= sense_samples; ++i) {
        values[i] = at(static_cast<double>(i) / sense_samples);
        if (values[i] < values[low]) low = i;
        if (values[i] > values[high]) high = i;
    }
    const auto bracket = [](std::size_t i) {
        return std::pair{static_cast<double>(i == 0 ? 0 : i - 1) / sense_samples,
                         static_cast<double>(std::min(i + 1, sense_samples)) / sense_samples};
    };
    const auto [high_a, high_b] = bracket(high);
    const auto [low_a, low_b] = bracket(low);
    return {-refined_peak([&](double f) { return -at(f); }, low_a, low_b), refined_peak(at, high_a, high_b)};
}

// How turning moves the face's points off its plane: s = n . (d x R) at a
// point, with R its radial vector, is positive where the point turns
// towards the face's front. s is linear in the point, (P - O) . (n x d), so
// over the face it lies between its extremes on the boundary, which are
// searched along every edge. The sense is the extreme farther from zero;
// none when s keeps within 1e-9 of zero (the axis square to the face's
// plane: the face turns within it) or takes both signs beyond it (the face
// lies across the axis and would fold over itself).
std::optional<double> turn_sense(const model::views::Face& face, const geometry::Axis& axis) {
    const geometry::Vector3 across = cross(face.normal_at(0.0, 0.0), axis.direction);
    double low = 0.0;
    double high = 0.0;
    for (const auto& edge : face.edges()) {
        const auto range = edge_sense_range(edge.core().trimmed_curve(), across, axis.origin);
        low = std::min(low, range.low);
        high = std::max(high, range.high);
    }
    const bool front = high > tolerance::length;
    const bool back = low < -tolerance::length;
    if (front == back) return std::nullopt;
    return front ? high : low;
}

// The darts of the loop's edges in walk order from `seed`.
std::vector<Dart> loop_edge_darts(const model::Model& model, Dart seed, const char* missing) {
    VOREL_CHECK(model.profile_key(seed).has_value(), missing);
    std::vector<Dart> darts;
    for (const auto& edge : model::views::Profile(model, seed).edges()) darts.push_back(edge.core().dart());
    return darts;
}

// Sews the side faces' copies at `sides` to the cap loop `cap`, dart for
// dart, the cap's records surviving.
std::expected<void, RevolveError> sew_to_cap(ModelEdit& edit, const std::vector<Dart>& sides,
                                             const std::vector<Dart>& cap) {
    RevolvedSewBatch batch;
    for (std::size_t l = 0; l < sides.size() && l < cap.size(); ++l) {
        if (auto read = batch.add(edit.model(), sides[l], cap[l]); !read) return std::unexpected(read.error());
    }
    return batch.sew(edit, false);
}

// The face alone in a model of its own, turned, merged back; returns the
// merged copy's key.
std::expected<FaceKey, RevolveError> add_turned_copy(ModelEdit& edit, const model::views::Face& face,
                                                     const geometry::Axis& axis, double angle) {
    auto copy = model::isolate(face);
    auto& turned = copy.model;
    turned.start_transaction();
    transform::move_geometry(turned, turn_motion(axis, angle));
    if (auto committed = turned.commit_active_transaction(); !committed) {
        turned.rollback_transaction();
        return std::unexpected(RevolveError(std::move(committed.error())));
    }
    const auto copy_key = turned.get_key<model::Cell2>(turned.topology().cell_representative(copy.dart, Dim::Two));
    VOREL_CHECK(copy_key.has_value(), "face attribute should be in the map");
    auto& model = edit.model();
    const Dart merged = model.merge(model::views::Face(turned, *copy_key, false));
    const auto key = model.get_key<model::Cell2>(model.topology().cell_representative(merged, Dim::Two));
    VOREL_CHECK(key.has_value() && model.contains(*key), "face key should be in map");
    return *key;
}

// The solid of the shell at `shell` and the voids at `voids`, each shell
// registered as a sheet unless it is one.
topology::SolidKey add_solid(ModelEdit& edit, Dart shell, FaceKey source, const std::vector<Dart>& voids = {}) {
    const auto origin = EditOrigin::from(source);
    for (const Dart root : voids) {
        if (!edit.model().sheet_key(root)) static_cast<void>(edit.add_sheet_with_origin(root, origin));
    }
    if (!edit.model().sheet_key(shell)) static_cast<void>(edit.add_sheet_with_origin(shell, origin));
    std::optional<std::vector<Dart>> inner;
    if (!voids.empty()) inner = voids;
    return edit.add_solid_with_origin({{}, shell, std::move(inner)}, origin);
}

// Halves each closed edge that bounds the face alone in its loop (a disc's
// circle, a round hole's), giving it a vertex first where it has none. The
// side it sweeps then runs between two circles of different points, as the
// side of every other edge does, rather than along one circle met from both
// sides: a seam of a torus's tube, which the Boolean's imprints cannot
// cross.
void halve_lone_loop_edges(ModelEdit& edit, FaceKey face) {
    std::vector<topology::EdgeKey> lone;
    for (const Dart seed : cap_loop_seeds(face_record(edit.model(), face))) {
        if (model::ProfileIterator(edit.model(), seed).collect().size() != 2) continue;
        if (const auto edge = sheets::edge_at(edit.model(), seed)) lone.push_back(*edge);
    }
    for (const auto edge : lone) {
        for (const double fraction : {0.0, 0.5}) {
            const auto* attr = edit.model().edges().get(edge);
            VOREL_CHECK(attr != nullptr, "a loop's edge is live");
            if (fraction == 0.0 && sheets::vertex_at(edit.model(), attr->dart)) continue;
            const auto split = faces::split_face_edge_edit(edit, face, edge, fraction);
            VOREL_CHECK(split.has_value(), "a closed edge takes a vertex at its start and is cut at its middle");
        }
    }
}

std::expected<FaceRevolution, RevolveError> add_partial_turn(ModelEdit& edit, FaceKey face, const geometry::Axis& axis,
                                                             double angle, double sense) {
    halve_lone_loop_edges(edit, face);
    const auto end_cap = add_turned_copy(edit, seeded_view(edit.model(), face), axis, angle);
    if (!end_cap) return std::unexpected(end_cap.error());
    const auto bottom_seeds = cap_loop_seeds(face_record(edit.model(), face));
    const auto top_seeds = cap_loop_seeds(face_record(edit.model(), *end_cap));
    FaceRevolution result{{}, {}, face, *end_cap};
    for (std::size_t i = 0; i < bottom_seeds.size() && i < top_seeds.size(); ++i) {
        const auto bottom = loop_edge_darts(edit.model(), bottom_seeds[i],
                                            "bottom loop must have a registered profile");
        const auto top = loop_edge_darts(edit.model(), top_seeds[i], "top loop must have a registered profile");
        auto ring = add_revolved_profile_faces(edit, bottom_seeds[i], axis, true, angle);
        if (!ring) return std::unexpected(ring.error());
        if (auto sewn = sew_to_cap(edit, ring->start_darts, bottom); !sewn) return std::unexpected(sewn.error());
        if (auto sewn = sew_to_cap(edit, ring->end_darts, top); !sewn) return std::unexpected(sewn.error());
        result.side_faces.insert(result.side_faces.end(), ring->faces.begin(), ring->faces.end());
    }
    if (sense > tolerance::length) {
        faces::reverse_face_winding_edit(edit, face);
    } else {
        faces::reverse_face_winding_edit(edit, *end_cap);
        for (const auto side : result.side_faces) faces::reverse_face_winding_edit(edit, side);
    }
    result.solid = add_solid(edit, face_record(edit.model(), face).outer_unchecked(), face);
    return result;
}

// Removes the edges and vertices of the loop walked from `seed` and its
// profile, and returns the walk's darts. Each dart is read afresh, as the
// removals change what the darts carry: an edge is met at both of its
// darts but removed at the first, with the vertex where it starts.
std::expected<std::vector<Dart>, RevolveError> consume_loop(ModelEdit& edit, Dart seed, const std::vector<Dart>& walk) {
    const auto profile = edit.model().profile_key(seed);
    VOREL_CHECK(profile.has_value(), "source loop must have a registered profile");
    for (const Dart dart : walk) {
        const auto edge = sheets::edge_at(edit.model(), dart);
        if (!edge) continue;
        const auto vertex = sheets::vertex_at(edit.model(), dart);
        if (!vertex) return std::unexpected(RevolveError::MissingVertexPoint{dart});
        static_cast<void>(edit.remove_edge(*edge));
        static_cast<void>(edit.remove_vertex(*vertex));
    }
    edit.remove_profile(*profile);
    return walk;
}

std::expected<FaceRevolution, RevolveError> add_full_turn(ModelEdit& edit, FaceKey face, const geometry::Axis& axis,
                                                          double angle, double sense) {
    // The rings come out facing the way the face's loops run; a face that
    // turns towards its back is turned around first, so that they face out
    // as built rather than being turned around afterwards.
    if (sense <= tolerance::length) faces::reverse_face_winding_edit(edit, face);
    halve_lone_loop_edges(edit, face);
    const auto seeds = cap_loop_seeds(face_record(edit.model(), face));
    std::vector<std::vector<Dart>> walks;
    for (const Dart seed : seeds) walks.push_back(model::ProfileIterator(edit.model(), seed).collect());
    // The outer loop's ring is the solid's shell; a hole's ring closes on
    // itself apart from it and bounds a void.
    std::vector<Dart> shells;
    for (const Dart seed : seeds) {
        auto ring = add_revolved_profile_faces(edit, seed, axis, true, angle);
        if (!ring) return std::unexpected(ring.error());
        shells.push_back(ring->seed);
    }
    VOREL_CHECK(!shells.empty(), "a face should have at least one boundary loop");
    static_cast<void>(edit.remove_face(face));
    std::vector<Dart> gathered;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        auto darts = consume_loop(edit, seeds[i], walks[i]);
        if (!darts) return std::unexpected(darts.error());
        gathered.insert(gathered.end(), darts->begin(), darts->end());
    }
    for (const Dart dart : gathered) {
        for (const Dim dim : {Dim::Zero, Dim::One, Dim::Two, Dim::Three}) {
            if (edit.model().topology().alpha(dim, dart) == dart) continue;
            if (auto freed = edit.unlink(dim, dart); !freed) return std::unexpected(RevolveError(freed.error()));
        }
    }
    const auto renumbered = edit.remove_isolated_darts(gathered);
    std::vector<Dart> roots;
    for (const Dart shell : shells) {
        const auto root = renumbered(shell);
        VOREL_CHECK(root.has_value(), "a ring's seed outlives the source face's darts");
        roots.push_back(*root);
    }
    const std::vector<Dart> voids(roots.begin() + 1, roots.end());
    FaceRevolution result{{}, add_solid(edit, roots.front(), face, voids), FaceKey::null(), FaceKey::null()};
    // A solid is one 3-cell: its voids hang from its shell by cut faces.
    if (auto cut = scaffold::cut_between_shells(edit, result.solid, roots); !cut) {
        return std::unexpected(RevolveError(std::move(cut.error())));
    }
    return result;
}

}  // namespace

std::expected<FaceRevolution, RevolveError> add_revolved_face_edit(ModelEdit& edit, FaceKey face,
                                                                   const geometry::Axis& axis, double angle) {
    const auto turn = revolve_turn(angle);
    if (!turn) return std::unexpected(turn.error());
    if (!edit.model().contains(face)) return std::unexpected(RevolveError::MissingFace{face});
    if (!has_outer_loop(face_record(edit.model(), face))) {
        return std::unexpected(RevolveError::FaceWithoutOuterLoop{face});
    }
    const auto sense = turn_sense(seeded_view(edit.model(), face), axis);
    if (!sense) return std::unexpected(RevolveError::FaceAcrossAxis{face});
    if (turn->full) return add_full_turn(edit, face, axis, turn->angle, *sense);
    return add_partial_turn(edit, face, axis, turn->angle, *sense);
}

std::expected<FaceRevolution, RevolveError> add_revolved_face(model::Model& model, FaceKey face,
                                                              const geometry::Axis& axis, double angle) {
    return model.run_transaction([&](ModelEdit& edit) { return add_revolved_face_edit(edit, face, axis, angle); });
}

}  // namespace vorel::builders::revolve
