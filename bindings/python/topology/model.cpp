// The Python class Model: a whole shared model, queried dart by dart and
// listed cell by cell as handles.
#include <string>

#include "binding_common/model_queries.h"
#include "model/model_json.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/handle.h"
#include "python/topology/registration.h"

namespace vorel::python {

using binding_common::ExploreError;
using binding_common::SharedModel;

namespace {

// These two helpers give two levels of access through one handle. shared returns the handle
// itself, which the listing, lookup, hash and compare functions need; model_of goes on to the
// model behind it, which is enough for queries that answer in plain darts. Both return references,
// so the result must not outlive self.
const SharedModel& shared(PyObject* self) { return self_value<SharedModel>(self); }
const model::Model& model_of(PyObject* self) { return *self_value<SharedModel>(self); }

// A static method, so the first parameter carries no instance and stays unnamed. Each successful
// call makes a new shared model, so reading the same text twice gives two Models that compare
// unequal.
PyObject* model_deserialize(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"deserialize", {"serialized"}};
        Arguments bound(signature, args, kwargs);
        auto read = model::deserialize_model(bound.text(0));
        // This relies on py_err not returning: the dereference below is valid only when the read
        // succeeded.
        if (!read) py_err(ExploreError::Serialization{read.error().display()});
        // The model is moved out of the result, which is not used again, to spare a copy of the
        // whole map.
        return wrap(SharedModel::make(std::move(*read)));
    });
}

PyObject* model_serialize(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"serialize", {}};
        Arguments bound(signature, args, kwargs);
        auto text = model::serialize_model(model_of(self));
        // As in deserialize, control must leave here on failure, because the next line
        // dereferences the text.
        if (!text) py_err(ExploreError::Serialization{text.error().display()});
        return to_python(*text);
    });
}

// The value is a constant of the binding, so self is not looked at and an empty model gives the
// same answer.
PyObject* model_dimension(PyObject*, void*) {
    return guard([] { return to_python(std::uint64_t{binding_common::max_dimension}); });
}

// Involutions are numbered from 0 up to and including the dimension, so there is one more of them
// than the dimension: 3 gives 4.
PyObject* model_involution_count(PyObject*, void*) {
    return guard([] { return to_python(std::uint64_t{binding_common::max_dimension + 1}); });
}

PyObject* model_dart_count(PyObject* self, void*) {
    return guard([&] { return to_python(std::uint64_t{model_of(self).topology().dart_count()}); });
}

PyObject* model_darts(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"darts", {}};
        Arguments bound(signature, args, kwargs);
        // Darts are numbered densely from 0, so the count alone determines the list and the map's
        // links are not read. A count of 4 gives 0, 1, 2, 3, and an empty map gives an empty list.
        std::vector<vorel::topology::Dart> darts(model_of(self).topology().dart_count());
        for (std::size_t d = 0; d < darts.size(); ++d) darts[d] = vorel::topology::Dart{d};
        return dart_list(darts);
    });
}

PyObject* model_alpha(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The order of names here fixes the indexes used below: 0 is the dimension and 1 the dart.
        // cell_darts and the other cell queries take the dart first, and as both are plain
        // integers, a swapped pair would still compile.
        static const Signature signature{"alpha", {"dimension", "dart"}};
        Arguments bound(signature, args, kwargs);
        // The query reports a bad argument through its result; explored unwraps that result, so
        // only a real dart reaches the conversion below.
        const auto image = explored(
            binding_common::alpha_of(model_of(self), bound.unsigned_integer(0), bound.unsigned_integer(1)));
        return to_python(std::uint64_t{image.value});
    });
}

PyObject* model_is_free(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"is_free", {"dimension", "dart"}};
        Arguments bound(signature, args, kwargs);
        const bool free = explored(
            binding_common::is_free_at(model_of(self), bound.unsigned_integer(0), bound.unsigned_integer(1)));
        // Python expects a reference it owns, even for the shared True and False objects, so one
        // is taken before returning.
        return Py_NewRef(free ? Py_True : Py_False);
    });
}

PyObject* model_orbit(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"orbit", {"dart", "involutions"}};
        Arguments bound(signature, args, kwargs);
        const std::uint64_t dart = bound.unsigned_integer(0);
        const auto wide = bound.unsigned_integers(1);
        // The query takes std::size_t indexes, so the integers read from Python are copied over
        // one by one, in the caller's order. An empty list stays an empty vector.
        const std::vector<std::size_t> involutions(wide.begin(), wide.end());
        return dart_list(explored(binding_common::orbit_of(model_of(self), dart, involutions)));
    });
}

