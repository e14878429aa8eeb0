// The STEP functions of vorel.core: writing one solid as a STEP file or
// text, and reading a file or a text into solids, returned together with
// what the read had to give up as a StepImport.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "binding_common/result_handles.h"
#include "exchange/step/part21/opening.h"
#include "exchange/step/part21/writer.h"
#include "exchange/step/step_export.h"
#include "exchange/step/step_reader.h"
#include "python/exchange/registration.h"
#include "python/frame/arguments.h"
#include "python/frame/class.h"
#include "python/frame/convert.h"
#include "python/frame/handle.h"
#include "python/frame/module.h"
#include "python/frame/ref.h"
#include "python/modeling/common.h"
#include "python/topology/registration.h"

namespace vorel::python {
namespace exchange {

// What one read produced, held by a StepImport object: the solid handles
// and the skip lines, both copied into new Python values at each read.
struct ReadOutcome {
    std::vector<binding_common::SharedSolid> solids;
    std::vector<std::string> skipped;
};

}  // namespace exchange

template <>
ClassDef Binding<exchange::ReadOutcome>::def();

namespace exchange {
namespace {

using vorel::exchange::step::IoError;
using vorel::exchange::step::StepError;

// OSError for a file error, ValueError for every other failure; the text is
// the error's own.
[[noreturn]] void step_err(const StepError& error) {
    if (std::holds_alternative<IoError>(error.value)) raise_os_error(error.display());
    raise_value_error(error.display());
}

// A path argument: its text as the caller gave it (a str, or the str that
// `os.fspath` gives) and its bytes in the file-system encoding.
struct PathArgument {
    std::string text;
    std::string bytes;
};

PathArgument path_argument(const Arguments& bound, std::size_t i) {
    return bound.convert(i, [&] {
        Ref path = Ref::steal(check(PyOS_FSPath(bound[i])));
        if (!PyUnicode_Check(path.get())) raise_conversion_error(path.get(), "str");
        Ref encoded = Ref::steal(check(PyUnicode_EncodeFSDefault(path.get())));
        char* data = nullptr;
        Py_ssize_t size = 0;
        check_status(PyBytes_AsStringAndSize(encoded.get(), &data, &size));
        // Sized, so that a NUL inside the path is kept for the message.
        Py_ssize_t text_size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(path.get(), &text_size);
        if (text == nullptr) throw PythonError{};
        return PathArgument{std::string(text, static_cast<std::size_t>(text_size)),
                            std::string(data, static_cast<std::size_t>(size))};
    });
}

// OSError "{path}: {reason}".
[[noreturn]] void raise_path_error(const PathArgument& path, const std::string& reason) {
    raise_os_error(path.text + ": " + reason);
}

[[noreturn]] void raise_errno(const PathArgument& path, int error) {
    raise_path_error(path, std::error_code(error, std::system_category()).message());
}

// Refuses a path that the operating system would read cut at a NUL byte.
void check_no_nul(const PathArgument& path) {
    if (path.bytes.find('\0') != std::string::npos) raise_path_error(path, "path holds a NUL character");
}

// Closes the descriptor when it goes out of scope, however the call ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

using vorel::exchange::step::part21::Opening;

// The whole file as UTF-8 text.
std::string read_file(const PathArgument& path) {
    check_no_nul(path);
    const FileDescriptor file(::open(path.bytes.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) raise_errno(path, errno);
    struct stat status{};
    std::size_t capacity = 0;
    if (::fstat(file.get(), &status) == 0 && status.st_size > 0) capacity = static_cast<std::size_t>(status.st_size);
    std::string text;
    text.reserve(capacity);
    char buffer[1 << 16];
    // A stream that never ends (a device, a pipe) is read only as long as
    // its first bytes can still open an exchange structure; past a byte
    // that cannot, the parser fails there whatever follows.
    auto opening = Opening::Possible;
    while (opening != Opening::Impossible) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            raise_errno(path, errno);
        }
        text.append(buffer, static_cast<std::size_t>(count));
        if (opening == Opening::Possible) opening = vorel::exchange::step::part21::opening_of(text);
    }
    // The host's strict decoder is the UTF-8 check; the decoded object itself
    // is not needed. A read that stopped early may end inside a character.
    Py_ssize_t consumed = 0;
    PyObject* decoded = PyUnicode_DecodeUTF8Stateful(text.data(), static_cast<Py_ssize_t>(text.size()), "strict",
                                                     opening == Opening::Impossible ? &consumed : nullptr);
    if (decoded == nullptr) {
        PyErr_Clear();
        raise_path_error(path, "stream did not contain valid UTF-8");
    }
    Py_DECREF(decoded);
    return text;
}

// The STEP text of one solid: the default write options, with `name` as
// the product name when given.
std::string step_text(const binding_common::SharedSolid& solid, const std::optional<std::string>& name) {
    auto options = vorel::exchange::step::StepWriteOptions{};
    if (name) options.name = *name;
    const binding_common::SharedModel model = solid.model;
    auto exchange = vorel::exchange::step::map_to_exchange(*model, solid.key, options);
    if (!exchange) step_err(exchange.error());
    auto text = vorel::exchange::step::part21::exchange_to_string(*exchange);
    // The writer's own text, without the layer prefix.
    if (!text) raise_value_error(text.error().display());
    return std::move(*text);
}

std::optional<std::string> name_argument(const Arguments& bound, std::size_t i) {
    if (bound.is_none(i)) return std::nullopt;
    return bound.text(i);
}

// Numbers the unnamed output files of the process; never reset.
std::atomic<std::uint64_t> unnamed_files{0};

// Where unnamed output goes: TMPDIR, else the user's own temporary
// directory where the system keeps one, else /tmp.
std::string temporary_directory() {
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
#ifdef _CS_DARWIN_USER_TEMP_DIR
    char buffer[PATH_MAX];
    const std::size_t size = ::confstr(_CS_DARWIN_USER_TEMP_DIR, buffer, sizeof buffer);
    if (size > 0 && size <= sizeof buffer) return buffer;
#endif
    return "/tmp";
}

// Writes every byte of `text`; false with errno set when a write fails or
// accepts nothing.
bool write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (count == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Opens a new file under the next free number in the temporary directory.
// The name is predictable, so the file is created exclusively and a link
// planted there is never followed; a taken name moves on to the next
// number, a bounded number of times.
std::pair<PathArgument, int> create_unnamed_file() {
    constexpr int attempts = 100;
    const std::string directory = temporary_directory();
    const std::string separator = directory.ends_with('/') ? "" : "/";
    PathArgument path;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::uint64_t n = unnamed_files.fetch_add(1);
        path.bytes = directory + separator + "vorel_" + std::to_string(::getpid()) + "_" + std::to_string(n) + ".step";
        path.text = path.bytes;
        const int fd = ::open(path.bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return {std::move(path), fd};
        if (errno != EEXIST) break;
    }
    raise_errno(path, errno);
}

// A new str of the path's bytes, with the replacement character for any
// that are not UTF-8.
PyObject* path_object(const std::string& bytes) {
    return check(PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace"));
}

PyObject* write_step(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"write_step", {"solid", "path", "name"}, 1};
        const Arguments bound(signature, args, kwargs);
        const auto& solid = bound.object<binding_common::SharedSolid>(0);
        std::optional<PathArgument> given;
        if (!bound.is_none(1)) given = path_argument(bound, 1);
        const std::optional<std::string> name = name_argument(bound, 2);
        const std::string text = step_text(solid, name);
        PathArgument path;
        int opened = -1;
        if (given) {
            path = std::move(*given);
            check_no_nul(path);
            opened = ::open(path.bytes.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (opened < 0) raise_errno(path, errno);
        } else {
            std::tie(path, opened) = create_unnamed_file();
        }
        const FileDescriptor file(opened);
        if (!write_all(file.get(), text)) raise_errno(path, errno);
        return path_object(path.bytes);
    });
}

PyObject* step_to_string(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"step_to_string", {"solid", "name"}, 1};
        const Arguments bound(signature, args, kwargs);
        const auto& solid = bound.object<binding_common::SharedSolid>(0);
        return to_python(step_text(solid, name_argument(bound, 1)));
    });
}

