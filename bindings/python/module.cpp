// The extension's one entry point and the fixed order in which the module
// tree of `vorel.core` is filled.
#include <atomic>
#include <cstdint>
#include <string>

#include "python/exchange/registration.h"
#include "python/frame/errors.h"
#include "python/frame/module.h"
#include "python/frame/python.h"
#include "python/frame/ref.h"
#include "python/geometry/registration.h"
#include "python/measurement/registration.h"
#include "python/modeling/booleans.h"
#include "python/modeling/common.h"
#include "python/tessellation/registration.h"
#include "python/topology/registration.h"
#include "python/visualization/registration.h"
#ifdef VOREL_PYTHON_TEST_HOOKS
#include "python/testing/hooks.h"
#endif

namespace vorel::python {
namespace {

// Children of `modeling`, in registration order.
constexpr const char* modeling_children[] = {
    "booleans", "blend", "edges", "profiles", "revolve", "sweep", "transform", "faces", "heal", "loft", "solids",
};

// The Boolean functions and their result class, in their fixed order.
void fill_booleans(PyObject* module) {
    // The result class is added after the three solid operations and ahead of the face operations,
    // which keeps it next to the functions it serves.
    add_function(module, modeling::booleans::fuse_def);
    add_function(module, modeling::booleans::cut_def);
    add_function(module, modeling::booleans::intersect_def);
    add_class(module, modeling::booleans::face_boolean_result_type());
    add_function(module, modeling::booleans::fuse_faces_def);
    add_function(module, modeling::booleans::cut_faces_def);
    add_function(module, modeling::booleans::intersect_faces_def);
}

void fill_modeling_child(PyObject* child, const std::string& name) {
    // Each child's members are registered here as the operations land.
    if (name == "booleans") fill_booleans(child);
    // The tests compare text, and their order has no effect, since a child matches one of them at
    // most. The order of registration comes from modeling_children. A name added to that table
    // without a line here would give an empty module.
    if (name == "edges") modeling::register_edges(child);
    if (name == "profiles") modeling::register_profiles(child);
    if (name == "revolve") modeling::register_revolve(child);
    if (name == "sweep") modeling::register_sweep(child);
    if (name == "transform") modeling::register_transform(child);
    if (name == "heal") modeling::register_heal(child);
    if (name == "loft") modeling::register_loft(child);
    if (name == "solids") modeling::register_solids(child);
    if (name == "faces") modeling::register_faces(child);
    if (name == "blend") modeling::register_blend(child);
}

// The submodule is filled before it is returned, so core attaches it complete. If filling throws,
// the Ref releases the half-filled module.
Ref make_measurement() {
    Ref module = new_submodule("measurement", "vorel.core");
    measurement::register_members(module.get());
    return module;
}

Ref make_modeling() {
    Ref modeling = new_submodule("modeling", "vorel.core");
    // Gives "vorel.core.modeling", the parent name that the children are created under.
    const std::string parent = std::string("vorel.core") + ".modeling";
    for (const char* name : modeling_children) {
        Ref child = new_submodule(name, parent);
        fill_modeling_child(child.get(), name);
        // The child is attached only once it is filled. Its Ref lets go at the end of each pass,
        // so from then on the child lives by the reference that modeling holds.
        add_submodule(modeling.get(), child.get());
    }
    return modeling;
}

Ref make_tessellation() {
    Ref module = new_submodule("tessellation", "vorel.core");
    tessellation::register_members(module.get());
    return module;
}

}  // namespace

// Fills a freshly created `core` module; throws PythonError at the first
// step that fails.
void core(PyObject* module) {
    exchange::register_step(module);
    geometry::register_values(module);
    geometry::register_rigid(module);
    geometry::register_curves(module);
    geometry::register_nurbs_curve(module);
    geometry::register_surfaces(module);
    geometry::register_nurbs_surface(module);
    // The Ref returned by make_measurement is a temporary that lives to the end of the statement,
    // so the borrowed pointer from get stays valid for the whole call. The next two lines rely on
    // the same rule.
    add_submodule(module, make_measurement().get());
    add_submodule(module, make_modeling().get());
    add_submodule(module, make_tessellation().get());
    topology::register_classes(module);
    visualization::register_functions(module);
}

namespace {

// Static because the module object keeps a pointer to its definition. The slots entry is null,
// which means single-phase initialisation, and PyModule_Create in init requires that.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "core",
    "",
    // No per-module state. A non-negative size makes the host call the
    // initialisation function again on a re-import, which returns the cache.
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Holds a strong reference of its own and is set only after the module has been filled completely.
PyObject* module_cache = nullptr;
// The value -1 stands for no owner yet. It cannot clash with a real interpreter, as the host uses
// -1 only to signal failure.
std::atomic<std::int64_t> owner_interpreter{-1};

PyObject* init() {
    const std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    // The host has already set an exception here. Returning now also keeps -1 from being stored as
    // an owner.
    if (id == -1) return nullptr;
    std::int64_t expected = -1;
    // The first load, say by interpreter 0, swaps -1 for 0 and goes on. A second load by 0 fails
    // to swap, but the failed exchange writes the current owner into expected, so 0 equals 0 and
    // it goes on too. Interpreter 1 finds expected at 0 and is refused.
    if (!owner_interpreter.compare_exchange_strong(expected, id) && expected != id) {
        PyErr_SetString(PyExc_ImportError,
                        "vorel.core does not support sub-interpreters; it was already loaded by another "
                        "interpreter");
        return nullptr;
    }
    // The caller receives a new reference, so the cache keeps its own however often the module is
    // imported.
    if (module_cache != nullptr) return Py_NewRef(module_cache);
    Ref module = Ref::steal(PyModule_Create(&module_definition));
    if (!module) return nullptr;
    PyObject* filled = guard([&]() -> PyObject* {
        core(module.get());
#ifdef VOREL_PYTHON_TEST_HOOKS
        testing::attach_hooks(module.get());
#endif
        // This pointer is borrowed from the Ref and serves only to tell success from the null that
        // guard returns on failure.
        return module.get();
    });
    // The Ref drops the partly filled module and the cache stays null, so a later import by the
    // same interpreter starts again from an empty module.
    if (filled == nullptr) return nullptr;
    // The cache takes a second reference before release hands the first to the host.
    module_cache = Py_NewRef(module.get());
    return module.release();
}

}  // namespace
}  // namespace vorel::python

// The import system looks for PyInit_ followed by the module's last name, so this name has to
// change along with "core" in the definition.
PyMODINIT_FUNC PyInit_core() { return vorel::python::init(); }
