// vorel.core.modeling.heal: healing options, the report, and the healing
// of a solid copied into a model of its own.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "binding_common/healing_result.h"
#include "binding_common/isolated.h"
#include "binding_common/result_handles.h"
#include "healing/options.h"
#include "healing/remove_redundant_cells.h"
#include "healing/report.h"
#include "model/edit/model_edit.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/modeling/common.h"

namespace vorel::python {

using binding_common::HealingResult;
using binding_common::SharedSolid;
using healing::HealingOptions;
using healing::HealingReport;

namespace {

// Serves both the linear and the angular tolerance.
constexpr double default_tolerance = 1e-9;

// Only None selects the default; an explicit 0.0 is a number and is passed on as 0.0.
double tolerance_argument(const Arguments& bound, std::size_t i) {
    return bound.is_none(i) ? default_tolerance : bound.number(i);
}

// Constructor of the Python class. The type goes on to wrap_as because Python passes the class
// being created, which may be a subclass.
PyObject* options_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"HealingOptions",
                                         {"remove_redundant_vertices", "remove_redundant_edges", "remove_seams",
                                          "remove_filled_inner_loops", "linear_tolerance", "angular_tolerance",
                                          "max_iterations"},
                                         0};
        const Arguments bound(signature, args, kwargs);
        HealingOptions options;
        // A null entry means the argument was left out, and the switch is then on. The null test
        // must stand first, since the short circuit keeps flag from reading an absent argument.
        // For HealingOptions(remove_seams=False), entry 0 is null and gives true, while entry 2 is
        // present and gives false.
        options.remove_redundant_vertices = bound[0] == nullptr || bound.flag(0);
        options.remove_redundant_edges = bound[1] == nullptr || bound.flag(1);
        options.remove_seams = bound[2] == nullptr || bound.flag(2);
        options.remove_filled_inner_loops = bound[3] == nullptr || bound.flag(3);
        options.linear_tolerance = tolerance_argument(bound, 4);
        options.angular_tolerance = tolerance_argument(bound, 5);
        // When the argument is left out, the limit keeps the default of the C++ struct. Otherwise
        // the comparison is done in 64 bits before narrowing: 5,000,000,000 becomes 4,294,967,295,
        // where a bare cast would wrap it round to 705,032,704.
        if (bound[6] != nullptr) {
            // A limit past the counter's range cannot be reached in practice.
            options.max_iterations = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(bound.unsigned_integer(6), std::numeric_limits<std::uint32_t>::max()));
        }
        return wrap_as(type, std::move(options));
    });
}

PyObject* options_seams_only(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"seams_only", {}};
        const Arguments bound(signature, args, kwargs);
        return wrap(binding_common::seams_only_options());
    });
}

PyObject* report_changes(PyObject* self, void*) {
    // The cast fixes the integer type handed to to_python, whatever type changes() returns.
    return guard([&] { return to_python(static_cast<std::uint64_t>(self_value<HealingReport>(self).changes())); });
}

PyObject* report_skipped(PyObject* self, void*) {
    return guard([&] {
        const auto texts = binding_common::skipped_texts(self_value<HealingReport>(self));
        // PyList_New leaves its slots null, so each must be filled before Python sees the list.
        // The length and the loop both come from texts: three texts fill slots 0, 1 and 2. The Ref
        // owns the list meanwhile, so an exception part way frees it.
        Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(texts.size()))));
        Py_ssize_t i = 0;
        // PyList_SetItem takes over the reference to the new string, even when it fails, so the
        // string must not be released here.
        for (const std::string& text : texts) check_status(PyList_SetItem(list.get(), i++, to_python(text)));
        return list.release();
    });
}

PyObject* report_iterations(PyObject* self, void*) {
    return guard([&] { return to_python(static_cast<std::uint64_t>(self_value<HealingReport>(self).iterations)); });
}

PyObject* result_solid(PyObject* self, void*) {
    // The member is passed on without a move, so the result keeps its solid for the next read of
    // the property.
    return guard([&] { return wrap(self_value<HealingResult>(self).solid); });
}

PyObject* result_report(PyObject* self, void*) {
    return guard([&] { return wrap(self_value<HealingResult>(self).report); });
}