PyObject* model_cells(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"cells", {"dimension"}};
        Arguments bound(signature, args, kwargs);
        return dart_list(explored(binding_common::cells_of(model_of(self), bound.unsigned_integer(0))));
    });
}

PyObject* model_cell_darts(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // The dart comes first here, the reverse of alpha and is_free, so index 0 is the dart and
        // index 1 the dimension.
        static const Signature signature{"cell_darts", {"dart", "dimension"}};
        Arguments bound(signature, args, kwargs);
        return dart_list(explored(
            binding_common::cell_darts_of(model_of(self), bound.unsigned_integer(0), bound.unsigned_integer(1))));
    });
}

// Since the answer is the smallest dart of the cell, it does not depend on which dart of the cell
// is passed in. For a cell holding darts 4, 7 and 9, each of the three gives 4, so comparing two
// results tells whether two darts share a cell.
PyObject* model_cell_representative(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"cell_representative", {"dart", "dimension"}};
        Arguments bound(signature, args, kwargs);
        const auto representative = explored(binding_common::cell_representative_of(model_of(self),
                                                                                    bound.unsigned_integer(0),
                                                                                    bound.unsigned_integer(1)));
        return to_python(std::uint64_t{representative.value});
    });
}

PyObject* model_incident_cells(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // Three integers in a row are easy to mix up: index 1 is the cell searched and index 2 the
        // kind of cell collected. Container 2 with target 1 asks for the edges met inside the face
        // that holds the dart.
        static const Signature signature{"incident_cells", {"dart", "container_dimension", "target_dimension"}};
        Arguments bound(signature, args, kwargs);
        return dart_list(
            explored(binding_common::incident_cells_of(model_of(self), bound.unsigned_integer(0),
                                                       bound.unsigned_integer(1), bound.unsigned_integer(2))));
    });
}

PyObject* model_adjacent_cells(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"adjacent_cells", {"dart", "dimension"}};
        Arguments bound(signature, args, kwargs);
        return dart_list(explored(
            binding_common::adjacent_cells_of(model_of(self), bound.unsigned_integer(0), bound.unsigned_integer(1))));
    });
}

// A method listing every registered cell of one kind as handles.
template <auto list, const char* name>
PyObject* model_list(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        // Each instantiation of the template has its own static signature, so vertices and edges
        // do not share one although they share this code.
        static const Signature signature{name, {}};
        Arguments bound(signature, args, kwargs);
        // The listing gets the shared handle rather than the bare model, because the cell handles
        // it makes carry a model as well as a key.
        return object_list(list(shared(self)));
    });
}

// A method looking the registered cell of one kind up by a dart.
template <auto lookup, const char* name>
PyObject* model_lookup(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{name, {"dart"}};
        Arguments bound(signature, args, kwargs);
        return object_or_none(explored(lookup(shared(self), bound.unsigned_integer(0))));
    });
}

// The names of the listing and lookup methods.
constexpr char vertices_name[] = "vertices";
// These are named arrays because a template argument of type const char* may not point into a
// string literal, while it may point to an array with static storage.
constexpr char edges_name[] = "edges";
constexpr char profiles_name[] = "profiles";
constexpr char faces_name[] = "faces";
constexpr char sheets_name[] = "sheets";
constexpr char solids_name[] = "solids";
// Singular names belong to the lookups by dart, plural ones to the listings.
constexpr char vertex_name[] = "vertex";
constexpr char edge_name[] = "edge";
constexpr char profile_name[] = "profile";
constexpr char face_name[] = "face";
constexpr char sheet_name[] = "sheet";
constexpr char solid_name[] = "solid";

// The hash comes from the address of the model, in step with model_compare: equal handles must
// hash alike, or sets and dicts would lose them. The content plays no part.
Py_hash_t model_hash(PyObject* self) {
    return static_cast<Py_hash_t>(binding_common::python_hash(shared(self).address()));
}

// Only the dart count is shown, so a model with 12 darts prints as Model(darts=12) and large
// models stay short.
PyObject* model_repr(PyObject* self) {
    return guard(
        [&] { return to_python("Model(darts=" + std::to_string(model_of(self).topology().dart_count()) + ")"); });
}

// Equal exactly when both hold the same model object; no ordering.
PyObject* model_compare(PyObject* self, PyObject* other, int op) {
    return guard([&]() -> PyObject* {
        const SharedModel* that = value_of<SharedModel>(other);
        // For another type, NotImplemented lets Python try the other operand. If that declines
        // too, == gives False and < raises Python's own TypeError, so the message below is used
        // only between two Models.
        if (that == nullptr) return Py_NewRef(Py_NotImplemented);
        return equality_only(shared(self) == *that, op, "Model ordering is not defined; use == or !=");
    });
}

}  // namespace

