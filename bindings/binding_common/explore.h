#pragma once

// The handles behind the Python cell classes: a shared model, the key of one
// cell and one dart of it. A handle is validated against its model before
// every query that reads topology and only then turned into a view.

#include <expected>
#include <span>
#include <vector>

#include "binding_common/explore_error.h"
#include "binding_common/shared_model.h"
#include "model/views/edge.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/profile.h"
#include "model/views/sheet.h"
#include "model/views/solid.h"
#include "model/views/vertex.h"
#include "topology/cell_key.h"
#include "topology/dart.h"

namespace vorel::binding_common {

using topology::Dart;

template <class T>
using ExploreResult = std::expected<T, ExploreError>;

// The Missing error of a handle named by its dart's decimal text.
[[nodiscard]] ExploreError missing_at(const char* kind, Dart dart);
// The Missing error of a handle named by its key's text.
template <class Key>
[[nodiscard]] ExploreError missing_key(const char* kind, Key key) {
    return ExploreError::Missing{kind, key.debug()};
}

// Any dart of the vertex's 0-cell.
struct SharedVertex {
    SharedModel model;
    topology::VertexKey key;
    Dart dart;

    // The vertex view when the dart's 0-cell carries this key; else Missing
    // "vertex" with the dart.
    [[nodiscard]] ExploreResult<model::views::Vertex> view() const;
};

// A dart of the edge's 1-cell, from which validation classifies the edge.
struct SharedEdge {
    SharedModel model;
    topology::EdgeKey key;
    Dart dart;

    // The edge classified from the dart when its 1-cell carries this key;
    // else Missing "edge" with the dart.
    [[nodiscard]] ExploreResult<model::views::Edge> view() const;
    // As `view`, then Missing "bounded edge" with the dart unless the ends
    // are two different vertices.
    [[nodiscard]] ExploreResult<model::views::BoundedEdge> bounded() const;
};

// A dart of the profile's wire.
struct SharedProfile {
    SharedModel model;
    topology::ProfileKey key;
    Dart dart;

    // The profile view when the dart's wire carries this key; else Missing
    // "profile" with the dart.
    [[nodiscard]] ExploreResult<model::views::Profile> view() const;
};

// The first dart of a face loop; the key is the profile on that dart, or
// the null key (version 1) when none is registered there.
struct SharedLoop {
    SharedModel model;
    topology::ProfileKey key;
    Dart dart;

    // A handle on the loop's first dart. An empty loop is an internal failure.
    [[nodiscard]] static SharedLoop from_view(const SharedModel& model, const model::views::Loop& loop);

    // The first loop of the dart's face (outer loops first) that starts at
    // the dart; Missing "loop face" when no face holds the dart, Missing
    // "loop" when no loop of it starts there. The key is not consulted.
    [[nodiscard]] ExploreResult<model::views::Loop> view() const;
};

// A dart of the face; its side fixes the orientation the handle sees.
struct SharedFace {
    SharedModel model;
    topology::FaceKey key;
    Dart dart;

    // A handle on the face's seed, or on the seed's alpha_0 image for a
    // reversed view, so that validating it gives the view's orientation
    // back. A key the model does not hold is an internal failure.
    [[nodiscard]] static SharedFace from_view(const SharedModel& model, const model::views::Face& face);

    // The face oriented by the dart when its 2-cell carries this key; else
    // Missing "face" with the key.
    [[nodiscard]] ExploreResult<model::views::Face> view() const;
};

// Any dart of the sheet.
struct SharedSheet {
    SharedModel model;
    topology::SheetKey key;
    Dart dart;

    // The sheet view when the dart itself lies on this sheet; else Missing
    // "sheet" with the key.
    [[nodiscard]] ExploreResult<model::views::Sheet> view() const;
};

// Any dart of the shell, which is registered as a sheet.
struct SharedShell {
    SharedModel model;
    topology::SheetKey key;
    Dart dart;

    // As `SharedSheet::view`, with Missing "shell".
    [[nodiscard]] ExploreResult<model::views::Sheet> view() const;
};

// A dart of one of the solid's shells.
struct SharedSolid {
    SharedModel model;
    topology::SolidKey key;
    Dart dart;

    // The solid view when the dart's 3-cell carries this key; else Missing
    // "solid" with the key.
    [[nodiscard]] ExploreResult<model::views::Solid> view() const;
    // The solid's edges, outer shell first and each once, with the key and
    // dart of each classified view.
    [[nodiscard]] ExploreResult<std::vector<SharedEdge>> edges() const;
    // The solid's faces, outer shell first and each once (`SharedFace::from_view`).
    [[nodiscard]] ExploreResult<std::vector<SharedFace>> faces() const;
};

// Validates the tool handles of a Boolean in their given order; the first
// that fails ends the check with its error.
[[nodiscard]] ExploreResult<void> validate_solid_tools(std::span<const SharedSolid> tools);
[[nodiscard]] ExploreResult<void> validate_face_tools(std::span<const SharedFace> tools);

}  // namespace vorel::binding_common
