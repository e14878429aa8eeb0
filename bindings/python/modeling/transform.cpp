// vorel.core.modeling.transform: a copy of one cell, alone in a model of
// its own, moved by a rigid motion.
#include <utility>

#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "builders/transform.h"
#include "geometry/rigid.h"
#include "model/isolate.h"
#include "model/views/merge_topology.h"
#include "python/frame/arguments.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python::modeling {

namespace {

using geometry::Rigid;
namespace bc = binding_common;

// The handle's cell copied alone by `isolated_shape`, moved, and wrapped
// with the copy's key.
template <class Handle, auto wrap_result>
PyObject* moved(const char* name, PyObject* args, PyObject* kwargs) {
    // Built on each call and not static, because the name comes in as an argument. A static would
    // keep the name from the first call of that instantiation.
    const Signature signature{name, {"shape", "motion"}};
    const Arguments bound(signature, args, kwargs);
    const Handle& shape = bound.object<Handle>(0);
    // Taken by value, while the shape stays a reference to the handle held by the caller's
    // arguments.
    const Rigid motion = bound.object<Rigid>(1);
    auto copy = explored(bc::isolated_shape(shape));
    // The motion is applied to the whole model. That moves just the requested cell because the
    // copy holds nothing else; applied to the handle's own model it would move its neighbours too.
    builders::transform::rigid(copy.model, motion);
    // The key found when copying is used after the motion, which relies on rigid changing the
    // model in place and keeping its keys.
    return result_object(wrap_result(std::move(copy.model), copy.key));
}

PyObject* moved_edge(PyObject*, PyObject* args, PyObject* kwargs) {
    // The handle type and the wrapping function have to name the same kind of cell, since the key
    // type passes from one to the other. The name is the one Python knows, repeated here for
    // argument errors.
    return guard([&] { return moved<bc::SharedEdge, &bc::py_edge>("moved_edge", args, kwargs); });
}

PyObject* moved_profile(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return moved<bc::SharedProfile, &bc::py_profile>("moved_profile", args, kwargs); });
}

PyObject* moved_face(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] { return moved<bc::SharedFace, &bc::py_face>("moved_face", args, kwargs); });
}

PyObject* moved_solid(PyObject*, PyObject* args, PyObject* kwargs) {
    // Solids need no special case: isolated_shape gives a key directly. Sheets take the longer way
    // below.
    return guard([&] { return moved<bc::SharedSolid, &bc::py_solid>("moved_solid", args, kwargs); });
}

// A sheet is copied from its validated view; a copy on which no sheet is
// registered is refused with the dart it was looked up at.
PyObject* moved_sheet(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"moved_sheet", {"shape", "motion"}};
        const Arguments bound(signature, args, kwargs);
        const bc::SharedSheet& shape = bound.object<bc::SharedSheet>(0);
        const Rigid motion = bound.object<Rigid>(1);
        // isolate works from a view and returns the copy with a dart, not with a key, so the
        // general template cannot be used here.
        model::IsolatedCopy copy = model::isolate(explored(shape.view()));
        // The dart belongs to the copy, so the sheet's key is looked up there. The key from the
        // original handle would refer to another model.
        const auto key = copy.model.sheet_key(copy.dart);
        // Tested before the motion and before key is dereferenced in the return; py_err throws, so
        // nothing below runs without a key.
        if (!key) py_err(bc::missing_at("sheet", copy.dart));
        builders::transform::rigid(copy.model, motion);
        return result_object(bc::py_sheet(std::move(copy.model), *key));
    });
}

PyMethodDef moved_edge_def = function("moved_edge", &moved_edge, "(shape, motion)",
                                      "A copy of the `Edge` carried by the `Rigid` `motion`, alone in a new model.");
PyMethodDef moved_profile_def =
    function("moved_profile", &moved_profile, "(shape, motion)",
             "A copy of the `Profile` carried by the `Rigid` `motion`, alone in a new model.");
PyMethodDef moved_face_def = function("moved_face", &moved_face, "(shape, motion)",
                                      "A copy of the `Face` carried by the `Rigid` `motion`, alone in a new model.");
PyMethodDef moved_sheet_def = function("moved_sheet", &moved_sheet, "(shape, motion)",
                                       "A copy of the `Sheet` carried by the `Rigid` `motion`, alone in a new model.");
PyMethodDef moved_solid_def = function("moved_solid", &moved_solid, "(shape, motion)",
                                       "A copy of the `Solid` carried by the `Rigid` `motion`, alone in a new model.");

}  // namespace

// The functions appear in Python only through these calls; a new moved_ function needs both a
// definition above and a line here.
void register_transform(PyObject* module) {
    add_function(module, moved_edge_def);
    add_function(module, moved_profile_def);
    add_function(module, moved_face_def);
    add_function(module, moved_sheet_def);
    add_function(module, moved_solid_def);
}

}  // namespace vorel::python::modeling
