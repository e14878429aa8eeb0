/*
 * Applies a planned blend to the generalized map of a model under edit. It first reads from the
 * unedited model which darts lie on the loops of the affected faces, then opens the cut edges,
 * splices in joint edges, builds and sews the new faces, and only then registers edges, faces and
 * vertices and writes their pcurves. The linking steps collect darts per corner, per joint and per
 * new face, and the registering steps read those lists, so the order of the steps is fixed. The
 * first failure ends the run, and edits already made stay in the edit for the caller to deal with.
 */
#include "blend/execute/execute.h"

#include <cstddef>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "blend/execute/corners.h"
#include "blend/execute/orient.h"
#include "blend/execute/pcurves.h"
#include "builders/revolve/revolved_support.h"
#include "builders/scaffold.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"
#include "topology/face_attr.h"
#include "topology/gmap.h"

namespace vorel::builders::blend::execute {

namespace {

using errors::BlendError;
using geometry::dim2::TrimmedCurve2;
using model::Model;
using model::edit::ModelEdit;
using surgery::Bound;
using surgery::BoundTarget;
using surgery::CutEnds;
using surgery::NewFaceBoundary;
using surgery::Surgery;
using topology::Dart;
using topology::Dim;
using topology::EdgeKey;
using topology::FaceKey;
using topology::SolidKey;
using topology::edit::EditKey;
using topology::edit::EditOrigin;

BlendError inconsistent(std::string_view reason) { return BlendError::InconsistentSurgery{reason}; }

// A planned pcurve runs from one given dart of its edge. When the face's loop uses the other end's
// dart, the pcurve has to run the other way.
TrimmedCurve2 reversed_if(const TrimmedCurve2& pcurve, bool reverse) { return reverse ? pcurve.reversed() : pcurve; }

// The curve an edge carries: a straight piece becomes the line from its
// start that runs over [0, 1], as every straight edge does; other curves
// keep their own parameters.
geometry::dim3::Curve edge_curve(const geometry::dim3::TrimmedCurve& piece) {
    const auto* line = piece.curve.get_if<geometry::dim3::Line>();
    if (line == nullptr) return piece.curve;
    const double t0 = piece.interval.start.value;
    const double t1 = piece.interval.end.value;
    // The new line starts where the piece starts, and its scale absorbs the length of the
    // interval. With scale 2 over [2, 5] the new scale is 6, so parameter 0 gives the old point at
    // 2 and parameter 1 the old point at 5.
    return geometry::dim3::Line{{line->point_at(t0), line->axis.direction}, (t1 - t0) * line->scale};
}

// The darts on the loops of each face asked about, read once per face.
class FaceBoundaries {
public:
    explicit FaceBoundaries(const Model& model) : model_(model) {}

    // The dart set of a face is filled on the first question and not refreshed afterwards, so an
    // instance must not outlive an edit of the model. read_directions keeps to this by making its
    // own and dropping it before any edit.
    bool contains(FaceKey face, Dart dart) {
        auto found = darts_.find(face);
        if (found == darts_.end()) {
            std::unordered_set<Dart> darts;
            for (const auto& loop : model_.face_unchecked(face).loops())
                darts.insert(loop.darts().begin(), loop.darts().end());
            found = darts_.emplace(face, std::move(darts)).first;
        }
        return found->second.contains(dart);
    }

private:
    const Model& model_;
    std::unordered_map<FaceKey, std::unordered_set<Dart>> darts_;
};

// The loop definitions of a band face, one per closed bound edge, which the
// seam cut then joins into one boundary cycle: two loops wrapping round the
// period their pcurves close along (a chamfer's cone, a round's torus),
// else two outer loops.
std::vector<topology::LoopDefinition> band_loops(const geometry::dim3::Surface& surface,
                                                 const topology::PcurveMap& pcurves, Dart first, Dart second) {
    // Both darts need an entry in the pcurve map, because at() throws for a missing key. The axis
    // found is given to both loops, so they wrap along the same period.
    if (const auto axis = revolve::swept_period_axis(surface, pcurves.at(first), pcurves.at(second))) {
        return {topology::LoopDefinition::wrapping(first, *axis), topology::LoopDefinition::wrapping(second, *axis)};
    }
    return {topology::LoopDefinition::outer(first), topology::LoopDefinition::outer(second)};
}

// The darts of a vertex's 0-cell, breadth-first from `dart`.
std::vector<Dart> vertex_darts(const Model& model, Dart dart) {
    std::vector<Dart> darts;
    // The darts of an i-cell in a generalized map are those reached through all involutions but
    // alpha_i. For a vertex alpha_0 is left out, as it leads to the other end of the edge.
    const auto involutions = topology::orbit_indices(Dim::Zero);
    auto orbit = model.topology().orbit(dart, involutions);
    while (const auto next = orbit.next()) darts.push_back(*next);
    return darts;
}

// Holds one run of one surgery. The lists start empty and only grow as the steps run, so an
// instance serves for a single run. The corner and joint lists get their full length up front
// because the steps address them by the plan's indices.
class Execution {
public:
    Execution(ModelEdit& edit, const Surgery& surgery)
        : edit_(edit),
          surgery_(surgery),
          corner_darts_(surgery.corners.size()),
          joint_entries_(surgery.joints.size()) {}

