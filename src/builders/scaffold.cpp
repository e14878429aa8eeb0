/*
 * Builds and rewires darts of a generalized map where a face or solid needs cells that no ordinary
 * boundary supplies. It makes the cell of a face without boundary from a glued polygon, joins two
 * loops of a face by a cut edge, joins the shells of a solid by a cut face, and moves such a cut
 * or hands it to another face. The functions that rewire existing darts read the neighbours they
 * need before unlinking, because an unlinked dart no longer leads to them. Cut cells are finally
 * registered with the face or solid that owns them. The first refused edit ends an operation, and
 * the steps already made are not taken back here.
 */
#include "builders/scaffold.h"

#include <array>
#include <tuple>

#include "builders/builder_errors.h"
#include "model/views/cell_lookup.h"
#include "support/check.h"
#include "topology/embedding/entity_owner.h"
#include "topology/embedding/walk.h"

namespace vorel::builders::scaffold {

std::expected<std::vector<Dart>, ModelEditError> linked_darts(ModelEdit& edit, std::size_t count,
                                                              std::span<const Link> links) {
    std::vector<Dart> darts;
    darts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) darts.push_back(edit.add_dart());
    // Link indices count within the darts just added, not within the whole map.
    for (const auto& [dim, a, b] : links) {
        VOREL_CHECK(a < count && b < count, "schema link outside its darts");
        if (auto linked = edit.link(dim, darts[a], darts[b]); !linked) return std::unexpected(linked.error());
    }
    return darts;
}

namespace {

using topology::embedding::EntityOwner;

// The sphere's schema: one seam edge d0 d1 | d3 d2 walked there and back,
// its ends the two poles.
std::expected<ClosedFaceCell, ModelEditError> two_sided_schema(ModelEdit& edit) {
    // Around the face the walk is 0, 1, 2, 3, and alpha_2 folds side 0-1 onto side 3-2. This
    // leaves one edge and the two corners {0, 3} and {1, 2}, so vertices - edges + faces = 2 - 1 +
    // 1 = 2, as a sphere needs.
    static constexpr std::array<Link, 6> links{
        {{Dim::Zero, 0, 1}, {Dim::Zero, 2, 3}, {Dim::One, 1, 2}, {Dim::One, 3, 0}, {Dim::Two, 0, 3}, {Dim::Two, 1, 2}}};
    const auto d = linked_darts(edit, 4, links);
    if (!d) return std::unexpected(d.error());
    // One dart for the seam, then one for each pole: darts 0 and 1 lie at opposite ends of the
    // seam.
    return ClosedFaceCell{(*d)[0], {{Dim::One, (*d)[0]}, {Dim::Zero, (*d)[0]}, {Dim::Zero, (*d)[1]}}};
}

// The torus's schema: a square whose opposite sides are glued against each
// other's direction, two seams and one corner.
std::expected<ClosedFaceCell, ModelEditError> square_schema(ModelEdit& edit) {
    // Sides 0-1 and 5-4 become one edge, and so do 2-3 and 7-6. Following alpha_1 and alpha_2 from
    // dart 0 reaches all eight darts, so there is a single corner and the count is 1 - 2 + 1 = 0,
    // as a torus needs.
    static constexpr std::array<Link, 12> links{{{Dim::Zero, 0, 1},
                                                 {Dim::Zero, 2, 3},
                                                 {Dim::Zero, 4, 5},
                                                 {Dim::Zero, 6, 7},
                                                 {Dim::One, 1, 2},
                                                 {Dim::One, 3, 4},
                                                 {Dim::One, 5, 6},
                                                 {Dim::One, 7, 0},
                                                 {Dim::Two, 0, 5},
                                                 {Dim::Two, 1, 4},
                                                 {Dim::Two, 2, 7},
                                                 {Dim::Two, 3, 6}}};
    const auto d = linked_darts(edit, 8, links);
    if (!d) return std::unexpected(d.error());
    return ClosedFaceCell{(*d)[0], {{Dim::One, (*d)[0]}, {Dim::One, (*d)[2]}, {Dim::Zero, (*d)[0]}}};
}

// Links each pair along `dim`, stopping at the first refusal.
std::expected<void, ModelEditError> link_all(ModelEdit& edit, Dim dim,
                                             std::initializer_list<std::pair<Dart, Dart>> pairs) {
    for (const auto& [a, b] : pairs) {
        if (auto linked = edit.link(dim, a, b); !linked) return linked;
    }
    return {};
}

// Detaches each dart along `dim` in order, stopping at the first refusal.
std::expected<void, ModelEditError> unlink_all(ModelEdit& edit, Dim dim, std::initializer_list<Dart> darts) {
    for (const Dart dart : darts) {
        if (auto unlinked = edit.unlink(dim, dart); !unlinked) return unlinked;
    }
    return {};
}

}  // namespace

