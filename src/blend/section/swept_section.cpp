#include "blend/section/swept_section.h"

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "blend/section/swept.h"
#include "geometry/dim3/nurbs/surface.h"
#include "support/check.h"

namespace vorel::builders::blend::section::edge_section {

namespace {

using geometry::dim3::nurbs::ControlNet;
using geometry::dim3::nurbs::HPoint;
using geometry::dim3::nurbs::KnotVector;
using geometry::dim3::nurbs::NurbsSurface;
using swept::SectionCurve;
using swept::SectionJet;
using swept::SectionSolver;

constexpr std::size_t first_spans = 4;
constexpr std::size_t most_spans = 512;
// How far a rail of the surface may stray from a solved section's end
// (mm): a quarter of sqrt(1e-9), so that the rails stay on their faces.
constexpr double stray = 7.905694150420949e-06;
constexpr std::string_view no_blend_along = "no blend touches both of its faces all along it";
// Two ends closer than this (squared, mm^2) close the edge.
constexpr double squared_closing = 1e-18;

// A section with its derivatives along the edge once they are needed.
struct Sample {
    SectionCurve section;
    std::optional<SectionJet> jet;
};

// The sections solved so far, by fraction. Sections are solved without a
// hint and jets from their own section, so a fraction's sample is the same
// whichever level asks for it: finer levels reuse what coarser ones solved,
// with bit-identical results.
class Samples {
public:
    explicit Samples(const SectionSolver& solver) : solver_(solver) {}

    std::expected<const SectionCurve*, BlendError> section_at(double x) {
        auto found = samples_.find(x);
        if (found == samples_.end()) {
            auto solved = solver_.section(std::nullopt, x);
            if (!solved) return std::unexpected(solved.error());
            found = samples_.emplace(x, Sample{std::move(solved).value(), std::nullopt}).first;
        }
        return &found->second.section;
    }

