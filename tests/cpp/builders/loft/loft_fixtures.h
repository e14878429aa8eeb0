#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/point3.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "model/model_json.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "model/views/profile.h"
#include "model/views/shape.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "topology/face_attr.h"

// Sections for the loft tests: profiles and faces made by the modeling
// functions, alone or copied together into one model.
namespace vorel::builders::loft::fixtures {

using geometry::Point3;
using model::Model;
using model::views::FaceTag;
using model::views::ProfileTag;
using model::views::Shape;
namespace dim3 = geometry::dim3;

inline Shape<ProfileTag> polyline(std::vector<Point3> points) {
    auto shape = modeling::polyline_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The closed polyline through `points` and back to the first.
inline Shape<ProfileTag> closed_polygon(std::vector<Point3> points) {
    points.push_back(points.front());
    return polyline(std::move(points));
}

// The axis-aligned square of `side` centred on (0, 0, z), from its corner
// at (-side/2, -side/2, z), counter-clockwise seen from +z.
inline std::vector<Point3> square_points(double side, double z) {
    const double h = side / 2.0;
    return {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
}

inline Shape<FaceTag> polygon_face(const std::vector<Point3>& points) {
    auto shape = modeling::polygon_with(points);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

inline dim3::Frame frame_at(double z) {
    return dim3::Frame::from_xz({0.0, 0.0, z}, geometry::Vector3{1.0, 0.0, 0.0}, geometry::Vector3{0.0, 0.0, 1.0});
}

inline Shape<FaceTag> disc(double radius, double z) {
    auto shape = modeling::circle_with(frame_at(z), radius);
    EXPECT_TRUE(shape.has_value());
    return std::move(*shape);
}

// The loop profile of a disc: one circle edge without vertex.
inline Shape<ProfileTag> circle_profile(double radius, double z) {
    auto face = disc(radius, z);
    const auto* attr = face.model.faces().get(face.key);
    const auto key = face.model.profile_key(attr->outer_unchecked());
    EXPECT_TRUE(key.has_value());
    return {std::move(face.model), *key};
}

// Profiles, then faces, copied into one model in one committed transaction.
struct Run {
    Model model;
    std::vector<topology::ProfileKey> profiles;
    std::vector<topology::FaceKey> faces;
};

inline Run one_model(const std::vector<Shape<ProfileTag>>& profiles, const std::vector<Shape<FaceTag>>& faces = {}) {
    Run run;
    const auto copied = run.model.run_transaction([&](model::edit::ModelEdit& edit) {
        Model& model = edit.model();
        for (const auto& shape : profiles) {
            const auto* attr = shape.model.profiles().get(shape.key);
            const auto copy = model.merge(model::views::Profile(shape.model, attr->dart));
            run.profiles.push_back(*model.profile_key(copy));
        }
        for (const auto& shape : faces) {
            const auto copy = model.merge(model::views::Face(shape.model, shape.key, false));
            run.faces.push_back(
                *model.get_key<model::Cell2>(model.topology().cell_representative(copy, topology::Dim::Two)));
        }
        return std::expected<void, model::edit::ModelEditError>{};
    });
    EXPECT_TRUE(copied.has_value());
    return run;
}

inline std::string text_of(const Model& model) {
    auto text = model::serialize_model(model);
    EXPECT_TRUE(text.has_value());
    return text ? *text : std::string();
}

}  // namespace vorel::builders::loft::fixtures
