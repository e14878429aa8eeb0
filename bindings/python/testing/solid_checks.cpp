/*
 * Checks a finished solid from Python in two ways: by validating its structure and counting its
 * shells, and by classifying points against it. Both functions take a Solid handle, pass its view
 * through `explored` so that a stale handle fails early, and then work on the model and the key
 * directly. Failed checks and Boolean errors become ValueError through `raise_value_error`, inside
 * `guard`. `attach_solid_checks` puts both on a module that the caller already owns.
 */
#include "python/testing/solid_checks.h"

#include <string>
#include <vector>

#include "binding_common/explore.h"
#include "boolean/neighborhood.h"
#include "boolean/operand.h"
#include "boolean/tolerance.h"
#include "measure/shell_orientation.h"
#include "model/solid_validation.h"
#include "python/frame/arguments.h"
#include "python/frame/convert.h"
#include "python/frame/errors.h"
#include "python/frame/handle.h"
#include "python/frame/ref.h"
#include "support/check.h"
#include "topology/validation.h"

namespace vorel::python::testing {
namespace {

namespace boolean = vorel::builders::boolean;

// Both coincident classes leave the switch and share "on", so the orientation of the match is
// dropped. With no default label, a compiler can warn when an enumerator is added and not handled.
const char* class_name(boolean::FragmentClass verdict) {
    switch (verdict) {
        case boolean::FragmentClass::Inside: return "inside";
        case boolean::FragmentClass::Outside: return "outside";
        case boolean::FragmentClass::OnSame:
        case boolean::FragmentClass::OnOpposite: break;
    }
    return "on";
}

// The number of shells of a solid that passes the map, manifold and
// orientation checks; ValueError naming the failed check otherwise.
PyObject* checked_shells(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"checked_shells", {"solid"}};
        Arguments bound(signature, args, kwargs);
        const auto& solid = bound.object<binding_common::SharedSolid>(0);
        // Unwrapped before the checks so that a stale handle is reported as such, not as a failed
        // check on its key.
        const auto view = explored(solid.view());
        const model::Model& model = *solid.model;
        // This covers the topology of the whole model, so a defect outside the solid fails it too;
        // the two checks below take the key of the solid.
        if (auto map = topology::validate_gmap(model.topology()); !map) {
            raise_value_error("invalid generalized map: " + map.error().display());
        }
        if (!model::validate_solid_manifold(model, solid.key)) raise_value_error("solid is not closed and manifold");
        if (!measure::validate_solid_orientation(model, solid.key)) raise_value_error("solid is not oriented");
        return to_python(static_cast<std::uint64_t>(view.shells().size()));
    });
}

// "inside", "outside" or "on" for each point, by the ray caster that the
// Booleans classify with, under the budgets of the solid alone; ValueError
// with the Boolean error's text when a point stays ambiguous.
PyObject* classify_points(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"classify_points", {"solid", "points"}};
        Arguments bound(signature, args, kwargs);
        const auto& solid = bound.object<binding_common::SharedSolid>(0);
        // The points are converted before the solid is validated, so a bad point is reported
        // first.
        const std::vector<geometry::Point3> points = bound.points(1);
        // The view itself is not needed; the call is there for the error that it raises on an
        // invalid handle.
        explored(solid.view());
        const model::Model& model = *solid.model;
        const auto value_or_raise = [](auto result) {
            if (!result) raise_value_error(result.error().display());
            return std::move(*result);
        };
        const auto cells = value_or_raise(boolean::operand_cells(model, boolean::BooleanOperand::of(solid.key)));
        // The tolerances are derived from a range of operands, so the single solid goes in as an
        // array of one.
        const boolean::OperandCells all[] = {cells};
        const auto tolerances = value_or_raise(
            boolean::BooleanTolerances::from_operands(model, all, boolean::BooleanTolerancePolicy::relative(1e-9)));
        const auto caster = value_or_raise(boolean::SolidRayCaster::build(model, cells.faces, tolerances, 16));
        // Has to hold before the loop, which takes the first face as the reference for each point.
        VOREL_CHECK(!cells.faces.empty(), "a valid solid has a face");
        // The list starts with empty slots that the loop fills in order. If a point raises, `Ref`
        // drops the partly filled list.
        Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(points.size()))));
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The normal only matters on a face, which the caller's points keep clear of.
            const auto verdict = value_or_raise(caster.classify(points[i], {0.0, 0.0, 1.0}, cells.faces.front()));
            // PyList_SetItem takes over the reference to the new string, so it is not wrapped in a
            // `Ref`.
            check_status(
                PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), to_python(std::string(class_name(verdict)))));
        }
        return list.release();
    });
}

PyMethodDef checked_shells_def = function("checked_shells", &checked_shells, "(solid)");
PyMethodDef classify_points_def = function("classify_points", &classify_points, "(solid, points)");

}  // namespace

// The definitions have static storage because the function objects keep pointers to them.
void attach_solid_checks(PyObject* module) {
    for (PyMethodDef* def : {&checked_shells_def, &classify_points_def}) {
        Ref function = Ref::steal(check(PyCFunction_NewEx(def, module, nullptr)));
        check_status(PyObject_SetAttrString(module, def->ml_name, function.get()));
    }
}

}  // namespace vorel::python::testing
