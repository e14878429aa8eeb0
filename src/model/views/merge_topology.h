#pragma once

// What each copyable view hands to `Model::merge` and `isolate`: the darts
// of its cells in copy order and the dart whose copy names the copied entity.
// A vertex is copied through a plain selection of its 0-cell.

#include "model/merge_selection.h"

namespace vorel::model::views {

struct Edge;
class EdgeCore;
class Face;
class Profile;
class Sheet;
class Solid;

// The edge's 1-cell, breadth-first from the view's dart, seeded there, so
// that the copy keeps the view's direction.
[[nodiscard]] MergeSelection merge_topology(const EdgeCore& edge);
[[nodiscard]] MergeSelection merge_topology(const Edge& edge);
// The face's region (`Face::region_darts`), seeded at the face's seed, or
// at the seed's alpha_0 partner when the view is reversed.
[[nodiscard]] MergeSelection merge_topology(const Face& face);
// The profile walk from the view's dart, in walk order: from a dart in the
// middle of an open chain only the part ahead of it.
[[nodiscard]] MergeSelection merge_topology(const Profile& profile);
// The component of the sheet's shell that holds the view's dart.
[[nodiscard]] MergeSelection merge_topology(const Sheet& sheet);
// The components of the outer shell, then of each inner shell in stored
// order, then the rest of the shells' volumes (the cut faces that join
// voids to the outer shell), each dart once; seeded at the view's dart.
[[nodiscard]] MergeSelection merge_topology(const Solid& solid);

}  // namespace vorel::model::views
