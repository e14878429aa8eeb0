// The viewer export of vorel.core.
#include <expected>
#include <string>

#include "binding_common/explore.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/errors.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/topology/registration.h"
#include "python/visualization/registration.h"
#include "tessellate/viewer/tcv_export.h"

namespace vorel::python::visualization {
namespace {

// The document of the handle's cell as a str, or the export error raised
// as ValueError.
template <class Handle>
PyObject* document(const Handle& handle, const tessellate::viewer::TcvOptions& options) {
    // The template needs only the model and key members, which lets one body serve the four handle
    // types.
    const auto text = tessellate::viewer::to_tcv_json(*handle.model, handle.key, options);
    // raise_value_error must not return, as the text is dereferenced next.
    if (!text) raise_value_error(text.error().display());
    return to_python(*text);
}

PyObject* to_tcv_json(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&]() -> PyObject* {
        static const Signature signature{"_to_tcv_json", {"obj", "name", "color", "alpha"}, 1};
        Arguments bound(signature, args, kwargs);
        tessellate::viewer::TcvOptions options;
        options.name = bound.is_none(1) ? "shape" : bound.text(1);
        // Color and alpha fall back only when left out; an explicit None stands for the default
        // only for the name. These defaults are repeated in the signature text below and must
        // agree with it.
        options.color = bound[2] == nullptr ? "#e8b024" : bound.text(2);
        options.alpha = bound[3] == nullptr ? 1.0 : bound.number(3);
        PyObject* obj = bound[0];
        // value_of gives null for another type, so the kinds are tried in turn. A Vertex or a
        // whole Model matches none and ends in the TypeError.
        if (const auto* edge = value_of<binding_common::SharedEdge>(obj)) return document(*edge, options);
        if (const auto* profile = value_of<binding_common::SharedProfile>(obj)) return document(*profile, options);
        if (const auto* face = value_of<binding_common::SharedFace>(obj)) return document(*face, options);
        if (const auto* solid = value_of<binding_common::SharedSolid>(obj)) return document(*solid, options);
        raise_type_error("vorel.to_tcv supports Edge, Profile, Face, and Solid objects");
    });
}

PyMethodDef functions[] = {
    function("_to_tcv_json", &to_tcv_json, "(obj, name=None, color=\"#e8b024\", alpha=1.0)"),
};

}  // namespace

void register_functions(PyObject* module) {
    // Bound by reference because CPython function objects keep a pointer to their PyMethodDef; a
    // loop copy would dangle.
    for (PyMethodDef& def : functions) add_function(module, def);
}

}  // namespace vorel::python::visualization
