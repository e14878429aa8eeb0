#include "builders/loft/loft_plan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/nurbs/make_compatible.h"
#include "geometry/dim3/nurbs/skinning.h"
#include "model/views/section_matching.h"

namespace vorel::builders::loft {
namespace {

using geometry::Point3;
using geometry::dim3::TrimmedCurve;
using geometry::dim3::nurbs::NurbsCurve;
using geometry::nurbs::NurbsError;
using model::views::ProfileCurve;

constexpr std::size_t default_v_degree = 3;

Point3 start_point(const TrimmedCurve& piece) { return piece.curve.point_at(piece.interval.start.value); }
Point3 end_point(const TrimmedCurve& piece) { return piece.curve.point_at(piece.interval.end.value); }

// Corners of the sections closer than this (mm) along the curves are one
// breakpoint, at their mean.
constexpr double merge_length = 1e-9;
// Corners of different sections closer than this (mm) along the curves are
// one breakpoint too, which each section takes at its own corner: cut at
// the other's, a cap would need an edge shorter than its vertices' tolerance
// can hold apart.
constexpr double corner_snap_length = 1e-7;

// `length` (mm) as a share of the shortest curve's length.
double share_of_shortest(std::span<const ProfileCurve> curves, double length) {
    double share = 0.0;
    for (const auto& curve : curves) {
        const double s = length / curve.length();
        if (!std::isnan(s)) share = std::max(share, s);
    }
    return share;
}

std::optional<Point3> seam_point(const ProfileCurve& curve) {
    if (curve.parts().empty() || !curve.parts().front().starts_at_vertex) return std::nullopt;
    return curve.point_at(0.0);
}

std::expected<NurbsCurve, NurbsError> piece_as_nurbs(const TrimmedCurve& piece) {
    auto trimmed = piece.curve.trimmed_native(piece.interval.start.value, piece.interval.end.value);
    if (!trimmed) return std::unexpected(trimmed.error());
    if (const auto* nurbs = trimmed->get_if<NurbsCurve>()) return *nurbs;
    return trimmed->to_nurbs();
}

// The v parameters every column is skinned at: each column's sections must
// move apart on their own, and all share the parameters of the whole run,
// since columns skinned each at its own would part along their common
// sides between the sections.
std::expected<std::vector<double>, LoftError> column_parameters(std::span<const std::vector<NurbsCurve>> columns) {
    const std::size_t n = columns.front().size();
    for (std::size_t j = 0; j < columns.size(); ++j) {
        if (auto own = geometry::dim3::nurbs::skinning_parameters(columns[j]); !own) {
            return std::unexpected(LoftError::SkinningFailed{own.error(), j, n});
        }
    }
    auto shared = geometry::dim3::nurbs::shared_skinning_parameters(columns);
    if (!shared) return std::unexpected(LoftError::SkinningFailed{shared.error(), 0, n});
    return std::move(*shared);
}

}  // namespace

std::vector<double> breakpoint_union(std::span<const ProfileCurve> curves) {
    const double tol = share_of_shortest(curves, merge_length);
    const double snap = share_of_shortest(curves, corner_snap_length);
    // Every corner with the curve it belongs to; the ends of the range
    // belong to every curve.
    constexpr std::size_t every_curve = std::numeric_limits<std::size_t>::max();
    std::vector<std::pair<double, std::size_t>> all{{0.0, every_curve}, {1.0, every_curve}};
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (const auto& part : curves[i].parts()) {
            if (part.starts_at_vertex) all.emplace_back(part.start, i);
        }
        if (!curves[i].is_closed()) all.emplace_back(1.0, i);
    }
    std::ranges::sort(all, [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
    // A corner joins the cluster that starts within the merge length before
    // it, or within the snap length when no corner of its own curve is
    // there yet: corners of different sections this close are one
    // breakpoint, which each section then takes at its own corner, while a
    // short edge of one section keeps both its ends.
    std::vector<double> merged;
    std::size_t first = 0;
    const auto close_cluster = [&](std::size_t end) {
        double sum = 0.0;
        for (std::size_t k = first; k < end; ++k) sum += all[k].first;
        merged.push_back(sum / static_cast<double>(end - first));
    };
    const auto holds_curve_of = [&](std::size_t k) {
        for (std::size_t j = first; j < k; ++j) {
            if (all[j].second == all[k].second || all[j].second == every_curve || all[k].second == every_curve) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t k = 1; k < all.size(); ++k) {
        const double apart = all[k].first - all[first].first;
        if (apart <= tol || (apart <= snap && !holds_curve_of(k))) continue;
        close_cluster(k);
        first = k;
    }
    close_cluster(all.size());
    merged.front() = 0.0;
    merged.back() = 1.0;
    return merged;
}

std::vector<double> own_breakpoints(const ProfileCurve& curve, std::span<const double> breakpoints,
                                    std::span<const ProfileCurve> curves) {
    const double snap = share_of_shortest(curves, corner_snap_length);
    std::vector<double> own(breakpoints.begin(), breakpoints.end());
    if (own.size() < 3) return own;
    for (const auto& part : curve.parts()) {
        // The curve's start is the first breakpoint already.
        if (!part.starts_at_vertex || part.start == 0.0) continue;
        // The inner breakpoint nearest the corner.
        std::size_t nearest = 1;
        for (std::size_t k = 2; k + 1 < own.size(); ++k) {
            if (std::fabs(breakpoints[k] - part.start) < std::fabs(breakpoints[nearest] - part.start)) nearest = k;
        }
        if (std::fabs(breakpoints[nearest] - part.start) <= snap) own[nearest] = part.start;
    }
    const bool increasing = std::ranges::adjacent_find(own, std::ranges::greater_equal{}) == own.end();
    return increasing ? own : std::vector<double>(breakpoints.begin(), breakpoints.end());
}

std::expected<std::vector<NurbsCurve>, LoftError> compatible_column(std::span<const std::vector<TrimmedCurve>> pieces,
                                                                    std::size_t column, std::size_t sections) {
    std::vector<NurbsCurve> curves;
    curves.reserve(pieces.size());
    for (const auto& section_pieces : pieces) {
        auto curve = piece_as_nurbs(section_pieces[column]);
        if (!curve) return std::unexpected(LoftError::SkinningFailed{curve.error(), column, sections});
        curves.push_back(std::move(*curve));
    }
    if (auto made = geometry::dim3::nurbs::make_compatible(curves); !made) {
        return std::unexpected(LoftError::SkinningFailed{made.error(), column, sections});
    }
    return curves;
}

std::vector<PieceEnds> seams(std::span<const TrimmedCurve> pieces) {
    std::vector<PieceEnds> ends;
    ends.reserve(pieces.size());
    for (const auto& piece : pieces) ends.emplace_back(start_point(piece), end_point(piece));
    return ends;
}

Point3 center(std::span<const TrimmedCurve> pieces) {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    for (const auto& piece : pieces) {
        const Point3 p = start_point(piece);
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const auto count = static_cast<double>(pieces.size());
    return {x / count, y / count, z / count};
}

template <class Section>
std::expected<LoftPlan<Section>, LoftError> LoftPlan<Section>::read(const model::Model& model,
                                                                    std::vector<Section> sections,
                                                                    std::optional<std::size_t> v_degree) {
    const std::size_t n = sections.size();
    if (n < 2) return std::unexpected(LoftError::TooFewSections{n});
    std::vector<ProfileCurve> curves;
    curves.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto curve = read_section(model, i, sections[i]);
        if (!curve) return std::unexpected(curve.error());
        curves.push_back(std::move(*curve));
    }
    model::views::agree_directions(curves);
    if (auto aligned = model::views::align_seams(curves); !aligned) {
        return std::unexpected(LoftError::SectionNotOneTraversal{aligned.error(), 0});
    }
    const std::vector<double> breakpoints = breakpoint_union(curves);
    std::vector<std::vector<TrimmedCurve>> pieces;
    pieces.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (breakpoints.size() < 2) {
            return std::unexpected(
                LoftError::SectionNotOneTraversal{model::views::ProfileCurveError::TooFewBoundaries{breakpoints.size()},
                                                  i});
        }
        auto cut = curves[i].subdivided(own_breakpoints(curves[i], breakpoints, curves));
        if (!cut) return std::unexpected(LoftError::SectionNotOneTraversal{cut.error(), i});
        pieces.push_back(std::move(*cut));
    }
    if (v_degree && *v_degree >= n) {
        return std::unexpected(
            LoftError::SkinningFailed{geometry::nurbs::NurbsError::SkinningDegreeTooHigh{*v_degree, n}, 0, n});
    }
    const std::size_t degree = v_degree.value_or(std::min(n - 1, default_v_degree));
    std::vector<std::vector<NurbsCurve>> columns;
    columns.reserve(breakpoints.size() - 1);
    for (std::size_t j = 0; j + 1 < breakpoints.size(); ++j) {
        auto column = compatible_column(pieces, j, n);
        if (!column) return std::unexpected(column.error());
        columns.push_back(std::move(*column));
    }
    auto v_parameters = column_parameters(columns);
    if (!v_parameters) return std::unexpected(v_parameters.error());
    std::vector<topology::edit::EditKey> lineage;
    for (const auto& section : sections) {
        for (const auto& key : lineage_keys(section)) lineage.push_back(key);
    }
    const geometry::Vector3 direction = center(pieces[n - 1]) - center(pieces[0]);
    // A NaN product is not above 0 either.
    const bool forward = dot(curves[0].turning_normal(), direction) > 0.0;
    const bool single_column = curves[0].is_closed() && columns.size() == 1;
    auto ends = std::make_pair(sections.front(), sections.back());
    return LoftPlan{std::move(sections),
                    std::move(ends),
                    std::move(columns),
                    {loft::seams(pieces[0]), loft::seams(pieces[n - 1])},
                    {seam_point(curves[0]), seam_point(curves[n - 1])},
                    std::move(lineage),
                    direction,
                    forward,
                    single_column,
                    degree,
                    std::move(*v_parameters)};
}

template struct LoftPlan<OpenSection>;
template struct LoftPlan<CappedSection>;

}  // namespace vorel::builders::loft
