// Copying the cells of another model's entity into this model.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/model.h"
#include "support/check.h"
#include "topology/edit/edit_key.h"
#include "topology/gmap.h"

namespace vorel::model {
namespace {

using topology::Dim;
using topology::embedding::OwnerKeyMaps;
using DartMap = std::unordered_map<Dart, Dart>;
using DartSet = std::unordered_set<Dart>;

// The involutions that a walk follows for each kind of record: a wire stays within alpha 0 and 1,
// a face also crosses alpha 3 to its other side, and a shell crosses alpha 2 from face to face but
// not alpha 3.
constexpr std::array<std::size_t, 2> wire_involutions{0, 1};
constexpr std::array<std::size_t, 3> face_involutions{0, 1, 3};
constexpr std::array<std::size_t, 3> shell_involutions{0, 1, 2};

// Breadth-first orbit walks over one map that share one visited mask: each
// walk unmarks what it marked before it returns, so examining every record
// of a large source allocates the mask once. Darts come in the order of
// `GMap::orbit`, and a walk stops as soon as its visitor asks.
class OrbitWalker {
public:
    // The mask has one entry per dart of the map at this moment, so the map must not gain darts
    // while the walker is in use.
    explicit OrbitWalker(const topology::GMap& map) : map_(&map), marks_(map.dart_count(), 0) {}

    // The first dart of the orbit of `seed` under `involutions`, in walk
    // order, for which `stop` holds; none when no dart does.
    template <class Stop>
    std::optional<Dart> find(Dart seed, std::span<const std::size_t> involutions, Stop&& stop) {
        std::optional<Dart> found;
        mark(seed);
        for (std::size_t next = 0; next < walked_.size(); ++next) {
            // Copied, not referenced, because mark() appends to `walked_` within the loop and may
            // move its storage.
            const Dart dart = walked_[next];
            if (stop(dart)) {
                found = dart;
                break;
            }
            for (std::size_t involution : involutions) {
                const Dart image = map_->alpha(involution, dart);
                // A dart is marked when it is queued, not when it is visited, so it enters the
                // list once even if several darts lead to it. An involution that maps a dart to
                // itself adds nothing for the same reason.
                if (marks_.at(image.value) == 0) mark(image);
            }
        }
        // `walked_` is both the queue and the list of marks to undo, so clearing costs as much as
        // the walk did and not as much as the whole map. It also covers darts that were queued but
        // not visited when the walk stopped early.
        for (Dart dart : walked_) marks_[dart.value] = 0;
        walked_.clear();
        return found;
    }

    // The first selected dart of the dim-cell of `dart`, the dart itself
    // first (as `copied_cell_dart` finds it).
    std::optional<Dart> first_selected(Dart dart, Dim dim, const DartSet& selection) {
        const auto involutions = topology::orbit_indices(dim);
        return find(dart, involutions, [&selection](Dart d) { return selection.contains(d); });
    }

    // Whether every dart of the orbit of `dart` under `involutions` is selected.
    bool is_whole_orbit_selected(Dart dart, std::span<const std::size_t> involutions, const DartSet& selection) {
        // Looks for a dart that is not selected, so the walk ends at the first one missing and
        // runs through the whole orbit only when the answer is yes.
        return !find(dart, involutions, [&selection](Dart d) { return !selection.contains(d); });
    }

private:
    void mark(Dart dart) {
        VOREL_CHECK(dart.value < marks_.size(),
                    "index out of range: " + dart.debug() + " in a map of " + std::to_string(marks_.size()) + " darts");
        marks_[dart.value] = 1;
        walked_.push_back(dart);
    }

