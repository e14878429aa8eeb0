/*
 * Converts the topology attribute records to and from JSON, using one set of constexpr name tables
 * for both directions. A serialize overload streams an object into the writer key by key, taking
 * each key from a table by position. A deserialize specialization hands the matching record or
 * variant table to a support reader, whose callback receives a field or tag index and stores that
 * one value. Nested values go to the overloads here for boundaries, loops and pcurves, or to
 * geometry::json for points, curves, surfaces, axes and sides. Failures come back as results at
 * every level, and no state is kept between calls beyond what the reader and writer hold.
 */
#include "topology/json/cell_attr_json.h"

#include <algorithm>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/json/curve2_json.h"
#include "geometry/json/curve_json.h"
#include "geometry/json/primitive_json.h"
#include "geometry/json/surface_json.h"
#include "support/json/json_array.h"
#include "support/json/json_record.h"
#include "support/json/json_variant.h"

namespace vorel::topology::json {

namespace {

using support::JsonKind;
using support::JsonReader;
using support::JsonRecord;
using support::JsonResult;
using support::JsonVariants;
using support::JsonWriter;

// The position of a name is the contract between writer and reader: serialize picks keys by index
// and the deserialize callbacks switch on the same index. Reordering a table means changing both,
// as well as the bit mask in its record.
constexpr std::string_view vertex_fields[] = {"dart", "point", "data"};
// The last argument has one bit per field that may be left out, bit i standing for field i. Here
// 0b100 is bit 2, "data", so "dart" and "point" are required.
constexpr JsonRecord vertex_record{"struct VertexAttr", "struct VertexAttr with 3 elements", vertex_fields, 0b100};
constexpr std::string_view edge_fields[] = {"dart", "curve", "data"};
constexpr JsonRecord edge_record{"struct EdgeAttr", "struct EdgeAttr with 3 elements", edge_fields, 0b100};
constexpr std::string_view profile_fields[] = {"dart", "data"};
constexpr JsonRecord profile_record{"struct ProfileAttr", "struct ProfileAttr with 2 elements", profile_fields, 0b10};
constexpr std::string_view face_fields[] = {"surface", "data", "boundary", "pcurves"};
// 0b10 is bit 1, because "data" stands second here. The other three fields are required, which the
// unchecked dereferences in the face reader depend on.
constexpr JsonRecord face_record{"struct FaceAttr", "struct FaceAttr with 4 elements", face_fields, 0b10};
constexpr std::string_view sheet_fields[] = {"root", "data"};
constexpr JsonRecord sheet_record{"struct SheetAttr", "struct SheetAttr with 2 elements", sheet_fields, 0b10};
constexpr std::string_view solid_fields[] = {"data", "outer_shell", "inner_shells"};
// 0b101 sets bits 0 and 2, so "data" and "inner_shells" may be missing while "outer_shell" at bit
// 1 may not.
constexpr JsonRecord solid_record{"struct SolidAttr", "struct SolidAttr with 3 elements", solid_fields, 0b101};

// The index is the tag: the writer uses 1 for a closed boundary and 0 for loops, and the reader
// tests for tag 1.
constexpr std::string_view boundary_tags[] = {"Loops", "Closed"};
constexpr JsonVariants boundary_variants{"enum FaceBoundary", boundary_tags};
// Must follow the order of the alternatives in LoopDefinition's variant, since the writer indexes
// this table with value.index().
constexpr std::string_view loop_tags[] = {"Outer", "Inner", "Wrapping", "Capping"};
constexpr JsonVariants loop_variants{"enum LoopDefinition", loop_tags};

// The fields of the loop variants, in the order of loop_tags: every loop
// has a seed, wrapping and capping loops an axis, capping loops a side.
constexpr std::string_view loop_fields[] = {"seed", "axis", "side"};
// Indexed by the tag that loop_tags yields. Each record takes a prefix of loop_fields, so a field
// index means the same in all four: 1 is the axis for both Wrapping and Capping. No mask is given,
// as no loop field is optional.
constexpr JsonRecord loop_records[] = {
    {"struct variant LoopDefinition::Outer", "struct variant LoopDefinition::Outer with 1 element",
     std::span(loop_fields, 1)},
    {"struct variant LoopDefinition::Inner", "struct variant LoopDefinition::Inner with 1 element",
     std::span(loop_fields, 1)},
    {"struct variant LoopDefinition::Wrapping", "struct variant LoopDefinition::Wrapping with 2 elements",
     std::span(loop_fields, 2)},
    {"struct variant LoopDefinition::Capping", "struct variant LoopDefinition::Capping with 3 elements",
     std::span(loop_fields, 3)},
};

void write_dart(JsonWriter& writer, Dart dart) { writer.unsigned_integer(dart.value); }

// Adapts read_dart to the void result that the record callbacks return; `out` keeps its old value
// on failure.
JsonResult<void> read_dart_into(JsonReader& reader, Dart& out) {
    const auto dart = read_dart(reader);
    if (!dart) return std::unexpected(dart.error());
    out = *dart;
    return {};
}

// "data": null only; the datum read is always unset.
JsonResult<void> read_datum(JsonReader& reader, StandardDatum& out) {
    // Any value but null fails here, and the reader's error is passed on as it is.
    if (auto null = reader.read_null(); !null) return null;
    out.reset();
    return {};
}

// Reads a T through the geometry reader into an optional. T is named by the caller and Out is
// deduced; `out` is filled only on success, so a failed read leaves it as it was.
template <class T, class Out>
JsonResult<void> read_geometry(JsonReader& reader, Out& out) {
    auto value = geometry::json::deserialize<T>(reader);
    if (!value) return std::unexpected(value.error());
    out.emplace(std::move(*value));
    return {};
}

// The counterpart of read_geometry for types whose deserialize specialization is in this
// namespace, namely the boundary and the pcurves of a face.
template <class T, class Out>
JsonResult<void> read_own(JsonReader& reader, Out& out) {
    auto value = deserialize<T>(reader);
    if (!value) return std::unexpected(value.error());
    out.emplace(std::move(*value));
    return {};
}

JsonResult<void> read_inner_shells(JsonReader& reader, std::optional<std::vector<Dart>>& out) {
    // Peeking leaves the value in place, so that either read_null or read_sequence can still
    // consume it whole.
    const auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(kind.error());
    if (*kind == JsonKind::null) {
        out.reset();
        return reader.read_null();
    }
    // Collected in a local vector so that a bad element halfway through does not leave a partial
    // list in `out`.
    std::vector<Dart> shells;
    auto read = support::read_sequence(reader, "a sequence", [&]() -> JsonResult<void> {
        const auto dart = read_dart(reader);
        if (!dart) return std::unexpected(dart.error());
        shells.push_back(*dart);
        return {};
    });
    if (!read) return read;
    // An empty array gives an engaged, empty vector, which stays distinct from the unset optional
    // that null gives.
    out = std::move(shells);
    return {};
}

}  // namespace

// Every dart that stands as a JSON value is read through here; the darts that key the pcurves come
// from next_numeric_key instead.
JsonResult<Dart> read_dart(JsonReader& reader) {
    const auto value = reader.read_usize();
    if (!value) return std::unexpected(value.error());
    return Dart{*value};
}

// ---- writing

WriteResult serialize(JsonWriter& writer, const VertexAttr& vertex) {
    writer.begin_object();
    writer.key(vertex_fields[0]);
    write_dart(writer, vertex.dart);
    writer.key(vertex_fields[1]);
    if (auto written = geometry::json::serialize(writer, vertex.point); !written) return written;
    writer.key(vertex_fields[2]);
    // The datum itself is not consulted: null is written whatever vertex.data holds.
    writer.null();
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const EdgeAttr& edge) {
    writer.begin_object();
    writer.key(edge_fields[0]);
    write_dart(writer, edge.dart);
    writer.key(edge_fields[1]);
    // Returning here leaves the object open after the "curve" key, so the caller has to give up
    // the whole text and not just this record.
    if (auto written = geometry::json::serialize(writer, edge.curve); !written) return written;
    writer.key(edge_fields[2]);
    writer.null();
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const ProfileAttr& profile) {
    writer.begin_object();
    writer.key(profile_fields[0]);
    write_dart(writer, profile.dart);
    writer.key(profile_fields[1]);
    writer.null();
    writer.end_object();
    return {};
}

// Surface, boundary and pcurves can each stop the record, and the first error is returned at once.
// The unqualified calls pick the overloads of this namespace, while the surface goes to the
// geometry writer.
WriteResult serialize(JsonWriter& writer, const FaceAttr& face) {
    writer.begin_object();
    writer.key(face_fields[0]);
    if (auto written = geometry::json::serialize(writer, face.surface); !written) return written;
    writer.key(face_fields[1]);
    writer.null();
    writer.key(face_fields[2]);
    if (auto written = serialize(writer, face.boundary); !written) return written;
    writer.key(face_fields[3]);
    if (auto written = serialize(writer, face.pcurves); !written) return written;
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const SheetAttr& sheet) {
    writer.begin_object();
    writer.key(sheet_fields[0]);
    write_dart(writer, sheet.root);
    writer.key(sheet_fields[1]);
    writer.null();
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const SolidAttr& solid) {
    writer.begin_object();
    writer.key(solid_fields[0]);
    writer.null();
    writer.key(solid_fields[1]);
    write_dart(writer, solid.outer_shell);
    writer.key(solid_fields[2]);
    // Unset becomes null and an empty vector becomes [], so that read_inner_shells restores the
    // same state for both.
    if (!solid.inner_shells) {
        writer.null();
    } else {
        writer.begin_array();
        for (Dart shell : *solid.inner_shells) write_dart(writer, shell);
        writer.end_array();
    }
    writer.end_object();
    return {};
}

// Writes an object with exactly one member, whose key is the tag. Anything that is not a
// ClosedBoundary is taken to be a loop list, so loop_list() is dereferenced without a test; a
// third alternative would need its own branch.
WriteResult serialize(JsonWriter& writer, const FaceBoundary& boundary) {
    writer.begin_object();
    if (const auto* closed = std::get_if<ClosedBoundary>(&boundary.value)) {
        writer.key(boundary_tags[1]);
        write_dart(writer, closed->seed);
    } else {
        writer.key(boundary_tags[0]);
        writer.begin_array();
        for (const LoopDefinition& loop : *boundary.loop_list()) {
            if (auto written = serialize(writer, loop); !written) return written;
        }
        writer.end_array();
    }
    writer.end_object();
    return {};
}

// Writes two nested objects, the outer one holding just the tag. A wrapping loop with seed 5, for
// example, becomes {"Wrapping": {"seed": 5, "axis": ...}}.
WriteResult serialize(JsonWriter& writer, const LoopDefinition& loop) {
    const std::size_t tag = loop.value.index();
    writer.begin_object();
    writer.key(loop_tags[tag]);
    writer.begin_object();
    writer.key(loop_fields[0]);
    write_dart(writer, loop.seed());
    // Starts out as success, which is what outer and inner loops keep, since they write nothing
    // after the seed.
    WriteResult written;
    if (const auto* wrapping = std::get_if<WrappingLoop>(&loop.value)) {
        writer.key(loop_fields[1]);
        written = geometry::json::serialize(writer, wrapping->axis);
    } else if (const auto* capping = std::get_if<CappingLoop>(&loop.value)) {
        writer.key(loop_fields[1]);
        written = geometry::json::serialize(writer, capping->axis);
        writer.key(loop_fields[2]);
        if (written) written = geometry::json::serialize(writer, capping->side);
    }
    if (!written) return written;
    writer.end_object();
    writer.end_object();
    return {};
}

WriteResult serialize(JsonWriter& writer, const PcurveMap& pcurves) {
    // In dart order, so that one face always writes one text whatever the
    // map's iteration order.
    std::vector<const PcurveMap::value_type*> entries;
    // Pointers are sorted instead of entries, which avoids copying the curves; they stay valid
    // because the map is not changed meanwhile.
    entries.reserve(pcurves.size());
    for (const auto& entry : pcurves) entries.push_back(&entry);
    // Compares the dart numbers and not their digits, so dart 2 comes before dart 10.
    std::ranges::sort(entries, {}, [](const auto* entry) { return entry->first.value; });
    writer.begin_object();
    for (const auto* entry : entries) {
        writer.key(static_cast<std::uint64_t>(entry->first.value));
        if (auto written = geometry::json::serialize(writer, entry->second); !written) return written;
    }
    writer.end_object();
    return {};
}

// ---- reading

template <>
JsonResult<VertexAttr> deserialize<VertexAttr>(JsonReader& reader) {
    // Value-initialized, so that a record without "data" still returns a defined datum.
    VertexAttr vertex{};
    auto read = support::read_record(reader, vertex_record, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
            case 0: return read_dart_into(reader, vertex.dart);
            case 1: {
                const auto point = geometry::json::deserialize<geometry::Point3>(reader);
                if (!point) return std::unexpected(point.error());
                vertex.point = *point;
                return {};
            }
            default: return read_datum(reader, vertex.data);
        }
    });
    if (!read) return std::unexpected(read.error());
    return vertex;
}

