/*
 * Turns a ClassDef into a heap type and words the errors for objects of the wrong class.
 * `make_type` copies the definition's tables into storage that is never freed, collects the slots
 * and passes them to PyType_FromSpec; `type_object` keeps the result, so this runs once per
 * exposed C++ type.
 */
#include "python/frame/class.h"

#include "python/frame/ref.h"

namespace vorel::python {
namespace {

// The constructor of classes that have none.
PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*) {
    // The interpreter calls this directly, so `guard` has to turn the thrown PythonError into a
    // null return.
    return guard([&]() -> PyObject* { raise_type_error("No constructor defined for " + class_name(type)); });
}

// "pkg.mod.Axis" gives "Axis"; a name without a dot comes back whole.
std::string short_name(const char* qualified_name) {
    std::string name(qualified_name);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

namespace detail {

PyTypeObject* make_type(const ClassDef& def, int basicsize, destructor dealloc) {
    // The host keeps pointers into these arrays and strings for the life of
    // the type; types live until the process ends, so they are never freed.
    auto* methods = new std::vector<PyMethodDef>(def.methods);
    // The zeroed entry marks the end of the table. It must be added before data() is taken below,
    // because push_back may move the array.
    methods->push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    auto* properties = new std::vector<PyGetSetDef>(def.properties);
    properties->push_back(PyGetSetDef{nullptr, nullptr, nullptr, nullptr, nullptr});
    std::string* doc = nullptr;
    // The signature line uses the short name because the interpreter compares it with the part of
    // the type's name after the last dot.
    if (def.text_signature != nullptr) {
        doc = new std::string(short_name(def.qualified_name) + def.text_signature + "\n--\n\n" +
                              (def.doc != nullptr ? def.doc : ""));
    } else if (def.doc != nullptr) {
        doc = new std::string(def.doc);
    }

    std::vector<PyType_Slot> slots;
    // Without a tp_new of its own the type would inherit the one from object, and Python code
    // could create instances whose C++ value was never constructed.
    slots.push_back(
        {Py_tp_new, reinterpret_cast<void*>(def.constructor != nullptr ? def.constructor : &no_constructor)});
    slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(dealloc)});
    if (doc != nullptr) slots.push_back({Py_tp_doc, const_cast<char*>(doc->c_str())});
    slots.push_back({Py_tp_methods, methods->data()});
    slots.push_back({Py_tp_getset, properties->data()});
    if (def.repr != nullptr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(def.repr)});
    if (def.compare != nullptr) slots.push_back({Py_tp_richcompare, reinterpret_cast<void*>(def.compare)});
    if (def.hash != nullptr) slots.push_back({Py_tp_hash, reinterpret_cast<void*>(def.hash)});
    if (def.length != nullptr) slots.push_back({Py_sq_length, reinterpret_cast<void*>(def.length)});
    slots.push_back({0, nullptr});

    // An immutable type refuses attribute changes on the class from Python code.
    unsigned int flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
    if (def.subclassable) flags |= Py_TPFLAGS_BASETYPE;
    // The item size is 0 because each instance has a fixed size: the header plus one C++ value.
    PyType_Spec spec{def.qualified_name, basicsize, 0, flags, slots.data()};
    return reinterpret_cast<PyTypeObject*>(check(PyType_FromSpec(&spec)));
}

}  // namespace detail

std::string class_name(PyTypeObject* type) {
    Ref name = Ref::steal(check(PyType_GetName(type)));
    return utf8(name.get());
}

void raise_conversion_error(PyObject* given, const std::string& expected) {
    raise_type_error("'" + class_name(Py_TYPE(given)) + "' object cannot be converted to '" + expected + "'");
}

}  // namespace vorel::python