// The table ties Python names to the functions above. Each method's name and parameters are also
// held in its Signature, and the text given here is only what Python shows, so a rename or reorder
// must change both, along with the indexes passed to bound.
template <>
ClassDef Binding<SharedModel>::def() {
    namespace bc = binding_common;
    // Designated initializers must follow the order in which ClassDef declares its members, so
    // these entries cannot be rearranged freely.
    return {.qualified_name = "vorel.Model",
            .doc = "Python wrapper for a complete immutable standard-payload model.",
            .methods =
                {static_method("deserialize", &model_deserialize, "(serialized)",
                               "The `Model` read from the JSON text of `serialize`. Text that is not a valid model "
                               "raises ValueError."),
                 method("serialize", &model_serialize, "($self)",
                        "The model as JSON text, which `deserialize` reads back."),
                 method("darts", &model_darts, "($self)", "Every dart of the map, as integers."),
                 method("alpha", &model_alpha, "($self, dimension, dart)",
                        "The dart that involution `dimension` (0 to 3) links to `dart`."),
                 method("is_free", &model_is_free, "($self, dimension, dart)",
                        "True when `dart` is linked to itself by involution `dimension`."),
                 method("orbit", &model_orbit, "($self, dart, involutions)",
                        "The darts reached from `dart` through the listed involutions, in breadth-first order."),
                 method("cells", &model_cells, "($self, dimension)", "One dart per cell of `dimension` (0 to 3)."),
                 method("cell_darts", &model_cell_darts, "($self, dart, dimension)",
                        "The darts of the cell of `dimension` that holds `dart`."),
                 method("cell_representative", &model_cell_representative, "($self, dart, dimension)",
                        "The smallest dart of the cell of `dimension` that holds `dart`."),
                 method("incident_cells", &model_incident_cells, "($self, dart, container_dimension, target_dimension)",
                        "One dart of each cell of `target_dimension` met inside the cell of `container_dimension` "
                        "holding `dart`; the dimensions must differ."),
                 method("adjacent_cells", &model_adjacent_cells, "($self, dart, dimension)",
                        "The representatives of the cells of `dimension` reached across involution `dimension` from "
                        "the cell holding `dart`."),
                 method("vertices", &model_list<&bc::vertices_of, vertices_name>, "($self)",
                        "Every `Vertex` of the model."),
                 method("edges", &model_list<&bc::edges_of, edges_name>, "($self)", "Every `Edge` of the model."),
                 method("profiles", &model_list<&bc::profiles_of, profiles_name>, "($self)",
                        "Every `Profile` of the model."),
                 method("faces", &model_list<&bc::faces_of, faces_name>, "($self)", "Every `Face` of the model."),
                 method("sheets", &model_list<&bc::sheets_of, sheets_name>, "($self)", "Every `Sheet` of the model."),
                 method("solids", &model_list<&bc::solids_of, solids_name>, "($self)", "Every `Solid` of the model."),
                 method("vertex", &model_lookup<&bc::vertex_at, vertex_name>, "($self, dart)",
                        "The `Vertex` that holds `dart`; ValueError when none does."),
                 method("edge", &model_lookup<&bc::edge_at, edge_name>, "($self, dart)",
                        "The `Edge` that holds `dart`; ValueError when none does."),
                 method("profile", &model_lookup<&bc::profile_at, profile_name>, "($self, dart)",
                        "The `Profile` that holds `dart`; ValueError when none does."),
                 method("face", &model_lookup<&bc::face_at, face_name>, "($self, dart)",
                        "The `Face` that holds `dart`; ValueError when none does."),
                 method("sheet", &model_lookup<&bc::sheet_at, sheet_name>, "($self, dart)",
                        "The `Sheet` that holds `dart`; ValueError when none does."),
                 method("solid", &model_lookup<&bc::solid_at, solid_name>, "($self, dart)",
                        "The `Solid` that holds `dart`; ValueError when none does.")},
            .properties = {property("dimension", &model_dimension, "The dimension of the map, 3."),
                           property("involution_count", &model_involution_count, "The number of involutions, 4."),
                           property("dart_count", &model_dart_count, "The number of darts of the map.")},
            .repr = &model_repr,
            .compare = &model_compare,
            .hash = &model_hash};
}

}  // namespace vorel::python
