/*
 * Provides the explicit instantiations that the header's extern template declarations refer to.
 */
#include "geometry/dim3/nurbs/control_polygon.h"

namespace vorel::geometry::dim3::nurbs {

template class BasicControlPolygon<HPoint, Point3>;
template class BasicControlPolygon<HPoint2, Point2>;

}  // namespace vorel::geometry::dim3::nurbs
