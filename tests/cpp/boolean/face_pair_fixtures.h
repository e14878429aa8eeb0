#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/surface.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "modeling/faces.h"
#include "modeling/solids.h"
#include "topology/cell_key.h"

// One model holding faces copied from freshly built shapes, for the
// face-face probes: planar rectangles, the faces of primitive solids, and
// patches of any surface over a parameter box.
namespace vorel::builders::boolean::fixtures {

class FacePairScene {
public:
    FacePairScene() { model_.start_transaction(); }

    [[nodiscard]] model::Model& model() { return model_; }

    // A copy of `face` of `source`.
    topology::FaceKey add(const model::Model& source, topology::FaceKey face) {
        const topology::Dart dart = model_.merge(model::views::Face(source, face, false));
        const auto key = model_.get_key<model::Cell2>(model_.topology().cell_representative(dart, topology::Dim::Two));
        EXPECT_TRUE(key.has_value());
        return *key;
    }

    // The rectangle with a corner at the frame's origin and sides x, y.
    topology::FaceKey rectangle(const geometry::dim3::Frame& frame, double x, double y) {
        const auto shape = modeling::rectangle_with(frame, x, y);
        EXPECT_TRUE(shape.has_value());
        return add(shape->model, shape->key);
    }

    // The first face of the solid whose surface `is_wanted` accepts.
    topology::FaceKey face_of(const model::Model& solid,
                              const std::function<bool(const geometry::dim3::Surface&)>& is_wanted) {
        for (const auto& [key, attr] : solid.faces()) {
            if (is_wanted(attr.surface)) return add(solid, key);
        }
        ADD_FAILURE() << "no such face";
        return {};
    }

    // The part [u0, u1] x [v0, v1] of `surface`: a unit square whose
    // straight pcurves are stretched onto that box.
    topology::FaceKey patch(geometry::dim3::Surface surface, double u0, double u1, double v0, double v1) {
        const topology::FaceKey face = rectangle(geometry::dim3::Frame::xyz(), 1.0, 1.0);
        auto* attr = model_.edit_faces().get(face);
        attr->surface = std::move(surface);
        for (auto& [dart, pcurve] : attr->pcurves) {
            const auto* line = pcurve.curve.get_if<geometry::dim2::Line2>();
            EXPECT_NE(line, nullptr);
            const geometry::Vector2 step{line->scale * line->direction.x * (u1 - u0),
                                         line->scale * line->direction.y * (v1 - v0)};
            const double scale = step.length();
            const geometry::Point2 origin{u0 + line->origin.x * (u1 - u0), v0 + line->origin.y * (v1 - v0)};
            pcurve.curve = geometry::dim2::Line2{origin, scale > 0.0 ? step / scale : step, scale};
        }
        return face;
    }

private:
    model::Model model_;
};

}  // namespace vorel::builders::boolean::fixtures