    // Three readings come before the steps because the first step destroys what they need: the
    // loops as they were, the darts round the vertices to be consumed, and the solids that the cut
    // edges belong to.
    std::expected<SurgeryOutcome, BlendError> run() {
        auto directions = read_directions(model(), surgery_);
        if (!directions) return std::unexpected(directions.error());
        directions_ = std::move(*directions);
        collect_consumed_darts();
        collect_touched();
        // Each step relies on the ones before it. Joints are sewn after every new face has added
        // its entries, orientation needs the finished dart pairs, faces need the orientation, and
        // vertices need all corner darts. Retrimming comes last because it needs the registered
        // corners and the set of new edges.
        for (auto step :
             {&Execution::remove_cut_edges, &Execution::insert_joints, &Execution::bound_new_faces,
              &Execution::sew_joints, &Execution::orient, &Execution::register_edges, &Execution::register_faces,
              &Execution::register_vertices, &Execution::write_pcurves, &Execution::retrim}) {
            if (auto done = (this->*step)(); !done) return std::unexpected(done.error());
        }
        // Built after the last step, since retrim still adds faces. New faces keep the plan's
        // order; the touched faces and solids come from sets and are therefore sorted and free of
        // duplicates.
        return SurgeryOutcome{new_faces_, {faces_.begin(), faces_.end()}, {solids_.begin(), solids_.end()}};
    }

private:
    Model& model() { return edit_.model(); }
    const topology::GMap& map() { return edit_.model().topology(); }
    Dart alpha(std::size_t dim, Dart dart) { return map().alpha(dim, dart); }

    std::expected<void, BlendError> link(Dim dim, Dart a, Dart b) {
        if (auto linked = edit_.link(dim, a, b); !linked) return std::unexpected(BlendError(linked.error()));
        return {};
    }

    // Remembers the darts round each consumed vertex while its entry can still be looked up. Once
    // the cuts are opened the vertex may fall into several pieces, and register_vertices uses this
    // list to check that each piece received a corner. A key without an entry is skipped.
    void collect_consumed_darts() {
        for (const auto key : surgery_.consumed_vertices) {
            const auto* vertex = model().vertices().get(key);
            if (vertex == nullptr) continue;
            for (const Dart dart : vertex_darts(model(), vertex->dart)) consumed_darts_.push_back(dart);
        }
    }

    // Sets are used because several cuts can border the same face or solid. A dart that belongs to
    // no solid adds none, which is the case of a corner on a wire or free face.
    void collect_touched() {
        for (const auto& cut : surgery_.cuts) {
            for (const auto& side : cut.sides) {
                faces_.insert(side.face);
                if (const auto solid = model().solid_key(side.dart)) solids_.insert(*solid);
            }
        }
        for (const auto& joint : surgery_.joints) {
            if (!joint.insertion) continue;
            if (joint.insertion->face) faces_.insert(*joint.insertion->face);
            if (const auto solid = model().solid_key(joint.insertion->corner)) solids_.insert(*solid);
        }
    }