template <>
JsonResult<EdgeAttr> deserialize<EdgeAttr>(JsonReader& reader) {
    // The parts are gathered in locals and the EdgeAttr is built once all are read; the optional
    // lets the curve stay empty until its field arrives.
    Dart dart;
    std::optional<geometry::dim3::Curve> curve;
    StandardDatum data;
    auto read = support::read_record(reader, edge_record, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
            case 0: return read_dart_into(reader, dart);
            case 1: return read_geometry<geometry::dim3::Curve>(reader, curve);
            default: return read_datum(reader, data);
        }
    });
    if (!read) return std::unexpected(read.error());
    // Dereferencing the curve relies on read_record failing when a required field is missing:
    // "curve" has no bit in edge_record's mask.
    return EdgeAttr{dart, std::move(*curve), data};
}

template <>
JsonResult<ProfileAttr> deserialize<ProfileAttr>(JsonReader& reader) {
    ProfileAttr profile{};
    auto read = support::read_record(reader, profile_record, [&](std::size_t field) {
        return field == 0 ? read_dart_into(reader, profile.dart) : read_datum(reader, profile.data);
    });
    if (!read) return std::unexpected(read.error());
    return profile;
}

template <>
JsonResult<FaceAttr> deserialize<FaceAttr>(JsonReader& reader) {
    // Surface, boundary and pcurves start empty and are filled by their own field. Only `data` may
    // remain untouched after a successful read.
    std::optional<geometry::dim3::Surface> surface;
    StandardDatum data;
    std::optional<FaceBoundary> boundary;
    std::optional<PcurveMap> pcurves;
    auto read = support::read_record(reader, face_record, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
            case 0: return read_geometry<geometry::dim3::Surface>(reader, surface);
            case 1: return read_datum(reader, data);
            case 2: return read_own<FaceBoundary>(reader, boundary);
            default: return read_own<PcurveMap>(reader, pcurves);
        }
    });
    if (!read) return std::unexpected(read.error());
    return FaceAttr{std::move(*surface), data, std::move(*boundary), std::move(*pcurves)};
}

