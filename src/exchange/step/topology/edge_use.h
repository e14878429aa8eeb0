#pragma once

#include <cstdint>
#include <expected>

#include "exchange/step/convert/read_context.h"
#include "exchange/step/import_report.h"
#include "exchange/step/part21/entity_id.h"
#include "exchange/step/schema/origin.h"
#include "exchange/step/step_error.h"
#include "exchange/step/topology/plan_records.h"
#include "geometry/dim3/surface.h"

namespace vorel::exchange::step::topology {

// The position (mm) of the VERTEX_POINT `vertex`, named by the instance
// `referrer` on line `referrer_line` (an EDGE_CURVE).
[[nodiscard]] std::expected<geometry::Point3, StepError> read_vertex(const part21::StepExchange& exchange,
                                                                     part21::EntityId referrer,
                                                                     std::uint32_t referrer_line,
                                                                     part21::EntityId vertex, double length_scale);

// The use of the ORIENTED_EDGE `oriented`, listed by the loop `loop` whose
// bound has the orientation `bound_orientation`, on `support`: its edge
// curve, vertices, direction, the piece of the curve it runs along (at
// most one turn of a conic, the whole domain of a closed B-spline) and its
// pcurve.
[[nodiscard]] std::expected<PlannedUse, StepError> plan_use(const convert::ReadContext& context,
                                                            const geometry::dim3::Surface& support,
                                                            const schema::Origin& loop, part21::EntityId oriented,
                                                            bool bound_orientation, ImportReport& report);

}  // namespace vorel::exchange::step::topology
