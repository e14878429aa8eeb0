#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "builders/loft/loft_error.h"
#include "builders/loft/sections.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "geometry/vector3.h"
#include "model/model.h"
#include "model/views/profile_curve.h"
#include "topology/edit/edit_key.h"

// What a loft reads before it creates any cell: its sections turned to run
// one way from matching seams, cut at one common list of breakpoints and
// regrouped into columns ready for skinning.
//
// Growth: every corner of every section becomes a breakpoint of all of
// them, so n sections of m corners that do not line up give about n * m
// columns, each skinned through all n sections.
namespace vorel::builders::loft {

// The two end points of one piece of a section, in its direction.
using PieceEnds = std::pair<geometry::Point3, geometry::Point3>;

template <class Section>
struct LoftPlan {
    // The run in input order.
    std::vector<Section> sections;
    // The first and the last section.
    std::pair<Section, Section> ends;
    // Column j holds piece j of every section in run order, as NURBS curves
    // sharing degree and knots.
    std::vector<std::vector<geometry::dim3::nurbs::NurbsCurve>> columns;
    // The end points of each piece of the first and of the last section.
    std::pair<std::vector<PieceEnds>, std::vector<PieceEnds>> seams;
    // The first and the last section's point at 0 when their first part
    // begins at a corner.
    std::pair<std::optional<geometry::Point3>, std::optional<geometry::Point3>> seam_points;
    // One key per section, in run order.
    std::vector<topology::edit::EditKey> lineage;
    // The centre of the last section's pieces minus that of the first's.
    geometry::Vector3 direction;
    // The first section turns positively about the direction.
    bool forward = false;
    // A closed run cut into one column only (a band).
    bool single_column = false;
    // The degree across the sections.
    std::size_t v_degree = 0;
    // The v parameter of each section on every column's surface, shared by
    // all columns so that neighbouring ones meet along their common side.
    std::vector<double> v_parameters;

    // Reads the run: every section into a curve, directions agreed, closed
    // seams aligned to the first, all cut at `breakpoint_union`, the columns
    // made compatible. `v_degree` absent means min(n - 1, 3). Errors, the
    // first ending the read: TooFewSections; those of `read_section`;
    // SectionNotOneTraversal for an alignment failure (always section 0) or
    // a cut; SkinningFailed (column 0, reason SkinningDegreeTooHigh) for a
    // degree not below n; those of `compatible_column`; SkinningFailed (the
    // column, reason that of `skinning_parameters`) for a column whose
    // sections do not move apart. Only reads the model.
    [[nodiscard]] static std::expected<LoftPlan, LoftError> read(const model::Model& model,
                                                                 std::vector<Section> sections,
                                                                 std::optional<std::size_t> v_degree);
};

extern template struct LoftPlan<OpenSection>;
extern template struct LoftPlan<CappedSection>;

// The sorted normalised breakpoints of all curves, the first exactly 0 and
// the last exactly 1: every corner, and the end of every open curve, with
// values closer than 1e-9 mm along the shortest curve merged into their
// mean, and so are corners of different curves closer than 1e-7 mm.
[[nodiscard]] std::vector<double> breakpoint_union(std::span<const model::views::ProfileCurve> curves);

// `breakpoints` (of `breakpoint_union(curves)`) as `curve` is cut at them:
// the inner breakpoint nearest each of its corners moved onto the corner
// where it lies within 1e-7 mm along the shortest curve, so that its pieces
// end at its own corners; unchanged if the moves would break the order.
[[nodiscard]] std::vector<double> own_breakpoints(const model::views::ProfileCurve& curve,
                                                  std::span<const double> breakpoints,
                                                  std::span<const model::views::ProfileCurve> curves);

// Piece `column` of every section as NURBS curves of one degree and one knot
// vector, in run order. Errors: SkinningFailed (the NURBS error, the column,
// `sections`) for a piece that cannot be converted (a helix) or a list that
// cannot be made compatible.
[[nodiscard]] std::expected<std::vector<geometry::dim3::nurbs::NurbsCurve>, LoftError> compatible_column(
    std::span<const std::vector<geometry::dim3::TrimmedCurve>> pieces, std::size_t column, std::size_t sections);

// The points at the start and at the end of each piece's interval.
[[nodiscard]] std::vector<PieceEnds> seams(std::span<const geometry::dim3::TrimmedCurve> pieces);

// The mean of the pieces' start points.
[[nodiscard]] geometry::Point3 center(std::span<const geometry::dim3::TrimmedCurve> pieces);

}  // namespace vorel::builders::loft