template <>
JsonResult<SheetAttr> deserialize<SheetAttr>(JsonReader& reader) {
    SheetAttr sheet{};
    auto read = support::read_record(reader, sheet_record, [&](std::size_t field) {
        return field == 0 ? read_dart_into(reader, sheet.root) : read_datum(reader, sheet.data);
    });
    if (!read) return std::unexpected(read.error());
    return sheet;
}

template <>
JsonResult<SolidAttr> deserialize<SolidAttr>(JsonReader& reader) {
    // When "inner_shells" is left out, the member keeps its initial unset state, the same result
    // as an explicit null.
    SolidAttr solid{};
    auto read = support::read_record(reader, solid_record, [&](std::size_t field) -> JsonResult<void> {
        switch (field) {
            case 0: return read_datum(reader, solid.data);
            case 1: return read_dart_into(reader, solid.outer_shell);
            default: return read_inner_shells(reader, solid.inner_shells);
        }
    });
    if (!read) return std::unexpected(read.error());
    return solid;
}

template <>
JsonResult<FaceBoundary> deserialize<FaceBoundary>(JsonReader& reader) {
    // Filled by the callback once the tag is known. The final dereference relies on read_variant
    // succeeding only after the callback has succeeded, as both successful paths assign it.
    std::optional<FaceBoundary> boundary;
    auto read = support::read_variant(reader, boundary_variants, [&](std::size_t tag) -> JsonResult<void> {
        if (tag == 1) {
            const auto seed = read_dart(reader);
            if (!seed) return std::unexpected(seed.error());
            boundary = FaceBoundary::closed(*seed);
            return {};
        }
        std::vector<LoopDefinition> loops;
        // Each element is a complete tagged loop, read by the LoopDefinition specialization that
        // the header declares. The first bad loop ends the list, and `boundary` is then left
        // unset.
        auto list = support::read_sequence(reader, "a sequence", [&]() -> JsonResult<void> {
            auto loop = deserialize<LoopDefinition>(reader);
            if (!loop) return std::unexpected(loop.error());
            loops.push_back(std::move(*loop));
            return {};
        });
        if (!list) return list;
        // An empty list is outside the face invariant but is taken as read.
        boundary = FaceBoundary{BoundaryLoops{std::move(loops)}};
        return {};
    });
    if (!read) return std::unexpected(read.error());
    return std::move(*boundary);
}