    const topology::GMap* map_;
    std::vector<std::uint8_t> marks_;
    std::vector<Dart> walked_;
};

// For darts that must have been copied. Where a dart may lack an image, the callers test the
// selection or use find instead.
Dart image_of(const DartMap& darts, Dart source) {
    const auto found = darts.find(source);
    VOREL_CHECK(found != darts.end(), "merged dart reference must have a remapped dart");
    return found->second;
}

// The state of one merge of a selection of `source` into `target`.
class Merge {
public:
    Merge(Model& target, const MergeSelection& selection)
        : target_(target), source_(*selection.model), walker_(source_.topology()), top_(selection.top) {
        selected_.reserve(selection.darts.size());
        images_.reserve(selection.darts.size());
        for (Dart dart : selection.darts) {
            // A repeated dart is kept once, at its first place: 4, 2, 4 gives the order 4, 2.
            // Without this, copy_darts would add a second dart to the target that no image refers
            // to.
            if (selected_.insert(dart).second) order_.push_back(dart);
        }
    }

    // The darts come first, as every later step looks up their images, and the embedding comes
    // last, as it needs the key maps that the copy steps fill. The seed must be one of the
    // selected darts, or the final lookup fails its check.
    Dart run(Dart seed) {
        copy_darts();
        copy_vertices();
        copy_edges();
        copy_profiles();
        // The top dimension limits which records are considered: below Two no faces are copied,
        // and sheets and solids only at Three, even if the selection happens to cover their
        // orbits.
        if (top_ >= Dim::Two) copy_faces();
        if (top_ == Dim::Three) {
            copy_sheets();
            copy_solids();
        }
        target_.edit_embedding().extend_remapped(source_.embedding(), images_, keys_);
        target_.invalidate_derived_indexes();
        return image_of(images_, seed);
    }

private:
    // New darts in selection order, then the links among them. The derived
    // data is dropped once: nothing rebuilds it while the map grows.
    void copy_darts() {
        auto& map = target_.edit_topology();
        // A pass of its own, because a link can point to a dart that comes later in the order and
        // its image has to exist by then.
        for (Dart dart : order_) images_.emplace(dart, map.add_dart());
        const auto& from = source_.topology();
        for (Dart dart : order_) {
            const Dart image = images_.at(dart);
            for (std::size_t i = 0; i < 4; ++i) {
                const Dart partner = from.alpha(i, dart);
                const bool linked = selected_.contains(partner);
                // A partner outside the selection leaves the image linked to itself, that is free.
                // Say 3 became 10 and 4 became 11: alpha 0 taking 3 to 4 makes alpha 0 take 10 to
                // 11, while alpha 2 taking 3 to an unselected 9 makes alpha 2 take 10 to itself.
                map.set_alpha(i, image, linked ? image_of(images_, partner) : image);
            }
        }
    }

    void log_copy(topology::edit::EditKey key, topology::edit::EditKey source, const topology::StandardDatum& data) {
        target_.record_copied_or_derived_attribute(key, source, data.has_value());
    }

    void copy_vertices() {
        for (const auto& [key, vertex] : source_.vertices()) {
            // One selected dart of the cell is enough for vertices and edges, as a part of the
            // source still needs its corner points and edges. The record's own dart may be
            // unselected, so the walk looks for one that was copied.
            const auto copied = walker_.first_selected(vertex.dart, Dim::Zero, selected_);
            if (!copied) continue;
            auto copy = vertex;
            // The representative is taken in the target map, so the links from copy_darts must be
            // in place. The source's choice of dart cannot be carried over, since the copied cell
            // may hold fewer darts.
            copy.dart = target_.topology().cell_representative(image_of(images_, *copied), Dim::Zero);
            const auto new_key = target_.edit_vertices().insert(std::move(copy));
            log_copy(new_key, key, vertex.data);
            keys_.vertices.emplace(key, new_key);
        }
    }

    void copy_edges() {
        for (const auto& [key, edge] : source_.edges()) {
            const auto copied = walker_.first_selected(edge.dart, Dim::One, selected_);
            if (!copied) continue;
            auto copy = edge;
            copy.dart = image_of(images_, *copied);
            const auto new_key = target_.edit_edges().insert(std::move(copy));
            log_copy(new_key, key, edge.data);
            keys_.edges.emplace(key, new_key);
        }
    }

