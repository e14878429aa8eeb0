#include "builders/solids/face_extrusion.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "builders/edges/edge_split.h"
#include "builders/faces/polygon.h"
#include "builders/solids/lateral.h"
#include "builders/transform.h"
#include "geometry/dim3/curve.h"
#include "geometry/rigid.h"
#include "geometry/tolerance.h"
#include "model/model.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/merge_topology.h"
#include "support/check.h"
#include "topology/face_attr.h"

namespace vorel::builders::solids {
namespace {

using geometry::Vector3;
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

// The face registered on the 2-cell of the record's seed, read along it.
model::views::Face seeded_view(const model::Model& model, FaceKey face) {
    const Dart seed = face_record(model, face).seed();
    const auto key = model.get_key<model::Cell2>(model.topology().cell_representative(seed, Dim::Two));
    VOREL_CHECK(key.has_value(), "FaceAttr must be registered to produce a Face view");
    return {model, *key, false};
}

// The seeds of the loops that laterals sweep: the first outer loop, then
// every inner loop in definition order. Both caps read their seeds by this
// one rule, so that the copy's seeds pair with the face's loop for loop.
std::vector<Dart> cap_loop_seeds(const topology::FaceAttr& attr) {
    std::vector<Dart> seeds;
    const auto* loops = attr.boundary.loop_list();
    if (loops == nullptr) return seeds;
    for (const auto& loop : *loops) {
        if (loop.is_outer()) {
            seeds.push_back(loop.seed());
            break;
        }
    }
    for (const auto& loop : *loops) {
        if (loop.is_inner()) seeds.push_back(loop.seed());
    }
    return seeds;
}

bool has_outer_loop(const topology::FaceAttr& attr) {
    const auto* loops = attr.boundary.loop_list();
    return loops != nullptr && std::ranges::any_of(*loops, [](const auto& loop) { return loop.is_outer(); });
}

// Copies the face into the empty model `copy` carried by `vector`: every
// vertex point, edge curve and the face's surface moved, pcurves, loops and
// darts as they were. Returns the copy's seed dart and leaves the copy's
// transaction open: the copy is only read back into the edit's model, whose
// commit checks the merged cells, so committing the copy on its own would
// check the same cells twice more.
Dart translate_face(model::Model& copy, const model::views::Face& face, const Vector3& vector) {
    copy.start_transaction();
    const Dart dart = copy.merge(face);
    transform::move_geometry(copy, geometry::Rigid::translation_by(vector));
    return dart;
}

// The laterals of one pair of cap loops, glued into a ring, onto both caps,
// with their side edges registered; one record per lateral. Everything the
// laterals read of the caps is looked up before the first lateral is made,
// so that the model's derived indexes are built once per loop, not once per
// lateral. With `reversed` every lateral is built facing the other way.
std::expected<std::vector<Lateral>, ExtrudeError> sew_extruded_loop(ModelEdit& edit, const Vector3& vector,
                                                                    const std::vector<Dart>& bottom,
                                                                    const std::vector<Dart>& top, bool reversed) {
    const std::size_t n = std::min(bottom.size(), top.size());
    const auto& model = edit.model();
    const auto& map = model.topology();
    std::vector<LateralSupport> supports;
    std::vector<topology::EdgeKey> sources;
    std::vector<std::optional<topology::VertexKey>> end_vertices;
    supports.reserve(n);
    sources.reserve(n);
    end_vertices.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto support = prepare_lateral_face(model, bottom[i], vector);
        if (!support) return std::unexpected(support.error());
        supports.push_back(std::move(*support));
        const auto source = model.get_key<model::Cell1>(map.cell_representative(bottom[i], Dim::One));
        VOREL_CHECK(source.has_value(), "lateral must have a source edge");
        sources.push_back(*source);
        // Sewn to the cap, the lateral's end corner joins the cap's corner
        // at the far end of the source edge.
        const Dart far = map.alpha(Dim::Zero, bottom[i]);
        end_vertices.push_back(model.get_key<model::Cell0>(map.cell_representative(far, Dim::Zero)));
    }
    std::vector<ExtrudedFaceLateral> laterals;
    laterals.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto lateral = add_quad_lateral(edit, supports[i], sources[i], vector, reversed);
        if (!lateral) return std::unexpected(lateral.error());
        laterals.push_back(*lateral);
    }
    VOREL_CHECK(!laterals.empty(), "a loop should have at least one lateral face");
    for (std::size_t i = 0; i < n; ++i) {
        const auto& next = laterals[(i + 1) % n];
        if (auto sewn = sew(edit, Dim::Two, laterals[i].end_side(), next.start_side()); !sewn) {
            return std::unexpected(sewn.error());
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (auto sewn = sew(edit, Dim::Two, laterals[i].bottom(), bottom[i]); !sewn) {
            return std::unexpected(sewn.error());
        }
        if (auto sewn = sew(edit, Dim::Two, laterals[i].top(), top[i]); !sewn) return std::unexpected(sewn.error());
    }
    std::vector<topology::EdgeKey> sides;
    sides.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto side = add_side_edge(edit, laterals[i], end_vertices[i]);
        if (!side) return std::unexpected(side.error());
        sides.push_back(*side);
    }
    std::vector<Lateral> records;
    records.reserve(n);
    for (std::size_t l = 0; l < n; ++l) {
        records.push_back({sources[l], laterals[l].face, sides[(l + n - 1) % n], sides[l]});
    }
    return records;
}

