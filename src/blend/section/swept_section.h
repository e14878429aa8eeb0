#pragma once

#include <expected>

#include "blend/errors.h"
#include "blend/kind.h"
#include "blend/section/crease.h"
#include "blend/section/edge_section.h"

// The blend of an edge without a closed form: a NURBS surface, quintic
// along the edge through sections solved at even fractions with their
// derivatives, across each section of the section's own degree. The spans
// double from 4 until the surface follows the sections solved halfway
// between its samples, at most to 512.
namespace vorel::builders::blend::section::edge_section {

// The swept section of `kind` and `amount` (mm) along `crease`. EdgeMisfit
// "no blend touches both of its faces all along it" when a section cannot
// be solved or a rail cannot be taken from the surface, "its blend bends too
// sharply to follow" when 512 spans still stray from the sections.
[[nodiscard]] std::expected<EdgeSection, BlendError> swept_section(const crease::Crease& crease, BlendKind kind,
                                                                   double amount, bool convex);

}  // namespace vorel::builders::blend::section::edge_section