bool strict_argument(const Arguments& bound, std::size_t i) { return bound[i] != nullptr && bound.flag(i); }

// Runs the reading pipeline and wraps each solid on a shared model of its own.
PyObject* read_text(const std::string& text, bool strict) {
    auto imported = vorel::exchange::step::step_from_string(text, strict);
    if (!imported) step_err(imported.error());
    ReadOutcome outcome;
    outcome.skipped = imported->report.lines();
    outcome.solids.reserve(imported->solids.size());
    for (auto& shape : imported->solids) {
        auto handle = binding_common::py_solid(std::move(shape.model), shape.key);
        if (!handle) raise_value_error(handle.error().display());
        outcome.solids.push_back(std::move(*handle));
    }
    return wrap(std::move(outcome));
}

PyObject* read_step(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"read_step", {"path", "strict"}, 1};
        const Arguments bound(signature, args, kwargs);
        const PathArgument path = path_argument(bound, 0);
        const bool strict = strict_argument(bound, 1);
        return read_text(read_file(path), strict);
    });
}

PyObject* step_from_string(PyObject*, PyObject* args, PyObject* kwargs) {
    return guard([&] {
        static const Signature signature{"step_from_string", {"text", "strict"}, 1};
        const Arguments bound(signature, args, kwargs);
        const std::string text = bound.text(0);
        const bool strict = strict_argument(bound, 1);
        return read_text(text, strict);
    });
}

