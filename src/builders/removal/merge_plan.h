#pragma once

#include <array>
#include <expected>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "builders/removal/cell_removal_error.h"
#include "builders/removal/profile_lookup.h"
#include "builders/removal/removal_pairs.h"
#include "geometry/dim2/axis2.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"
#include "topology/face_attr.h"
#include "topology/face_boundary.h"

namespace vorel::builders::removal {

using geometry::dim2::Axis2;
using topology::FaceKey;
using topology::ProfileKey;

// How the cells around a removed vertex or edge merge. The order of the
// variants is fixed: the healing edge pass reads the index.
struct MergePlan : support::VariantAccess<MergePlan> {
    // 0. A vertex between two edges goes; `second` merges into `first`, the
    // smaller key.
    struct JoinEdges {
        topology::EdgeKey first;
        topology::EdgeKey second;
        friend bool operator==(const JoinEdges&, const JoinEdges&) = default;
    };
    // 1. An edge between two faces whose loops join; `carried` are the
    // absorbed face's other loop seeds.
    struct MergeFaces {
        std::vector<Dart> carried;
        FaceKey survivor;
        FaceKey absorbed;
        ProfileKey survivor_profile;
        ProfileKey absorbed_profile;
        friend bool operator==(const MergeFaces&, const MergeFaces&) = default;
    };
    // 2. Two faces merge and both loops through the edge vanish: the
    // survivor keeps `outer_seed` and `kept_inner` and gains `carried`.
    struct MergeFacesRebuildLoops {
        std::vector<Dart> kept_inner;
        std::vector<Dart> carried;
        FaceKey survivor;
        FaceKey absorbed;
        ProfileKey survivor_profile;
        ProfileKey absorbed_profile;
        Dart outer_seed;
        friend bool operator==(const MergeFacesRebuildLoops&, const MergeFacesRebuildLoops&) = default;
    };
    // 3. Loops of one face join into one seeded at `seed`; `seeds` is the
    // face's new seed list, `reseeded_faces` the other faces seeded on the
    // edge with whether that seed runs against the anchor.
    struct MergeLoops {
        std::vector<Dart> seeds;
        std::vector<std::pair<FaceKey, bool>> reseeded_faces;
        FaceKey face;
        ProfileKey profile;
        std::optional<ProfileKey> merged_profile;
        Dart seed;
        friend bool operator==(const MergeLoops&, const MergeLoops&) = default;
    };
    // 4. An inner loop vanishes with the edge.
    struct DropInnerLoop {
        std::vector<ProfileKey> doomed_profiles;
        std::vector<FaceKey> doomed_faces;
        std::vector<Dart> kept_seeds;
        FaceKey face;
        friend bool operator==(const DropInnerLoop&, const DropInnerLoop&) = default;
    };
    // 5. The face on a closed surface loses its last loop and becomes
    // closed at `anchor`.
    struct CloseFace {
        std::vector<ProfileKey> doomed_profiles;
        std::vector<FaceKey> doomed_faces;
        FaceKey face;
        Dart anchor;
        friend bool operator==(const CloseFace&, const CloseFace&) = default;
    };
    // 6. The remaining loop wraps around `axis` and caps the pole beyond it;
    // `side` is true when the face's region lies towards the high end across
    // the axis (the pole there is the one capped).
    struct CapLoop {
        std::vector<topology::LoopDefinition> loops;
        FaceKey face;
        ProfileKey profile;
        Dart seed;
        Axis2 axis = Axis2::U;
        bool side = false;
        friend bool operator==(const CapLoop&, const CapLoop&) = default;
    };
    // 7. One loop becomes two loops wrapping around `axis`.
    struct SplitWrapping {
        std::vector<topology::LoopDefinition> loops;
        FaceKey face;
        ProfileKey profile;
        std::array<Dart, 2> seeds;
        Axis2 axis = Axis2::U;
        friend bool operator==(const SplitWrapping&, const SplitWrapping&) = default;
    };

    // 8. A loop that wrapped around `axis` before the removal (a rim with a
    // seam run out from it and back) still does, from `seed`.
    struct KeepWrapping {
        std::vector<topology::LoopDefinition> loops;
        FaceKey face;
        ProfileKey profile;
        Dart seed;
        Axis2 axis = Axis2::U;
        friend bool operator==(const KeepWrapping&, const KeepWrapping&) = default;
    };

    // 9. On a plane, one loop becomes two, `seeds` in `loops` (the face's
    // loops after the removal): a bridge from an outer loop to a hole that
    // joined them goes, or one between two holes.
    struct SplitLoop {
        std::vector<topology::LoopDefinition> loops;
        FaceKey face;
        ProfileKey profile;
        std::array<Dart, 2> seeds;
        friend bool operator==(const SplitLoop&, const SplitLoop&) = default;
    };

    // 10. A loop wrapping around the face's support becomes the loop that
    // still wraps from seeds[0] and a hole from seeds[1], `loops` the face's
    // loops after the removal: a cut run from a rim to a hole and back (as
    // a file writes a band's seam round its holes) goes.
    struct SplitOffHole {
        std::vector<topology::LoopDefinition> loops;
        FaceKey face;
        ProfileKey profile;
        std::array<Dart, 2> seeds;
        friend bool operator==(const SplitOffHole&, const SplitOffHole&) = default;
    };

    using Variant = std::variant<JoinEdges, MergeFaces, MergeFacesRebuildLoops, MergeLoops, DropInnerLoop, CloseFace,
                                 CapLoop, SplitWrapping, KeepWrapping, SplitLoop, SplitOffHole>;
    Variant value;

    template <class Kind>
        requires std::is_constructible_v<Variant, Kind&&> && (!std::is_same_v<std::remove_cvref_t<Kind>, MergePlan>)
    MergePlan(Kind&& kind) : value(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

    friend bool operator==(const MergePlan&, const MergePlan&) = default;

    // Plans the loops of `face` around the removed edge (darts `edge_darts`,
    // set `edge_set`, asked for at `dart`) that has that face on both sides,
    // with the removal's new links `pairs`, reading profiles through
    // `profiles`. Never changes the model.
    [[nodiscard]] static std::expected<MergePlan, CellRemovalError> loops(
        const model::Model& model, ProfileLookup& profiles, Dart dart, std::span<const Dart> edge_darts,
        const DartSet& edge_set, std::span<const DartPair> pairs, FaceKey face);
};

// How far the pcurves of `darts` in `face` travel along `axis`: the sum of
// (end - start) along it, from negative zero; darts without a pcurve add
// nothing. The sum runs in the order of `darts`.
[[nodiscard]] double travel_along(const topology::FaceAttr& face, std::span<const Dart> darts, Axis2 axis);

// The seed of a face left without loops: its closed seed or first loop
// seed, moved across alpha_0 when the face's normal opposes its support's at
// the middle of the support's domain.
[[nodiscard]] Dart unbounded_anchor(const model::Model& model, FaceKey key, const topology::FaceAttr& face);

}  // namespace vorel::builders::removal