// Heals a copy of the solid alone, scoped to that copy, in one transaction.
PyObject* heal_solid(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"solid", {"shape", "options"}, 1};
        const Arguments bound(signature, args, kwargs);
        const SharedSolid& shape = bound.object<SharedSolid>(0);
        // The options are copied by value because the scope is written below; a reference would
        // change the caller's object, which may be used again. With None the C++ defaults of
        // HealingOptions apply, and options_new plays no part.
        HealingOptions options = bound.is_none(1) ? HealingOptions{} : bound.object<HealingOptions>(1);
        auto copy = explored(binding_common::isolated_shape(shape));
        // The key must be the copy's, as healing runs in the copied model. This replaces whatever
        // scope the given options carried.
        options.scope = healing::HealingScope::Solid{copy.key};

        model::Model& model = copy.model;
        model.start_transaction();
        // The lambda limits the life of the edit: on a normal return it is destroyed before the
        // transaction is committed or rolled back below.
        auto report = [&] {
            model::edit::ModelEdit edit(model);
            try {
                return healing::remove_redundant_cells_edit(edit, options);
            } catch (...) {
                // Closes the transaction before the exception goes on to guard.
                model.rollback_transaction();
                throw;
            }
        }();
        // A refusal that comes back as a value, not as an exception, takes this path. The rollback
        // comes first because raise_value_error does not return.
        if (!report) {
            model.rollback_transaction();
            raise_value_error(report.error().display());
        }
        // The commit can fail as well, so its result is tested, and the transaction is undone
        // before the error is raised.
        if (auto committed = model.commit_active_transaction(); !committed) {
            model.rollback_transaction();
            raise_value_error(committed.error().display());
        }
        // The model is moved into the handle only after the commit, and the reference to it must
        // not be used after this line. The key is a separate member of the copy and stays
        // readable.
        auto solid = modeling::value_or_raise(binding_common::py_solid(std::move(model), copy.key));
        return wrap(HealingResult{std::move(*report), std::move(solid)});
    });
}

PyMethodDef solid_def = function("solid", &heal_solid, "(shape, options=None)",
                                 "The solid or sheet `shape` healed on a copy: a `HealingResult` with the healed solid "
                                 "and a report of what changed.");

}  // namespace

template <>
ClassDef Binding<HealingOptions>::def() {
    // The defaults in the text signature are written by hand. The True values repeat the null
    // tests in options_new, while 16 repeats the default of the C++ struct, so a change there must
    // be made here too.
    return {.qualified_name = "vorel.modeling.heal.HealingOptions",
            .doc = "What healing may change, its tolerances (mm; None for 1e-9) and its number of passes.",
            .text_signature =
                "(remove_redundant_vertices=True, remove_redundant_edges=True, remove_seams=True, "
                "remove_filled_inner_loops=True, linear_tolerance=None, angular_tolerance=None, "
                "max_iterations=16)",
            .constructor = &options_new,
            .methods = {static_method(
                "seams_only", &options_seams_only, "()",
                "Options that only remove seams (the settings STEP import heals with): 1e-9 tolerances, 16 passes.")}};
}

template <>
ClassDef Binding<HealingReport>::def() {
    // No constructor is set: a report reaches Python through the report property of a
    // HealingResult.
    return {.qualified_name = "vorel.modeling.heal.HealingReport",
            .doc = "What one healing run changed and left alone.",
            .properties = {property("changes", &report_changes, "How many cells the healing removed or merged."),
                           property("skipped", &report_skipped,
                                    "One line per cell the healing left alone: the cell, then the reason."),
                           property("iterations", &report_iterations, "How many passes the healing ran.")}};
}

template <>
ClassDef Binding<HealingResult>::def() {
    return {.qualified_name = "vorel.modeling.heal.HealingResult",
            .doc = "The healed solid on a model of its own, with the report of the run.",
            .properties = {property("solid", &result_solid, "The healed `Solid` on a model of its own."),
                           property("report", &result_report, "The `HealingReport` of the run.")}};
}

namespace modeling {

// The classes are added next to the function because solid takes a HealingOptions and returns a
// HealingResult, whose report property gives a HealingReport.
void register_heal(PyObject* module) {
    add_class(module, type_object<HealingOptions>());
    add_class(module, type_object<HealingReport>());
    add_class(module, type_object<HealingResult>());
    add_function(module, solid_def);
}

}  // namespace modeling
}  // namespace vorel::python