PyObject* import_solids(PyObject* self, void*) {
    return guard([&] { return object_list(self_value<ReadOutcome>(self).solids); });
}

PyObject* import_skipped(PyObject* self, void*) {
    return guard([&] {
        const auto& skipped = self_value<ReadOutcome>(self).skipped;
        Ref list = Ref::steal(check(PyList_New(static_cast<Py_ssize_t>(skipped.size()))));
        Py_ssize_t i = 0;
        for (const std::string& line : skipped) check_status(PyList_SetItem(list.get(), i++, to_python(line)));
        return list.release();
    });
}

Py_ssize_t import_length(PyObject* self) {
    return static_cast<Py_ssize_t>(self_value<ReadOutcome>(self).solids.size());
}

PyObject* import_repr(PyObject* self) {
    return guard([&] {
        const ReadOutcome& outcome = self_value<ReadOutcome>(self);
        return to_python("StepImport(solids=" + std::to_string(outcome.solids.size()) +
                         ", skipped=" + std::to_string(outcome.skipped.size()) + ")");
    });
}

PyMethodDef write_step_def = function("write_step", &write_step, "(solid, path=None, name=None)",
                                      "Writes a solid to a STEP file and returns the path it was written to.");
PyMethodDef step_to_string_def = function("step_to_string", &step_to_string, "(solid, name=None)",
                                          "Writes a solid as STEP text, without touching the filesystem.");
PyMethodDef read_step_def = function("read_step", &read_step, "(path, strict=False)",
                                     "Reads a STEP file into solids.\n"
                                     "\n"
                                     "Best-effort by default: a face that cannot be assembled is dropped and\n"
                                     "described in `skipped` rather than costing the file. Pass `strict=True` to\n"
                                     "turn each of those into a `ValueError` instead.");
PyMethodDef step_from_string_def = function("step_from_string", &step_from_string, "(text, strict=False)",
                                            "Reads STEP text into solids, without touching the filesystem.");

}  // namespace

void register_step(PyObject* module) {
    add_function(module, write_step_def);
    add_function(module, step_to_string_def);
    add_function(module, read_step_def);
    add_function(module, step_from_string_def);
    add_class(module, type_object<ReadOutcome>());
}

}  // namespace exchange

template <>
ClassDef Binding<exchange::ReadOutcome>::def() {
    return {.qualified_name = "vorel.StepImport",
            .doc =
                "What one [`read_step`] produced.\n"
                "\n"
                "The solids and the list of what had to be given up arrive together: a read\n"
                "that returns six solids is no success if it also had to drop a face, so a\n"
                "caller sees both from the one result without asking twice.",
            .properties = {PyGetSetDef{"solids", &exchange::import_solids, nullptr,
                                       "The solids the file yielded, in the order it named them.", nullptr},
                           PyGetSetDef{"skipped", &exchange::import_skipped, nullptr,
                                       "One line per thing that could not be carried across faithfully.", nullptr}},
            .repr = &exchange::import_repr,
            .length = &exchange::import_length};
}

}  // namespace vorel::python