    void copy_profiles() {
        for (const auto& [key, profile] : source_.profiles()) {
            // Unlike vertices and edges, a profile is copied only if its whole wire is selected; a
            // wire cut by the selection gets no record. No key is kept for the embedding, as
            // owners do not name profiles.
            if (!walker_.is_whole_orbit_selected(profile.dart, wire_involutions, selected_)) continue;
            const auto new_key = target_.edit_profiles().insert({image_of(images_, profile.dart), profile.data});
            log_copy(new_key, key, profile.data);
        }
    }

    void copy_faces() {
        for (const auto& [key, face] : source_.faces()) {
            // Tests the orbit of the face's seed only. Curves of darts that were not copied are
            // dropped one by one further down.
            if (!walker_.is_whole_orbit_selected(face.seed(), face_involutions, selected_)) continue;
            // The curves start out empty and are added after retain_mapped, keyed by the target's
            // darts. Copying them with the rest would mix in keys that belong to the source's map.
            topology::FaceAttr copy{face.surface, face.data, face.boundary, {}};
            copy.retain_mapped(images_);
            for (const auto& [dart, pcurve] : face.pcurves) {
                const auto image = images_.find(dart);
                if (image != images_.end()) copy.pcurves.emplace(image->second, pcurve);
            }
            const auto new_key = target_.edit_faces().insert(std::move(copy));
            log_copy(new_key, key, face.data);
            keys_.faces.emplace(key, new_key);
        }
    }

    // Not const, because the walk writes to the shared mask even though it restores it.
    bool is_shell_selected(Dart dart) { return walker_.is_whole_orbit_selected(dart, shell_involutions, selected_); }

    void copy_sheets() {
        for (const auto& [key, sheet] : source_.sheets()) {
            if (!is_shell_selected(sheet.root)) continue;
            const auto new_key = target_.edit_sheets().insert({image_of(images_, sheet.root), sheet.data});
            log_copy(new_key, key, sheet.data);
        }
    }

    void copy_solids() {
        for (const auto& [key, solid] : source_.solids()) {
            if (!is_shell_selected(solid.outer_shell)) continue;
            topology::SolidAttr copy{solid.data, image_of(images_, solid.outer_shell), std::nullopt};
            if (solid.inner_shells) {
                // Keeps the difference between no list and an empty one: a solid with two inner
                // shells of which one is fully selected gets a list of one, and with neither
                // selected it gets an empty list.
                copy.inner_shells.emplace();
                for (Dart shell : *solid.inner_shells) {
                    if (is_shell_selected(shell)) copy.inner_shells->push_back(image_of(images_, shell));
                }
            }
            const auto new_key = target_.edit_solids().insert(std::move(copy));
            log_copy(new_key, key, solid.data);
            keys_.solids.emplace(key, new_key);
        }
    }

    Model& target_;
    const Model& source_;
    // Declared after `source_` because its constructor reads that model's map, and members are
    // initialized in the order of declaration.
    OrbitWalker walker_;
    Dim top_;
    std::vector<Dart> order_;
    DartSet selected_;
    // From source darts to the target's new darts. It is complete once copy_darts returns and is
    // only read after that.
    DartMap images_;
    OwnerKeyMaps keys_;
};

}  // namespace

Dart Model::merge(const MergeSelection& selection) {
    // Must come before Merge is built, whose constructor dereferences the pointer.
    VOREL_CHECK(selection.model != nullptr, "a merge selection names its source model");
    // The copy steps insert into the target's stores while they iterate over the source's, and the
    // walker's mask is sized for a source map that does not grow; neither would hold if both were
    // the same model.
    VOREL_CHECK(selection.model != this, "a model merges cells of another model, not its own");
    return Merge(*this, selection).run(selection.seed);
}

}  // namespace vorel::model