template <>
JsonResult<LoopDefinition> deserialize<LoopDefinition>(JsonReader& reader) {
    std::optional<LoopDefinition> loop;
    auto read = support::read_variant(reader, loop_variants, [&](std::size_t tag) -> JsonResult<void> {
        // The initial axis and side are placeholders: they reach a loop only for tags whose record
        // requires the field, and so overwrites them first.
        Dart seed;
        Axis2 axis = Axis2::U;
        DomainSide side = DomainSide::Low;
        // The tag selects the record and thereby the fields that can occur. Tag 0 allows index 0
        // alone, tag 2 allows 0 and 1, and only tag 3 gets as far as the side in the default case.
        auto fields = support::read_record(reader, loop_records[tag], [&](std::size_t field) -> JsonResult<void> {
            switch (field) {
                case 0: return read_dart_into(reader, seed);
                case 1: {
                    const auto read_axis = geometry::json::deserialize<Axis2>(reader);
                    if (!read_axis) return std::unexpected(read_axis.error());
                    axis = *read_axis;
                    return {};
                }
                default: {
                    const auto read_side = geometry::json::deserialize<DomainSide>(reader);
                    if (!read_side) return std::unexpected(read_side.error());
                    side = *read_side;
                    return {};
                }
            }
        });
        if (!fields) return fields;
        // The cases repeat the order of loop_tags, so a new loop kind needs an entry there, in
        // loop_records and here.
        switch (tag) {
            case 0: loop = LoopDefinition::outer(seed); break;
            case 1: loop = LoopDefinition::inner(seed); break;
            case 2: loop = LoopDefinition::wrapping(seed, axis); break;
            default: loop = LoopDefinition::capping(seed, axis, side); break;
        }
        return {};
    });
    if (!read) return std::unexpected(read.error());
    return std::move(*loop);
}

template <>
JsonResult<PcurveMap> deserialize<PcurveMap>(JsonReader& reader) {
    PcurveMap pcurves;
    if (auto opened = reader.begin_object("a map"); !opened) return std::unexpected(opened.error());
    // Leaves only by returning: on an error, or with the finished map when there are no more keys.
    for (;;) {
        const auto dart = reader.next_numeric_key();
        if (!dart) return std::unexpected(dart.error());
        // The result wraps an optional: the outer level carries an error, the inner one is empty
        // at the end of the object. Hence the double dereference for the key below.
        if (!*dart) return pcurves;
        auto pcurve = geometry::json::deserialize<geometry::dim2::TrimmedCurve2>(reader);
        if (!pcurve) return std::unexpected(pcurve.error());
        pcurves.insert_or_assign(Dart{static_cast<std::size_t>(**dart)}, std::move(*pcurve));
    }
}

}  // namespace vorel::topology::json