std::expected<std::vector<std::pair<Dart, Dart>>, ModelEditError> polygon(ModelEdit& edit, std::size_t n) {
    std::vector<std::pair<Dart, Dart>> sides;
    sides.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Dart a = edit.add_dart();
        const Dart b = edit.add_dart();
        sides.emplace_back(a, b);
    }
    for (const auto& [a, b] : sides) {
        if (auto linked = edit.link(Dim::Zero, a, b); !linked) return std::unexpected(linked.error());
    }
    // Joins the second dart of each side to the first of the next. At k = n the index wraps to
    // side 0 and closes the ring. For n = 0 the loop does not run, so the modulo never divides by
    // zero.
    for (std::size_t k = 1; k <= n; ++k) {
        if (auto linked = edit.link(Dim::One, sides[k - 1].second, sides[k % n].first); !linked) {
            return std::unexpected(linked.error());
        }
    }
    return sides;
}

void ClosedFaceCell::own(ModelEdit& edit, topology::FaceKey face) const {
    for (const auto& [dim, dart] : cells) edit.own_cell(dim, dart, EntityOwner::face(face));
}

std::uint8_t ClosedFaceCellError::code() const {
    // An edit error keeps its own code; only the two refusals made here use the codes of this
    // type.
    if (const auto* error = get_if<ModelEditError>()) return model_edit_code(*error);
    return is<SupportNotClosed>() ? SupportNotClosed::code : NoPolygonSchema::code;
}

std::string ClosedFaceCellError::display() const {
    if (const auto* error = get_if<ModelEditError>()) return error->display();
    if (is<SupportNotClosed>()) return "a face that bounds nothing needs a support closing in both directions";
    return "a support closing by collapse in both directions has no polygon schema";
}

std::expected<ClosedFaceCell, ClosedFaceCellError> add_closed_face_cell(ModelEdit& edit,
                                                                        const geometry::dim3::Surface& surface) {
    using Periodicity = geometry::dim3::SurfacePeriodicity;
    // Both refusals come before the first dart is added, so they leave the edit untouched.
    if (!surface.is_closed()) return std::unexpected(ClosedFaceCellError::SupportNotClosed{});
    const auto periodicity = surface.periodicity();
    if (periodicity.is<Periodicity::None>()) return std::unexpected(ClosedFaceCellError::NoPolygonSchema{});
    // Periodic both ways gives the torus square. With one period the other direction closes by
    // collapsing, which matches the two poles of the sphere's schema.
    auto cell = periodicity.is<Periodicity::UV>() ? square_schema(edit) : two_sided_schema(edit);
    if (!cell) return std::unexpected(cell.error());
    return std::move(*cell);
}

std::expected<void, ModelEditError> cut_between_loops(ModelEdit& edit, topology::FaceKey face, Dart da, Dart db) {
    const auto& map = edit.model().topology();
    const Dart p = map.alpha(Dim::Zero, da);
    const Dart q = map.alpha(Dim::Zero, db);
    // p1 and q1 have to be read before the unlinking below, which makes p and q their own alpha_1
    // images.
    const Dart p1 = map.alpha(Dim::One, p);
    const Dart q1 = map.alpha(Dim::One, q);
    if (auto detached = unlink_all(edit, Dim::One, {p, q}); !detached) return detached;
    const Dart r = edit.add_dart();
    const Dart s = edit.add_dart();
    const Dart t = edit.add_dart();
    const Dart u = edit.add_dart();
    if (auto linked = link_all(edit, Dim::Zero, {{r, s}, {t, u}}); !linked) return linked;
    // The two loops become one walk: da, p, r, s, q1, round the second loop to db, q, t, u, p1 and
    // on round the first. The cut is therefore passed twice, once in each direction.
    if (auto linked = link_all(edit, Dim::One, {{p, r}, {s, q1}, {q, t}, {u, p1}}); !linked) return linked;
    // Glues the two passes, so that r, s, t and u form a single edge with r and u at one end and s
    // and t at the other.
    if (auto linked = link_all(edit, Dim::Two, {{r, u}, {s, t}}); !linked) return linked;
    edit.own_cell(Dim::One, r, EntityOwner::face(face));
    return {};
}