    // Opens each cut edge so that a new face can be put between its sides. The old entries go
    // first: after unlinking, one edge has become two, and register_edges gives each side an edge
    // of its own that names the old one as origin.
    std::expected<void, BlendError> remove_cut_edges() {
        for (const auto& cut : surgery_.cuts) static_cast<void>(edit_.remove_edge(cut.edge));
        for (const auto key : surgery_.consumed_vertices) static_cast<void>(edit_.remove_vertex(key));
        for (const auto& cut : surgery_.cuts) {
            const Dart dart = cut.sides[0].dart;
            // The two side darts must face each other across the edge, and so stand at the same
            // end of it. This also gives both sides the same first and second corner end.
            if (alpha(2, dart) != cut.sides[1].dart) {
                return std::unexpected(inconsistent("a cut's two sides are not sewn to each other"));
            }
            // Unlinking frees one dart and its alpha_2 partner, so an edge needs it at both ends.
            // With side darts a and b, the first pass parts a from b and the second parts their
            // alpha_0 images.
            for (const Dart end : {dart, alpha(0, dart)}) {
                if (auto unlinked = edit_.unlink(Dim::Two, end); !unlinked) {
                    return std::unexpected(BlendError(unlinked.error()));
                }
            }
        }
        for (const auto& cut : surgery_.cuts) {
            for (const auto& side : cut.sides) {
                if (const auto* open = side.ends.get_if<CutEnds::Open>()) {
                    // The side's dart stands at the first corner and its alpha_0 image at the
                    // second. Closed sides have no corners and are handled in register_edges.
                    corner_darts_.at(open->first).push_back(side.dart);
                    corner_darts_.at(open->second).push_back(alpha(0, side.dart));
                }
            }
        }
        return {};
    }

    // Splices a new edge into the boundary at a corner. Where d and o were joined by alpha_1, the
    // chain becomes d, x, y, o, with x and y as the two ends of the new edge.
    std::expected<void, BlendError> insert_joints() {
        for (std::size_t j = 0; j < surgery_.joints.size(); ++j) {
            const auto& joint = surgery_.joints[j];
            if (!joint.insertion) continue;
            const Dart d = joint.insertion->corner;
            const Dart o = alpha(1, d);
            // A dart that is its own alpha_1 image has no neighbour, so there is no second side to
            // splice between.
            if (o == d) return std::unexpected(inconsistent("an insertion names a corner that is not closed"));
            if (auto unlinked = edit_.unlink(Dim::One, d); !unlinked) {
                return std::unexpected(BlendError(unlinked.error()));
            }
            const Dart x = edit_.add_dart();
            const Dart y = edit_.add_dart();
            for (const auto& [a, b, dim] : {std::tuple{x, y, Dim::Zero}, {d, x, Dim::One}, {y, o, Dim::One}}) {
                if (auto linked = link(dim, a, b); !linked) return linked;
            }
            // The dart at the joint's first corner comes first in the pair. attach keeps the same
            // order, which lets sew_joints match first with first.
            joint_entries_[j].emplace_back(x, y);
            corner_darts_.at(joint.corners[0]).push_back(x);
            corner_darts_.at(joint.corners[1]).push_back(y);
            if (joint.insertion->face) {
                const auto flip = directions_.insertion_flips.find(j);
                VOREL_CHECK(flip != directions_.insertion_flips.end(), "no entry found for key");
                // A loop takes every second dart of the cycle. If it holds the alpha_0 image of d,
                // the walk goes on over d to x, so x is on the loop; if it holds d itself, the
                // next one is y.
                insertion_darts_[j] = flip->second ? x : y;
            }
        }
        return {};
    }

    // Builds the boundary of each new face from one dart pair per bound, links the pairs into
    // cycles, and then attaches each bound to its cut side or joint.
    std::expected<void, BlendError> bound_new_faces() {
        for (const auto& face : surgery_.new_faces) {
            const auto bounds = surgery::bounds_of(face);
            VOREL_CHECK(!bounds.empty(), "a new face has at least one bound");
            auto& pairs = pairs_.emplace_back();
            for (std::size_t k = 0; k < bounds.size(); ++k) {
                const Dart p = edit_.add_dart();
                const Dart q = edit_.add_dart();
                if (auto linked = link(Dim::Zero, p, q); !linked) return linked;
                pairs.emplace_back(p, q);
            }
            if (face.boundary.is<NewFaceBoundary::Band>()) {
                for (const auto& [p, q] : pairs) {
                    // Each edge of a band is closed, so its two ends meet each other and it forms
                    // a cycle alone.
                    if (auto linked = link(Dim::One, p, q); !linked) return linked;
                }
            } else {
                // The end of each bound meets the start of the next, and the modulo closes the
                // ring. With four bounds the last link joins the end of bound 3 to the start of
                // bound 0; with a single bound its own ends are joined.
                for (std::size_t k = 0; k < pairs.size(); ++k) {
                    if (auto linked = link(Dim::One, pairs[k].second, pairs[(k + 1) % pairs.size()].first); !linked) {
                        return linked;
                    }
                }
            }
            // Attaching waits until the pairs are linked by alpha_0, because a sew along dimension
            // two carries the alpha_0 partners along with the darts it is given.
            for (std::size_t k = 0; k < bounds.size(); ++k) {
                if (auto attached = attach(*bounds[k], pairs[k]); !attached) return attached;
            }
        }
        return {};
    }

