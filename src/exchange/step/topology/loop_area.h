#pragma once

#include <span>
#include <vector>

#include "exchange/step/topology/plan_records.h"
#include "geometry/dim3/surface.h"

namespace vorel::exchange::step::topology {

// The signed area a chain of uses encloses in the support's parameter
// space, counter-clockwise positive: half the shoelace sum over 8 samples
// of each pcurve, each use first moved by whole periods so that it starts
// next to where the one before ended (not between two points on a
// collapsed row). 0 for no uses.
[[nodiscard]] double signed_area(std::span<const PlannedUse> uses, const geometry::dim3::Surface& support);

// On a support whose domain closes on itself along a direction that is not
// periodic, moves the pcurves of each run of uses that does not join its
// neighbours (one use, or several that join each other end to start, as a
// seam split at a vertex) by the domain's width (or height) when that makes
// the run join both and keeps it on the domain. Loops of one use are left
// alone.
void join_across_closing_edges(std::vector<PlannedUse>& uses, const geometry::dim3::Surface& support);

// Moves the pcurve of each use after the first by whole periods so that it
// starts next to where the one before ended (not between two points on a
// collapsed row), as `signed_area` lays them out: the stored loop then runs
// through one chart, and the uses of a seam between two loops place those
// loops as far apart as the face they bound. Ends that then part at a
// vertex by no more than a rounding in space (far apart in the chart next
// to a pole) are made to meet, the last use's end with the first's start
// included, so that a loop's travel round a period is whole.
void chain_in_chart(std::vector<PlannedUse>& uses, const geometry::dim3::Surface& support);

// A loop that runs along one edge twice went around a periodic support
// across its seam; one whose uses meet on collapsed rows may have a run
// between two of them a period off (meridians of a sphere meeting at its
// poles). When it has no area (at most 1e-9), or its uses meet on a
// collapsed row (a sphere's seam runs to a pole, where the chart does not
// say which period the return run lies in) and it winds against same_sense
// or ends a whole period from where it starts off that row, its uses from
// the second run of that edge on (without such an edge, when the loop
// winds, those between its first two meetings on a collapsed row) are
// moved by one period forward and back, then by two, along u and then v;
// the first move that gives an area above 1e-9 with the sign same_sense
// asks for (positive when true), and a loop that closes where the one given
// did not, replaces the uses and the area. Otherwise the loop stays.
void unwrap_seam_loop(PlannedLoop& loop, const geometry::dim3::Surface& support, bool same_sense);

// A loop whose image, laid through one chart, ends whole periods from
// where it starts (off a collapsed row) and two of whose uses meet within
// `vertex_gap` of a pole went round that pole in the chart only because it
// was laid continuously across the meeting, where the chart does not say
// which way round the pole it turns. It is made to start at that meeting
// (the one nearest a pole) and laid through one chart from there, so that
// its image closes along the pole's row, and its area is taken again.
// Other loops stay. True when the loop then starts at such a meeting
// (whether it was moved or started there).
bool close_at_pole(PlannedLoop& loop, const geometry::dim3::Surface& support);

}  // namespace vorel::exchange::step::topology
