#pragma once

#include <expected>
#include <span>
#include <vector>

#include "model/views/profile_curve.h"

// Bringing a run of section curves into correspondence before they are
// skinned: the first section is the reference and never changes; the others
// are turned to run its way and re-seamed where they best match it.
namespace vorel::model::views {

// The normalised parameters at which two sections are compared: the start
// of every part that begins at a corner, in chain order, then 1 for an open
// chain, then k / 32 for k = 0 to 31. Neither sorted nor free of repeats.
[[nodiscard]] std::vector<double> probe_fractions(const ProfileCurve& curve);

// Re-seams every later closed section at the probe fraction whose shifted
// samples lie nearest (least squares) to the first section's, ties keeping
// the earlier candidate so that corners win; between sections without
// corners, at the least cost within one probe step of that fraction. Nothing changes when there are
// fewer than two sections or the first is open. The first re-seam error
// ends the call: sections before it keep their new seams.
[[nodiscard]] std::expected<void, ProfileCurveError> align_seams(std::span<ProfileCurve> curves);

// Reverses every later section whose area normal disagrees with the first
// section's about the axis between neighbouring centres. Nothing changes
// for fewer than two sections or when the first two centres are within
// 1e-9 along the first normal (the sense is undecided).
void agree_directions(std::span<ProfileCurve> curves);

}  // namespace vorel::model::views
