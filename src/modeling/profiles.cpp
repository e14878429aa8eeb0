#include "modeling/profiles.h"

#include <array>

#include "builders/profiles/polyline.h"
#include "builders/profiles/profile_from_edges.h"
#include "modeling/fresh_shape.h"
#include "support/check.h"

namespace vorel::modeling {

using builders::PolylineError;
using model::views::ProfileTag;
using model::views::Shape;

std::expected<Shape<ProfileTag>, PolylineError> polyline_with(std::span<const geometry::Point3> points) {
    return detail::fresh_shape<ProfileTag>(
        [&](model::edit::ModelEdit& edit) { return builders::profiles::add_polyline_edit(edit, points); },
        [](model::edit::ModelEditError error) { return builders::polyline_edit_error(std::move(error)); });
}

Shape<ProfileTag> into_profile(Shape<model::views::EdgeTag> edge) {
    model::Model model = std::move(edge.model);
    const std::array keys{edge.key};
    const auto profile = model.run_transaction([&](model::edit::ModelEdit& edit) {
        return builders::profiles::add_profile_from_edges_edit(edit, keys);
    });
    VOREL_CHECK(profile.has_value(), "valid edge can always be converted in a profile");
    return {std::move(model), *profile};
}

}  // namespace vorel::modeling
