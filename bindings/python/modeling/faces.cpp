// vorel.core.modeling.faces: the planar faces, each wrapped as a Face on a
// model of its own.
#include "modeling/faces.h"

#include <string>
#include <variant>

#include "binding_common/edge_split_result.h"
#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "builders/message_text.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using binding_common::SharedEdge;
using binding_common::SharedFace;
using binding_common::SharedProfile;
using geometry::dim3::Frame;
using vorel::modeling::FaceShape;

// Single exit for the face builders in this file. The shape is taken by value so that its model
// can be moved into the handle instead of copied; the key goes with it because it names the face
// inside exactly that model.
PyObject* face_object(FaceShape shape) {
    return result_object(binding_common::py_face(std::move(shape.model), shape.key));
}

// Pattern shared by the face functions that follow: bind the Python arguments to a static
// signature, read them by position, call the builder, then let value_or_raise either unpack the
// shape or turn the builder's error into a Python exception.
PyObject* rectangle(PyObject*, PyObject* args, PyObject* kwargs) {
    // The whole body runs inside guard because the interpreter calls this function through a C
    // interface, and a C++ exception must not unwind into it.
    return guard([&] {
        // The trailing 2 is the number of leading parameters that must be given, which leaves
        // plane optional. Being static, the signature is built once, on the first call. The order
        // of the names fixes the positions read below: 0 is x_size, 1 is y_size and 2 is plane.
        static const Signature signature{"rectangle", {"x_size", "y_size", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        const double x = bound.number(0);
        const double y = bound.number(1);
        const Frame frame = plane_frame(bound, 2);
        // The builder is qualified from vorel because, inside this namespace, a plain modeling
        // would be found as vorel::python::modeling first.
        return face_object(value_or_raise(vorel::modeling::rectangle_with(frame, x, y)));
    });
}

PyObject* square(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"square", {"size", "plane"}, 1};
        const Arguments bound(signature, args, kwargs);
        const double size = bound.number(0);
        const Frame frame = plane_frame(bound, 1);
        // The one size serves as both sides, so size=5 builds a 5 by 5 rectangle with a corner at
        // the frame's origin. A square therefore meets the same size checks as a rectangle.
        return face_object(value_or_raise(vorel::modeling::rectangle_with(frame, size, size)));
    });
}

PyObject* polygon(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // With no count given, points is a required argument, as the published text "(points)"
        // says.
        static const Signature signature{"polygon", {"points"}};
        const Arguments bound(signature, args, kwargs);
        const auto points = bound.points(0);
        // No frame is passed: the points alone place the polygon in space, unlike
        // polygon_with_holes, which takes a plane as well.
        return face_object(value_or_raise(vorel::modeling::polygon_with(points)));
    });
}

PyObject* polygon_with_holes(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // Both outer and holes are required, so a caller who wants no holes passes an empty
        // sequence for the second argument; only plane may be left out.
        static const Signature signature{"polygon_with_holes", {"outer", "holes", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        const auto outer = bound.points(0);
        const auto holes = bound.point_lists(1);
        const Frame frame = plane_frame(bound, 2);
        // The builder takes the frame first although Python passes the plane last, so the argument
        // order here is not that of the signature.
        return face_object(value_or_raise(vorel::modeling::polygon_with_holes_with(frame, outer, holes)));
    });
}

PyObject* circle(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"circle", {"radius", "plane"}, 1};
        const Arguments bound(signature, args, kwargs);
        const double radius = bound.number(0);
        const Frame frame = plane_frame(bound, 1);
        return face_object(value_or_raise(vorel::modeling::circle_with(frame, radius)));
    });
}

PyObject* annulus(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"annulus", {"outer_radius", "inner_radius", "plane"}, 2};
        const Arguments bound(signature, args, kwargs);
        // The outer radius comes first in the signature and in the builder call alike. Both are
        // plain doubles, so swapping them in one place would still compile.
        const double outer = bound.number(0);
        const double inner = bound.number(1);
        const Frame frame = plane_frame(bound, 2);
        return face_object(value_or_raise(vorel::modeling::annulus_with(frame, outer, inner)));
    });
}

PyObject* from_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"from_profile", {"profile"}};
        const Arguments bound(signature, args, kwargs);
        const SharedProfile& profile = bound.object<SharedProfile>(0);
        // The profile is copied out of its model first, and the builder sees only that copy. A
        // failure to copy is handled by explored, a refusal to build the face by value_or_raise.
        const auto shape = explored(binding_common::isolated_shape(profile));
        return face_object(value_or_raise(vorel::modeling::from_profile_with(shape)));
    });
}