std::expected<void, ModelEditError> cut_between_shells(ModelEdit& edit, topology::SolidKey solid,
                                                       std::span<const Dart> darts) {
    const std::size_t m = darts.size();
    // One shell or none leaves nothing to join.
    if (m <= 1) return {};
    // Each shell takes one even side of the polygon, and the odd sides bridge from one shell to
    // the next, the last leading back to the first.
    const std::size_t n = 2 * m;
    // The two polygons are the two sides of the cut face; b is matched against a in the opposite
    // direction.
    const auto a = polygon(edit, n);
    if (!a) return std::unexpected(a.error());
    const auto b = polygon(edit, n);
    if (!b) return std::unexpected(b.error());
    for (std::size_t k = 0; k < m; ++k) {
        const auto& map = edit.model().topology();
        const Dart g = darts[k];
        const Dart e = map.alpha(Dim::Two, g);
        const Dart h = map.alpha(Dim::Zero, g);
        const Dart i = map.alpha(Dim::Zero, e);
        // A dart free along alpha_2 has no second side to open. The test precedes the unlinking of
        // this shell, though shells earlier in the span are already opened by then.
        if (e == g) return std::unexpected(model::edit::DartAlreadyFree{g, Dim::Two});
        if (auto detached = unlink_all(edit, Dim::Two, {g, h}); !detached) return detached;
        // Side 2k of a faces side n - 2k of b, with 0 facing 0. For three shells n = 6, and a's
        // sides 0, 2, 4 face b's sides 0, 4, 2.
        const std::size_t j = (n - 2 * k) % n;
        const auto& side = (*a)[2 * k];
        const auto& across = (*b)[j];
        // The shell's edge is opened and the cut face put in between: g and h take the side of a,
        // while their former partners e and i take the facing side of b.
        if (auto linked = link_all(edit, Dim::Two,
                                   {{g, side.second}, {h, side.first}, {i, across.second}, {e, across.first}});
            !linked) {
            return linked;
        }
    }
    for (std::size_t i = 1; i < n; i += 2) {
        const auto& side = (*a)[i];
        // A bridge touches no shell, so a and b are glued directly to each other there. For n = 4,
        // side 1 of a meets side 3 of b, and side 3 meets side 1.
        const auto& across = (*b)[n - i];
        if (auto linked = link_all(edit, Dim::Two, {{side.first, across.second}, {side.second, across.first}});
            !linked) {
            return linked;
        }
    }
    // Starting from first against second fixes the opposite winding: walking on from this pair,
    // side i of a meets side n - i of b, the same pairs that the alpha_2 links above assume.
    if (auto sewn = edit.sew(Dim::Three, (*a)[0].first, (*b)[0].second); !sewn) return sewn;
    edit.own_cell(Dim::Two, (*a)[0].first, EntityOwner::solid(solid));
    // Only the bridging edges are new; the even sides lie on edges that the shells already had.
    for (std::size_t i = 1; i < n; i += 2) edit.own_cell(Dim::One, (*a)[i].first, EntityOwner::solid(solid));
    return {};
}

Dart CutAttachment::across(Dart dart, const model::Model& model) {
    const auto& map = model.topology();
    // Goes to the far end of the dart's side and over the corner, to the first dart of the next
    // side.
    return map.alpha(Dim::One, map.alpha(Dim::Zero, dart));
}

std::optional<CutAttachment> CutAttachment::on_loop(const model::Model& model, std::span<const Dart> darts) {
    const auto& map = model.topology();
    const auto& cuts = model.embedding().cells[topology::index_of(Dim::One)];
    std::optional<CutAttachment> found;
    for (const Dart dart : darts) {
        const Dart e = across(dart, model);
        if (!topology::embedding::is_embedded_cell(map, cuts, e)) continue;
        // The answer must be unique, so a second cut met along the darts gives none. After
        // cut_between_loops, da alone finds r with partner u, but da and db together meet both
        // passes of the cut and find nothing.
        if (found) return std::nullopt;
        found = CutAttachment{e, map.alpha(Dim::Two, e)};
    }
    return found;
}

std::expected<void, ModelEditError> CutAttachment::move_after(ModelEdit& edit, Dart c) const {
    const auto& map = edit.model().topology();
    const Dart d = map.alpha(Dim::Zero, c);
    // All neighbours are read before the unlinking, which cuts these alpha_1 links.
    const Dart first1 = map.alpha(Dim::One, first);
    const Dart second1 = map.alpha(Dim::One, second);
    const Dart d1 = map.alpha(Dim::One, d);
    // A vertex registered on a dart of the cut would travel with it; it stays
    // at the corner, on the loop's dart there that the move closes up.
    if (const auto vertex = model::views::vertex_at(edit.model(), first)) {
        auto* record = edit.model().edit_vertices().get(*vertex);
        if (record != nullptr && (record->dart == first || record->dart == second)) record->dart = first1;
    }
    // Three unlinks open two corners: the one where the cut sits, on both sides of it, and the one
    // after c.
    if (auto detached = unlink_all(edit, Dim::One, {first, second, d}); !detached) return detached;
    // Closes the loop where the cut was; the cut then goes between d and d1, with first following
    // d and second leading on to d1.
    if (auto linked = edit.link(Dim::One, first1, second1); !linked) return linked;
    return link_all(edit, Dim::One, {{d, first}, {second, d1}});
}

void CutAttachment::give_to(ModelEdit& edit, topology::FaceKey face) const {
    const auto& map = edit.model().topology();
    const auto& records = edit.model().embedding().cells[topology::index_of(Dim::One)];
    // The darts that carry a record are gathered before ownership is written, so that the same
    // darts are registered again under the new face.
    std::vector<Dart> laid;
    for (const Dart dart : map.cell(first, Dim::One)) {
        if (records.contains(dart)) laid.push_back(dart);
    }
    // A cut without any record is registered on its representative dart.
    if (laid.empty()) laid.push_back(map.cell_representative(first, Dim::One));
    for (const Dart dart : laid) edit.own_cell(Dim::One, dart, EntityOwner::face(face));
}

}  // namespace vorel::builders::scaffold