// The laterals of one pair of cap loops: one wrapping face for two loops of
// one closed edge on a support that wraps, else a ring of quadrilaterals.
std::expected<std::vector<Lateral>, ExtrudeError> extrude_loop_pair(ModelEdit& edit, const Vector3& vector,
                                                                    const std::vector<Dart>& bottom,
                                                                    const std::vector<Dart>& top, bool reversed) {
    if (bottom.size() == 1 && top.size() == 1) {
        auto wrapping = add_wrapping_lateral(edit, vector, bottom[0], top[0]);
        if (!wrapping) return std::unexpected(wrapping.error());
        if (wrapping->has_value()) {
            const auto& model = edit.model();
            const auto& map = model.topology();
            const auto source = model.get_key<model::Cell1>(map.cell_representative(bottom[0], Dim::One));
            VOREL_CHECK(source.has_value(), "wrapping lateral must have a source edge");
            const auto copied = model.get_key<model::Cell1>(map.cell_representative(top[0], Dim::One));
            VOREL_CHECK(copied.has_value(), "wrapping lateral must have a copied edge");
            if (reversed) faces::reverse_face_winding_edit(edit, **wrapping);
            return std::vector<Lateral>{{*source, **wrapping, *source, *copied}};
        }
    }
    return sew_extruded_loop(edit, vector, bottom, top, reversed);
}

// The closed edges of `face` without vertex whose curve is not a circle or
// an ellipse: those that need a corner for their lateral's side edge.
std::vector<topology::EdgeKey> seam_corner_edges(const model::Model& model, FaceKey face) {
    std::vector<topology::EdgeKey> closed;
    for (const auto& edge : model::views::Face(model, face, false).edges()) {
        if (!edge.is<model::views::Edge::Vertexless>()) continue;
        const auto* attr = model.edges().get(edge.core().key());
        VOREL_CHECK(attr != nullptr, "edge key should be in map");
        if (attr->curve.is<geometry::dim3::Circle>() || attr->curve.is<geometry::dim3::Ellipse>()) continue;
        closed.push_back(edge.core().key());
    }
    return closed;
}

}  // namespace

std::vector<Dart> cap_loop_edges(const model::Model& model, FaceKey face, Dart dart) {
    for (const auto& loop : model::views::Face(model, face, false).loops()) {
        if (auto rotated = loop.starting_at(dart)) return rotated->darts();
    }
    support::fail("a cap loop dart lies on a boundary of its cap");
}

std::expected<void, ExtrudeError> mark_seam_corners(ModelEdit& edit, FaceKey face) {
    if (!edit.model().contains(face)) return std::unexpected(ExtrudeError::MissingFace{face});
    for (const auto edge : seam_corner_edges(edit.model(), face)) {
        if (auto split = edges::split_face_boundary_edge(edit, edge, false, 0.0); !split) {
            return std::unexpected(
                ExtrudeError::SeamCornerUnavailable{edge, std::make_shared<const edges::EdgeSplitError>(
                                                              std::move(split.error()))});
        }
    }
    return {};
}

