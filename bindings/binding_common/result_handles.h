#pragma once

// Wrapping the finished working model of a modeling call: the model moves
// into one new shared holder and the result cells come back as handles
// that clone it, so that all results of one call share one model.

#include <expected>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding_common/explore.h"
#include "model/model.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {

// A result key that the finished model does not hold: the cell's kind
// ("vertex", "edge", "profile", "face", "sheet", "solid") and the key's debug text.
struct MissingResult {
    const char* kind;
    std::string key;

    // "missing solid SolidKey(3v1)".
    [[nodiscard]] std::string display() const { return std::string("missing ") + kind + " " + key; }

    friend bool operator==(const MissingResult& a, const MissingResult& b) {
        return std::string(a.kind) == b.kind && a.key == b.key;
    }
};

template <class T>
using WrapResult = std::expected<T, MissingResult>;

// Each moves `model` into a new shared holder and returns the handle of
// `key` on it, at the dart that the cell's record names (an edge classified
// from it, a face on its seed, not reversed). A key that is not live
// releases the model and gives MissingResult.
[[nodiscard]] WrapResult<SharedEdge> py_edge(model::Model model, topology::EdgeKey key);
[[nodiscard]] WrapResult<SharedProfile> py_profile(model::Model model, topology::ProfileKey key);
[[nodiscard]] WrapResult<SharedFace> py_face(model::Model model, topology::FaceKey key);
[[nodiscard]] WrapResult<SharedSheet> py_sheet(model::Model model, topology::SheetKey key);
[[nodiscard]] WrapResult<SharedSolid> py_solid(model::Model model, topology::SolidKey key);

// The same on a holder that already owns the finished model, for calls that
// return several cells of one model.
[[nodiscard]] WrapResult<SharedVertex> vertex_handle(const SharedModel& holder, topology::VertexKey key);
[[nodiscard]] WrapResult<SharedEdge> edge_handle(const SharedModel& holder, topology::EdgeKey key);
[[nodiscard]] WrapResult<SharedProfile> profile_handle(const SharedModel& holder, topology::ProfileKey key);
[[nodiscard]] WrapResult<SharedFace> face_handle(const SharedModel& holder, topology::FaceKey key);
[[nodiscard]] WrapResult<SharedSheet> sheet_handle(const SharedModel& holder, topology::SheetKey key);
[[nodiscard]] WrapResult<SharedSolid> solid_handle(const SharedModel& holder, topology::SolidKey key);

// The handles that `make` gives on `holder` for `keys`, in order; the first
// key the model does not hold ends the list with its MissingResult.
template <class Key, class Make>
[[nodiscard]] auto handles_on(const SharedModel& holder, std::span<const Key> keys, Make&& make)
    -> WrapResult<std::vector<typename std::invoke_result_t<Make&, const SharedModel&, Key>::value_type>> {
    std::vector<typename std::invoke_result_t<Make&, const SharedModel&, Key>::value_type> handles;
    handles.reserve(keys.size());
    for (const Key key : keys) {
        auto handle = make(holder, key);
        if (!handle) return std::unexpected(std::move(handle.error()));
        handles.push_back(std::move(*handle));
    }
    return handles;
}

}  // namespace vorel::binding_common