// The words of a refused boundary edge split, which the builder leaves to
// the binding.
std::string face_edge_split_text(const builders::faces::FaceEdgeSplitError& error) {
    using builders::dart_text;
    using builders::key_text;
    using E = builders::faces::FaceEdgeSplitError;
    // One overload for each alternative of the error. std::visit needs a match for every
    // alternative, so adding one to the error type without a text here stops the build rather than
    // yielding an empty message.
    struct Visitor {
        std::string operator()(const E::BoundaryEdgeSplitFailed&) const { return "failed to split boundary edge"; }
        std::string operator()(const E::MissingFace& e) const { return "missing face for key " + key_text(e.face); }
        // The edge is printed before the face; both keys come from the error itself, so the text
        // needs no access to the model.
        std::string operator()(const E::EdgeNotOnFace& e) const {
            return "edge " + key_text(e.edge) + " is not on face " + key_text(e.face);
        }
        std::string operator()(const E::MissingPcurve& e) const {
            return "face " + key_text(e.face) + " has no pcurve for boundary dart " + dart_text(e.dart);
        }
        std::string operator()(const E::MissingEndpointGeometry& e) const {
            return "edge at dart " + dart_text(e.dart) + " has missing endpoint geometry";
        }
        std::string operator()(const E::MissingCurve& e) const {
            return "edge at dart " + dart_text(e.dart) + " has no attached curve";
        }
        std::string operator()(const E::TooCloseToBoundary& e) const {
            return "split parameter " + builders::float_text(e.parameter) + " is too close to an edge boundary";
        }
        std::string operator()(const E::PointOffPcurve& e) const {
            return "split point does not lie on face " + key_text(e.face) + " pcurve at dart " + dart_text(e.dart);
        }
        std::string operator()(const E::PcurveSplitFailed&) const { return "failed to split face pcurve"; }
        std::string operator()(const E::ModelEditFailed&) const { return "face edge model edit failed"; }
    };
    // The visitor holds no state, so a temporary is enough, and the returned string owns its text
    // and may outlive the error.
    return std::visit(Visitor{}, error.value);
}

// The boundary edge cut on a clone of the one model that the face and the
// edge share; the handles' darts play no part.
PyObject* split_boundary_edge(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"split_boundary_edge", {"face", "edge", "fraction"}};
        const Arguments bound(signature, args, kwargs);
        const SharedFace& face = bound.object<SharedFace>(0);
        const SharedEdge& edge = bound.object<SharedEdge>(1);
        // The fraction is handed on as given; the builder judges it and answers a cut too near an
        // end with TooCloseToBoundary.
        const double fraction = bound.number(2);
        // This compares the identity of the models, not their content: handles on two equal but
        // separate models are refused. The test has to come before the split, because only the
        // face's model is passed on and the edge's key would be looked up there, where a key from
        // another model has no meaning.
        if (face.model.address() != edge.model.address()) {
            raise_value_error("edge and face must belong to the same model");
        }
        // The second argument supplies the wording of the error, which the other builder calls in
        // this file do not need. The result is not const, so that its model can be moved out
        // below.
        auto result = value_or_raise(vorel::modeling::split_boundary_edge_with(*face.model, face.key, edge.key,
                                                                               fraction),
                                     face_edge_split_text);
        // The split result gets the new model but the key of the original face. This relies on the
        // clone keeping the keys of the model it was made from, so the same key finds the face
        // there.
        return wrap(binding_common::EdgeSplitResult{binding_common::SharedModel::make(std::move(result.model)),
                                                    result.split, face.key});
    });
}

// CPython function objects keep a pointer to their PyMethodDef, so the definitions live at
// namespace scope, not inside register_faces. The text signature is written by hand and must agree
// with the names and required count in the function's Signature.
PyMethodDef rectangle_def =
    function("rectangle", &rectangle, "(x_size, y_size, plane=None)",
             "The planar `Face` of `x_size` by `y_size` (mm) with one corner at the plane's origin (world XY without a "
             "plane). A size that is not finite or not above 1e-9 mm raises ValueError.");
PyMethodDef square_def = function("square", &square, "(size, plane=None)",
                                  "The rectangle face with both sides `size` (mm).");
PyMethodDef polygon_def =
    function("polygon", &polygon, "(points)",
             "The planar `Face` bounded by the closed polygon through the point tuples `points`. Fewer than three "
             "points, or a loop that crosses or touches itself, raise ValueError.");
PyMethodDef polygon_with_holes_def = function("polygon_with_holes", &polygon_with_holes, "(outer, holes, plane=None)",
                                              "Builds a planar face from an outer polygon and zero or more holes.");
PyMethodDef circle_def = function("circle", &circle, "(radius, plane=None)",
                                  "The disc `Face` of `radius` (mm) centred on the plane's origin.");
PyMethodDef annulus_def =
    function("annulus", &annulus, "(outer_radius, inner_radius, plane=None)",
             "The ring `Face` between `outer_radius` and `inner_radius` (mm) centred on the plane's origin.");
PyMethodDef from_profile_def = function("from_profile", &from_profile, "(profile)",
                                        "The planar `Face` bounded by a closed `Profile`, built from a copy of the "
                                        "profile alone. An open profile raises ValueError.");
PyMethodDef split_boundary_edge_def = function("split_boundary_edge", &split_boundary_edge, "(face, edge, fraction)",
                                               "Cuts a boundary edge and updates every incident pcurve.");

}  // namespace

// The only function here visible to other source files. The unnamed namespace above matters
// because profiles.cpp defines rectangle, square and polygon in the same outer namespace, and the
// names would clash at link time. A new function reaches Python only once its definition is added
// to this list.
void register_faces(PyObject* module) {
    add_function(module, rectangle_def);
    add_function(module, square_def);
    add_function(module, polygon_def);
    add_function(module, polygon_with_holes_def);
    add_function(module, circle_def);
    add_function(module, annulus_def);
    add_function(module, from_profile_def);
    add_function(module, split_boundary_edge_def);
}

}  // namespace vorel::python::modeling