    // Names the corners at a bound edge's two darts and meets its target:
    // a cut side is sewn at once, a joint waits for its other entry.
    std::expected<void, BlendError> attach(const Bound& bound, std::pair<Dart, Dart> pair) {
        // forward is the dart at the start of the target, whichever way the bound runs along it.
        // For a reversed bound that is the second dart of the pair.
        const Dart forward = bound.reversed ? pair.second : pair.first;
        const Dart other = bound.reversed ? pair.first : pair.second;
        if (const auto* joint = bound.target.get_if<BoundTarget::Joint>()) {
            const auto& planned = surgery_.joints.at(joint->joint);
            corner_darts_.at(planned.corners[0]).push_back(forward);
            corner_darts_.at(planned.corners[1]).push_back(other);
            joint_entries_.at(joint->joint).emplace_back(forward, other);
            return {};
        }
        const auto& target = *bound.target.get_if<BoundTarget::Side>();
        const auto& side = surgery_.cuts.at(target.cut).sides.at(target.side);
        if (const auto* open = side.ends.get_if<CutEnds::Open>()) {
            corner_darts_.at(open->first).push_back(forward);
            corner_darts_.at(open->second).push_back(other);
        }
        // Both darts stand at the side's first end, so the edges are joined without a twist.
        if (auto sewn = edit_.sew(Dim::Two, forward, side.dart); !sewn)
            return std::unexpected(BlendError(sewn.error()));
        return {};
    }

    std::expected<void, BlendError> sew_joints() {
        for (std::size_t j = 0; j < surgery_.joints.size(); ++j) {
            const auto& entries = joint_entries_[j];
            const bool inserted = surgery_.joints[j].insertion.has_value();
            // One entry from an insertion alone means that no new face borders the joint, so it
            // stays an outer edge of its face.
            if (entries.size() == 1 && inserted) continue;
            // Two entries are an insertion and a new face, or two new faces. A joint bordered by
            // one new face without an insertion, or by three entries, is refused.
            if (entries.size() != 2) {
                return std::unexpected(inconsistent("a joint is not bounded by one or two faces"));
            }
            if (auto sewn = edit_.sew(Dim::Two, entries[0].first, entries[1].first); !sewn) {
                return std::unexpected(BlendError(sewn.error()));
            }
        }
        return {};
    }

    // Keeps one state per new face. Where it is 1, register_faces takes the second dart of each
    // pair as the one on the face's loop, otherwise the first.
    std::expected<void, BlendError> orient() {
        auto states = orient_faces(model(), surgery_, pairs_, directions_, insertion_darts_);
        if (!states) return std::unexpected(states.error());
        states_ = std::move(*states);
        return {};
    }

    std::expected<void, BlendError> register_edges() {
        for (const auto& cut : surgery_.cuts) {
            for (const auto& side : cut.sides) {
                const EdgeKey key = edit_.add_edge_with_origin(topology::EdgeAttr{side.dart,
                                                                                  edge_curve(side.curve),
                                                                                  {}},
                                                               EditOrigin::from_many({EditKey(cut.edge)}));
                // Recorded so that retrim leaves these edges out.
                new_edges_.insert(key);
                if (side.ends.is<CutEnds::Closed>()) {
                    // A closed side has no corner, so no vertex will be registered on its 0-cell.
                    // The edge is made the owner of that cell instead.
                    edit_.own_cell(Dim::Zero, side.dart, topology::embedding::EntityOwner::edge(key));
                }
            }
        }
        for (std::size_t j = 0; j < surgery_.joints.size(); ++j) {
            const auto& joint = surgery_.joints[j];
            VOREL_CHECK(!joint_entries_[j].empty(), "a joint has at least one entry");
            // One entry is enough to name the edge, since sew_joints has already joined two
            // entries into one edge.
            new_edges_.insert(edit_.add_edge_with_origin(topology::EdgeAttr{joint_entries_[j].front().first,
                                                                            edge_curve(joint.curve),
                                                                            {}},
                                                         EditOrigin::from_many(joint.origin)));
        }
        return {};
    }