    std::expected<const Sample*, BlendError> sample_at(double x) {
        if (auto section = section_at(x); !section) return std::unexpected(section.error());
        Sample& sample = samples_.at(x);
        if (!sample.jet) {
            auto jet = solver_.jet(sample.section, x, solver_.stencil_at(x));
            if (!jet) return std::unexpected(jet.error());
            sample.jet = std::move(jet).value();
        }
        return &sample;
    }

private:
    const SectionSolver& solver_;
    std::map<double, Sample> samples_;
};

// The six Bezier points of control-point row j over the span from sample a
// to sample b, `width` apart in fraction, less the last (the next span's
// first) unless `last`.
void append_span(std::vector<HPoint>& row, const Sample& a, const Sample& b, std::size_t j, double width, bool last) {
    const double first_step = width / 5.0;
    const double second_step = width * width / 20.0;
    const HPoint& p0 = a.section.points()[j];
    const HPoint& d0 = a.jet->first[j];
    const HPoint& s0 = a.jet->second[j];
    const HPoint& p1 = b.section.points()[j];
    const HPoint& d1 = b.jet->first[j];
    const HPoint& s1 = b.jet->second[j];
    row.push_back(p0);
    row.push_back(p0 + first_step * d0);
    row.push_back(p0 + 2.0 * first_step * d0 + second_step * s0);
    row.push_back(p1 - 2.0 * first_step * d1 + second_step * s1);
    row.push_back(p1 - first_step * d1);
    if (last) row.push_back(p1);
}

NurbsSurface surface_through(const std::vector<const Sample*>& samples, const std::vector<double>& fractions) {
    const std::size_t spans = samples.size() - 1;
    const std::size_t across = samples.front()->section.points().size();
    std::vector<HPoint> net;
    net.reserve((5 * spans + 1) * across);
    for (std::size_t j = 0; j < across; ++j) {
        for (std::size_t i = 0; i < spans; ++i) {
            append_span(net, *samples[i], *samples[i + 1], j, fractions[i + 1] - fractions[i], i + 1 == spans);
        }
    }
    std::vector<double> knots_v(across, 0.0);
    knots_v.insert(knots_v.end(), across, 1.0);
    // The counts follow from the sections' own data; a refusal is a fault
    // of the construction above.
    auto points = ControlNet::from_homogeneous(std::move(net), 5 * spans + 1, across);
    VOREL_CHECK(points.has_value(), points.error().message());
    auto knots_u = KnotVector::create(swept::quintic_knots(fractions));
    VOREL_CHECK(knots_u.has_value(), knots_u.error().message());
    auto knots = KnotVector::create(std::move(knots_v));
    VOREL_CHECK(knots.has_value(), knots.error().message());
    auto surface = NurbsSurface::create(5, across - 1, std::move(points).value(), std::move(knots_u).value(),
                                        std::move(knots).value());
    VOREL_CHECK(surface.has_value(), surface.error().message());
    return std::move(surface).value();
}

// Whether both rails of `surface` pass within `stray` of the ends of the
// sections solved halfway between its samples.
std::expected<bool, BlendError> follows_sections(const NurbsSurface& surface, Samples& samples, std::size_t spans) {
    for (std::size_t i = 0; i < spans; ++i) {
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(spans);
        const auto section = samples.section_at(x);
        if (!section) return std::unexpected(section.error());
        const auto points = (*section)->points();
        const double start_off = geometry::distance(points.front().cartesian(), surface.point_at(x, 0.0));
        const double end_off = geometry::distance(points.back().cartesian(), surface.point_at(x, 1.0));
        if (!(start_off <= stray) || !(end_off <= stray)) return false;
    }
    return true;
}

// The surface through `spans` + 1 samples, or none when it strays.
std::expected<std::optional<NurbsSurface>, BlendError> level(Samples& samples, std::size_t spans, bool closed) {
    std::vector<double> fractions;
    std::vector<const Sample*> chosen;
    for (std::size_t i = 0; i <= spans; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(spans);
        fractions.push_back(x);
        if (closed && i == spans) {
            chosen.push_back(chosen.front());
            continue;
        }
        const auto sample = samples.sample_at(x);
        if (!sample) return std::unexpected(sample.error());
        chosen.push_back(*sample);
    }
    NurbsSurface surface = surface_through(chosen, fractions);
    const auto follows = follows_sections(surface, samples, spans);
    if (!follows) return std::unexpected(follows.error());
    if (!*follows) return std::optional<NurbsSurface>();
    return std::optional<NurbsSurface>(std::move(surface));
}

}  // namespace

std::expected<EdgeSection, BlendError> swept_section(const crease::Crease& crease, BlendKind kind, double amount,
                                                     bool convex) {
    const auto& piece = *crease.curve;
    const bool closed = geometry::distance_squared(piece.curve.point_at(piece.interval.end.value),
                                                   piece.curve.point_at(piece.interval.start.value)) <= squared_closing;
    const bool chamfer = kind == BlendKind::Bevel;
    const SectionSolver solver{.round = !chamfer,
                               .amount = amount,
                               .crease = &crease,
                               .convex = convex,
                               .closed = closed};
    Samples samples(solver);
    for (std::size_t spans = first_spans; spans <= most_spans; spans *= 2) {
        auto surface = level(samples, spans, closed);
        if (!surface) return std::unexpected(surface.error());
        if (!*surface) continue;
        auto rail0 = (*surface)->isocurve_v(0.0);
        auto rail1 = (*surface)->isocurve_v(1.0);
        if (!rail0 || !rail1) return std::unexpected(BlendError(BlendError::EdgeMisfit{crease.edge, no_blend_along}));
        return EdgeSection{
            .rails = {std::move(rail0).value(), std::move(rail1).value()},
            .shape = SectionShape::Swept{.chamfer = chamfer, .amount = amount},
            .surface = std::move(**surface),
            .convex = convex,
        };
    }
    return std::unexpected(BlendError(BlendError::EdgeMisfit{crease.edge, "its blend bends too sharply to follow"}));
}

}  // namespace vorel::builders::blend::section::edge_section
