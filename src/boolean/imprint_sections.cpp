/*
 * Cuts a piece of an imprint where refinement entries begin or end, and ties a part of an imprint
 * to the network span it lies on. Because the cuts fall at entry ends, no entry starts or stops
 * well inside a part, so testing the part's middle is enough to find its entry. Both steps must
 * work with the same slack for this to hold.
 */
#include "boolean/imprint_sections.h"

#include <algorithm>
#include <cmath>
#include <compare>

namespace vorel::builders::boolean {

std::vector<double> section_positions(double s0, double s1, std::span<const SpanRefinement> refinement,
                                      double parameter_slack) {
    const double lo = std::fmin(s0, s1) + parameter_slack;
    const double hi = std::fmax(s0, s1) - parameter_slack;
    std::vector<double> raw = {s0, s1};
    for (const auto& entry : refinement) {
        for (const double x : {entry.start, entry.end}) {
            if (lo < x && x < hi) raw.push_back(x);
        }
    }
    // The total order keeps the sort well defined even if a NaN is among the values.
    std::ranges::sort(raw, [](double a, double b) { return std::strong_order(a, b) < 0; });
    std::vector<double> positions;
    positions.reserve(raw.size());
    for (const double x : raw) {
        // Ends closer together than the slack leave a single position.
        if (!positions.empty() && std::fabs(x - positions.back()) <= parameter_slack) continue;
        positions.push_back(x);
    }
    if (s0 > s1) std::ranges::reverse(positions);
    return positions;
}

std::expected<SectionSpan, BooleanError> attribute_section(double x0, double x1, const SpanImprint& imprint,
                                                           double parameter_slack) {
    const double mid = x0 + (x1 - x0) * 0.5;
    const auto holds = [&](const SpanRefinement& entry) {
        return std::fmin(entry.start, entry.end) - parameter_slack <= mid &&
               mid <= std::fmax(entry.start, entry.end) + parameter_slack;
    };
    const auto found = std::ranges::find_if(imprint.refinement, holds);
    if (found == imprint.refinement.end()) {
        return std::unexpected(BooleanError::UnattributedSection{imprint.span});
    }
    // The width keeps its sign, so a descending entry still maps its start to 0. With an entry
    // from 0.2 to 0.6, the part 0.3 to 0.4 gives 0.25 and 0.5; reversed, 0.75 and 0.5, so the key
    // is 0.5.
    const double width = found->end - found->start;
    double u0 = width == 0.0 ? 0.0 : (x0 - found->start) / width;
    double u1 = width == 0.0 ? 0.0 : (x1 - found->start) / width;
    if (found->reversed) {
        u0 = 1.0 - u0;
        u1 = 1.0 - u1;
    }
    // The smaller of the two; u0 when u1 is NaN.
    return SectionSpan{found->span, u1 < u0 ? u1 : u0};
}

}  // namespace vorel::builders::boolean