    // Registers each new face with its profiles, loops and pcurves, using the darts that orient
    // chose.
    std::expected<void, BlendError> register_faces() {
        for (std::size_t f = 0; f < surgery_.new_faces.size(); ++f) {
            const auto& face = surgery_.new_faces[f];
            const bool second = states_[f] == 1;
            const auto bounds = surgery::bounds_of(face);
            topology::PcurveMap pcurves;
            for (std::size_t k = 0; k < bounds.size(); ++k) {
                const Dart dart = second ? pairs_[f][k].second : pairs_[f][k].first;
                // Each pcurve is stored under the dart on the loop and must run from it. In state
                // 1 bound 0 is stored under its second dart with the pcurve reversed.
                pcurves.emplace(dart, reversed_if(bounds[k]->pcurve, second));
            }
            const auto seed = [&](std::size_t k) { return second ? pairs_[f][k].second : pairs_[f][k].first; };
            const auto origin = [&] { return EditOrigin::from_many(face.origin); };
            if (face.boundary.is<NewFaceBoundary::Band>()) {
                const Dart a = seed(0);
                const Dart b = seed(1);
                static_cast<void>(edit_.add_profile_with_origin(a, origin()));
                static_cast<void>(edit_.add_profile_with_origin(b, origin()));
                // Has to run before the pcurves are moved into the face below, as it reads the two
                // seed entries.
                auto loops = band_loops(face.surface, pcurves, a, b);
                const FaceKey key = edit_.add_face_with_origin(topology::FaceAttr::with_loops(face.surface,
                                                                                              std::move(loops),
                                                                                              std::move(pcurves)),
                                                               origin());
                // The cut needs the face's key, so it follows the registration of the face with
                // its two separate loops.
                if (auto cut = scaffold::cut_between_loops(edit_, key, a, b); !cut) {
                    return std::unexpected(BlendError(cut.error()));
                }
                new_faces_.push_back(key);
            } else {
                const Dart a = seed(0);
                static_cast<void>(edit_.add_profile_with_origin(a, origin()));
                new_faces_.push_back(edit_.add_face_with_origin(topology::FaceAttr::with_pcurves(face.surface, a, {},
                                                                                                 std::move(pcurves)),
                                                                origin()));
            }
        }
        return {};
    }

    std::expected<void, BlendError> register_vertices() {
        auto registered = register_corners(edit_, surgery_.corners, corner_darts_);
        if (!registered) return std::unexpected(registered.error());
        registered_ = std::move(*registered);
        // Each dart that stood round a consumed vertex must now lie in a cell that received a
        // corner. Otherwise that piece would be left with no vertex, as the old one is gone.
        for (const Dart dart : consumed_darts_) {
            if (!registered_.contains(model().cell_representative(dart, Dim::Zero))) {
                return std::unexpected(inconsistent("a piece of a consumed vertex was left without a corner"));
            }
        }
        return {};
    }

    std::expected<void, BlendError> write_pcurves() {
        for (std::size_t c = 0; c < surgery_.cuts.size(); ++c) {
            for (std::size_t s = 0; s < 2; ++s) {
                const auto& side = surgery_.cuts[c].sides[s];
                // The planned pcurve runs from the side's dart. If the loop uses the alpha_0 image
                // instead, the two darts differ and the pcurve is reversed.
                const Dart oriented = directions_.cut_darts.at(c)[s];
                write_pcurve(model(), side.face, oriented, reversed_if(side.pcurve, oriented != side.dart));
            }
        }
        for (std::size_t j = 0; j < surgery_.joints.size(); ++j) {
            const auto& insertion = surgery_.joints[j].insertion;
            if (!insertion || !insertion->pcurve || !insertion->face) continue;
            const auto dart = insertion_darts_.find(j);
            VOREL_CHECK(dart != insertion_darts_.end(), "no entry found for key");
            // insert_joints runs before attach, so the front entry is the inserted pair x, y. A
            // loop that uses x takes the planned pcurve as it is, and one that uses y takes it
            // reversed.
            const bool forward = dart->second == joint_entries_[j].front().first;
            write_pcurve(model(), *insertion->face, dart->second, reversed_if(*insertion->pcurve, !forward));
        }
        return {};
    }