std::expected<FaceExtrusion, ExtrudeError> add_extruded_face_edit(ModelEdit& edit, FaceKey face,
                                                                  const Vector3& vector) {
    if (!edit.model().contains(face)) return std::unexpected(ExtrudeError::MissingFace{face});
    const auto bottom_view = seeded_view(edit.model(), face);
    if (auto checked = check_direction(vector); !checked) return std::unexpected(checked.error());
    const auto& bottom_attr = face_record(edit.model(), bottom_view.key());
    if (!has_outer_loop(bottom_attr)) return std::unexpected(ExtrudeError::MissingOuterLoop{});
    // A vector in the face's plane sweeps no volume, and no cap could be
    // turned to face out of it.
    const double along = dot(bottom_view.normal_at(0.0, 0.0), vector);
    if (std::fabs(along) <= tolerance::angle * vector.length()) {
        return std::unexpected(ExtrudeError::DegenerateSweep{bottom_attr.seed()});
    }
    const auto bottom_seeds = cap_loop_seeds(bottom_attr);

    model::Model copy_model;
    const Dart copy_dart = translate_face(copy_model, bottom_view, vector);
    const auto copy_key = copy_model.get_key<model::Cell2>(
        copy_model.topology().cell_representative(copy_dart, Dim::Two));
    VOREL_CHECK(copy_key.has_value(), "face attribute should be in the map");
    const Dart top_dart = edit.model().merge(model::views::Face(copy_model, *copy_key, false));
    const auto top_key = edit.model().get_key<model::Cell2>(
        edit.model().topology().cell_representative(top_dart, Dim::Two));
    VOREL_CHECK(top_key.has_value() && edit.model().contains(*top_key), "face key should be in map");
    const FaceKey top = *top_key;
    const auto top_seeds = cap_loop_seeds(face_record(edit.model(), top));

    // The top is a moved copy of the bottom taken before either is marked:
    // it has seam corners to mark exactly when the bottom has.
    if (!seam_corner_edges(edit.model(), face).empty()) {
        if (auto marked = mark_seam_corners(edit, face); !marked) return std::unexpected(marked.error());
        if (auto marked = mark_seam_corners(edit, top); !marked) return std::unexpected(marked.error());
    }

    // Each cap turns to face out of the solid: the bottom against the
    // vector, the top along it. Laterals come out facing the bottom's
    // original side and are built turned when that side is the inside.
    if (along > 0.0) {
        faces::reverse_face_winding_edit(edit, face);
    } else {
        faces::reverse_face_winding_edit(edit, top);
    }
    const bool keep_laterals = along > 0.0;

    FaceExtrusion result{std::nullopt, {}, {}, face, top};
    for (std::size_t i = 0; i < bottom_seeds.size() && i < top_seeds.size(); ++i) {
        const auto bottom_darts = cap_loop_edges(edit.model(), face, bottom_seeds[i]);
        const auto top_darts = cap_loop_edges(edit.model(), top, top_seeds[i]);
        auto laterals = extrude_loop_pair(edit, vector, bottom_darts, top_darts, !keep_laterals);
        if (!laterals) return std::unexpected(laterals.error());
        result.laterals.insert(result.laterals.end(), laterals->begin(), laterals->end());
    }
    const Dart shell = face_record(edit.model(), face).outer_unchecked();
    const auto origin = EditOrigin::from(face);
    if (!edit.model().sheet_key(shell)) static_cast<void>(edit.add_sheet_with_origin(shell, origin));
    result.solid = edit.add_solid_with_origin({{}, shell, std::nullopt}, origin);
    return result;
}

std::expected<FaceExtrusion, ExtrudeError> add_extruded_face(model::Model& model, FaceKey face, const Vector3& vector) {
    auto result = model.run_transaction([&](ModelEdit& edit) { return add_extruded_face_edit(edit, face, vector); });
    if (result) result->revision = model.revision();
    return result;
}

}  // namespace vorel::builders::solids
