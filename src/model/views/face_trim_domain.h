#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "geometry/dim2/intersections/intersect_curves.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/point2.h"
#include "geometry/vector2.h"
#include "model/views/unwrapped_face_domain.h"
#include "support/variant_access.h"

namespace vorel::model::views {

class Face;

// Where a curve meets one boundary piece of a face's trim: the normalised
// parameter on the curve (clamped to [0, 1]), the piece as loop and piece
// indices into the domain's loops, and whether it is an end of a stretch
// along the piece rather than a point where they cross or touch.
struct TrimCrossing {
    double t = 0.0;
    std::size_t loop = 0;
    std::size_t piece = 0;
    bool overlap_end = false;

    friend bool operator==(const TrimCrossing&, const TrimCrossing&) = default;
};

// Why the crossings of a curve with a face's trim are not known: a curve
// search failed, or one ran out of its budget, so that crossings may be
// missing (`reasons` holds why).
struct TrimCrossingError : support::VariantAccess<TrimCrossingError> {
    struct Search {
        geometry::dim2::intersections::IntersectionError error;
        friend bool operator==(const Search&, const Search&) = default;
    };
    struct Incomplete {
        geometry::dim2::intersections::IncompleteReasons reasons;
        friend bool operator==(const Incomplete&, const Incomplete&) = default;
    };

    using Variant = std::variant<Search, Incomplete>;
    Variant value;

    friend bool operator==(const TrimCrossingError&, const TrimCrossingError&) = default;
};

// Where a parameter point lies against a face: inside or outside with the
// distance to the nearest boundary polyline, or on a boundary piece.
struct TrimClassification : support::VariantAccess<TrimClassification> {
    struct Inside {
        double distance = 0.0;
        friend bool operator==(const Inside&, const Inside&) = default;
    };
    struct Outside {
        double distance = 0.0;
        friend bool operator==(const Outside&, const Outside&) = default;
    };
    // Within the tolerance of a piece of loop `loop` (an index into the
    // domain's loops); `t` is the normalised parameter on that piece's
    // pcurve, in [0, 1].
    struct OnBoundary {
        std::size_t loop = 0;
        double t = 0.0;
        friend bool operator==(const OnBoundary&, const OnBoundary&) = default;
    };

    using Variant = std::variant<Inside, Outside, OnBoundary>;
    Variant value;

    friend bool operator==(const TrimClassification&, const TrimClassification&) = default;
};

// A face's parameter domain for classifying many points: its boundary
// unwrapped into one chart, one closed polyline per loop sampled once, and
// the periodic images of each point tested against them. Owns its data; no
// reference into the model.
class FaceTrimDomain {
public:
    // The chart depth of the boundary polylines: at most 2^20 + 1 points per
    // piece, whatever the curve.
    static constexpr std::size_t polyline_depth = 20;

    // The domain of `face` with the on-boundary `tolerance` (chart units).
    // The polylines are sampled with the larger of the tolerance and the
    // smaller of 1e-4 of the chart's diagonal and 1e-2 of its narrower
    // side. Errors: those of `UnwrappedFaceDomain::of_face`.
    [[nodiscard]] static std::expected<FaceTrimDomain, UnwrappedFaceDomainError> create(const Face& face,
                                                                                        double tolerance);

    // On a boundary pcurve within the tolerance (any image of the point, the
    // first loop and piece in order), else inside or outside by the even-odd
    // rule over the images (inside a loop's chart polyline when inside an
    // odd number of its images), with the distance to the nearest polyline.
    // Near a polyline of lines and conics in a chart that does not wrap, the
    // side is that of the exact pieces. A point on a bridge of the chart (a
    // ring's opening, where its images meet the bridge and the bridge's
    // image a period away) takes the side that the points beside it share.
    [[nodiscard]] TrimClassification classify(geometry::Point2 point) const;
    // The distance from the nearest image of `point` to the nearest boundary
    // polyline segment; +infinity without boundary points.
    [[nodiscard]] double boundary_distance(geometry::Point2 point) const;
    // Appends to `out` the normalised parameters on `curve` (clamped to
    // [0, 1]) where it meets each boundary pcurve as stored or one of its
    // images whole periods away: a point's parameter, both ends of an
    // overlap. On a surface that wraps, a curve that reaches past the
    // stored pcurves' periods (a section running once around a cylinder)
    // meets the boundary in their images too; a crossing can be appended
    // once per image that meets it. A search that fails (Search) or that
    // is left incomplete (Incomplete: a crossing it did not reach would be
    // missing, never read as "no crossing") ends the call, keeping what was
    // appended before it.
    [[nodiscard]] std::expected<void, TrimCrossingError> crossings(
        const geometry::dim2::TrimmedCurve2& curve,
        const geometry::dim2::intersections::CurveIntersectionOptions2& options, std::vector<double>& out) const;
    // The same crossings, each with the boundary piece it meets.
    [[nodiscard]] std::expected<void, TrimCrossingError> crossings(
        const geometry::dim2::TrimmedCurve2& curve,
        const geometry::dim2::intersections::CurveIntersectionOptions2& options, std::vector<TrimCrossing>& out) const;