    // Adjusts the older edges that end at a new corner. Their ends may have moved, so their
    // pcurves are recomputed on each face that they border, and those faces count as touched.
    std::expected<void, BlendError> retrim() {
        // An edge with a new corner at both ends is met twice in the walk; the set makes it be
        // retrimmed once.
        std::set<EdgeKey> moved;
        for (const auto& [vertex, corner] : registered_) {
            for (const Dart dart : vertex_darts(model(), vertex)) {
                const auto edge = model().get_key<model::Cell1>(model().cell_representative(dart, Dim::One));
                if (edge && !new_edges_.contains(*edge)) moved.insert(*edge);
            }
        }
        for (const EdgeKey edge : moved) {
            for (const auto& [face, dart] : edge_face_darts(model(), edge)) {
                auto pcurve = retrimmed_pcurve(model(), edge, face, dart);
                if (!pcurve) return std::unexpected(pcurve.error());
                write_pcurve(model(), face, dart, std::move(*pcurve));
                faces_.insert(face);
            }
        }
        return {};
    }

    ModelEdit& edit_;
    const Surgery& surgery_;
    Directions directions_;
    std::vector<Dart> consumed_darts_;
    // Indexed by planned corner: the darts that end on it, gathered while linking and read by
    // register_corners.
    std::vector<std::vector<Dart>> corner_darts_;
    // Indexed by joint: the dart pairs that lie along it, each with the dart at the joint's first
    // corner in front.
    std::vector<std::vector<std::pair<Dart, Dart>>> joint_entries_;
    // Per joint inserted into a face, the one of its two new darts that lies on that face's loop.
    InsertionFaceDarts insertion_darts_;
    FaceDartPairs pairs_;
    std::vector<std::uint8_t> states_;
    std::unordered_set<EdgeKey> new_edges_;
    // The representative dart of each corner's 0-cell, with the corner's index.
    std::map<Dart, std::size_t> registered_;
    std::vector<FaceKey> new_faces_;
    std::set<FaceKey> faces_;
    std::set<SolidKey> solids_;
};

}  // namespace

// Must be called before the first edit, since it asks for the loops as the model has them. A cut
// side or insertion that is not on its named face ends it with an error before anything is
// changed.
std::expected<Directions, BlendError> read_directions(const Model& model, const Surgery& surgery) {
    FaceBoundaries boundaries(model);
    Directions directions;
    for (const auto& cut : surgery.cuts) {
        std::array<Dart, 2> oriented{};
        for (std::size_t s = 0; s < 2; ++s) {
            const auto& side = cut.sides[s];
            const Dart partner = model.topology().alpha(0, side.dart);
            if (boundaries.contains(side.face, side.dart)) {
                oriented[s] = side.dart;
            } else if (boundaries.contains(side.face, partner)) {
                oriented[s] = partner;
            } else {
                return std::unexpected(inconsistent("a cut side is not on its face's boundary"));
            }
        }
        directions.cut_darts.push_back(oriented);
    }
    for (std::size_t j = 0; j < surgery.joints.size(); ++j) {
        const auto& insertion = surgery.joints[j].insertion;
        if (!insertion || !insertion->face) continue;
        const Dart corner = insertion->corner;
        // Tests the alpha_0 image of the corner dart first; the answer decides in insert_joints
        // which of the two new darts continues the loop.
        if (boundaries.contains(*insertion->face, model.topology().alpha(0, corner))) {
            directions.insertion_flips[j] = true;
        } else if (boundaries.contains(*insertion->face, corner)) {
            directions.insertion_flips[j] = false;
        } else {
            return std::unexpected(inconsistent("an insertion's corner is not on its face's boundary"));
        }
    }
    return directions;
}

std::expected<SurgeryOutcome, BlendError> execute(ModelEdit& edit, const Surgery& surgery) {
    return Execution(edit, surgery).run();
}

}  // namespace vorel::builders::blend::execute