    [[nodiscard]] const UnwrappedFaceDomain& domain() const { return domain_; }
    [[nodiscard]] const std::vector<std::vector<geometry::Point2>>& polylines() const { return polylines_; }
    // The surface's natural domain (min, max), present exactly when the face
    // has no loop but inner ones: then every polyline is a hole.
    [[nodiscard]] const std::optional<std::pair<geometry::Point2, geometry::Point2>>& surface_box() const {
        return surface_box_;
    }
    [[nodiscard]] double tolerance() const { return tolerance_; }
    [[nodiscard]] double effective_tolerance() const { return effective_tolerance_; }
    // How far the boundary polylines can stray from the pcurves they stand
    // for (chart units): none where every pcurve is straight (a line, or a
    // NURBS of degree 1 between two control points), sampled by its own
    // ends, else the polyline tolerance. A point farther than this from
    // the polylines is as far from the exact boundary.
    [[nodiscard]] double polyline_deviation() const { return polyline_deviation_; }
    // How far the distance that `classify` reports can stray from the
    // distance to the exact boundary, and so how near it the side it gives
    // can be wrong: the polyline deviation, but none where points near the
    // polylines are placed by the exact pieces.
    [[nodiscard]] double classification_deviation() const { return exact_near_boundary_ ? 0.0 : polyline_deviation_; }
    // The distance from the nearest image of `point` to the samples of the
    // pieces that are not straight, the only ones the polylines stray from
    // (each piece sampled as its loop's polyline samples it, with its end);
    // +infinity without such pieces. A point farther than twice the
    // polyline deviation from them, and off the straight pieces, lies on
    // the side of the exact boundary that the polylines give it.
    [[nodiscard]] double curved_boundary_distance(geometry::Point2 point) const;

private:
    FaceTrimDomain() = default;

    // The distance from the nearest of `images` to the nearest boundary
    // polyline segment.
    [[nodiscard]] double distance_from(const std::vector<geometry::Point2>& images) const;
    // The distance from the nearest of `images` to the exact pieces; only
    // for a trim whose loops all have exact pieces.
    [[nodiscard]] double exact_distance(const std::vector<geometry::Point2>& images) const;

    // Whether `point` lies inside polyline `i` by the even-odd rule.
    [[nodiscard]] bool is_inside(geometry::Point2 point, std::size_t i) const;
    // The even-odd rule over the images of one point and those of polyline
    // `i`: inside an odd number of them. A ring's chart loop closes through
    // two bridges a period apart, and where a loop swings past the straight
    // bridge the loop's images overlap; each bridge is crossed once in each
    // of the two images it joins, so the parity counts the loops alone. Where
    // the images do not overlap it is the same as inside any of them. With
    // `exact`, an image takes its side from the loop's exact pieces where
    // they tell it.
    [[nodiscard]] bool is_inside_images(const std::vector<geometry::Point2>& images, std::size_t i, bool exact) const;
    // Whether the images of one point lie inside the trim: inside the outer
    // chain (or the surface's box) and no hole.
    [[nodiscard]] bool is_inside_trim(const std::vector<geometry::Point2>& images, bool exact) const;
    // A step square to the bridge segment that one of `images` lies on
    // within the rounding of the chart's coordinates, long enough to clear
    // that rounding; none off every bridge.
    [[nodiscard]] std::optional<geometry::Vector2> step_off_bridge(const std::vector<geometry::Point2>& images) const;

    UnwrappedFaceDomain domain_;
    std::optional<std::pair<geometry::Point2, geometry::Point2>> surface_box_;
    std::vector<std::vector<geometry::Point2>> polylines_;
    // One open polyline per piece that is not straight, in chart points.
    std::vector<std::vector<geometry::Point2>> curved_polylines_;
    // The box (min, max) of each polyline's points; none where a coordinate
    // is not finite. It lets the searches pass over a polyline at once.
    std::vector<std::optional<std::pair<geometry::Point2, geometry::Point2>>> polyline_boxes_;
    // The segments of the loops' bridges, which join pieces in the chart
    // but bound nothing.
    std::vector<std::pair<geometry::Point2, geometry::Point2>> bridges_;
    // The largest chart coordinate's size, at least 1: the scale of its
    // rounding.
    double chart_scale_ = 1.0;
    double tolerance_ = 0.0;
    double effective_tolerance_ = 0.0;
    double polyline_deviation_ = 0.0;
    // Whether points near the polylines are placed by the exact pieces
    // (`is_inside_exact_loop`): curved loops that close in the chart, of
    // lines and circular arcs only (`has_exact_pieces`), without a cap.
    bool exact_near_boundary_ = false;
};

// Even-odd test of `point` against the closed polyline `polyline` (the last
// point joins the first); a single point never encloses anything.
[[nodiscard]] bool is_inside_polyline(geometry::Point2 point, const std::vector<geometry::Point2>& polyline);

}  // namespace vorel::model::views
