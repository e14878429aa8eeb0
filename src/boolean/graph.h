#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "boolean/errors.h"
#include "boolean/inputs.h"
#include "geometry/dim2/trimmed_curve2.h"
#include "geometry/dim3/trimmed_curve.h"
#include "geometry/point3.h"
#include "model/model.h"
#include "support/variant_access.h"
#include "topology/cell_key.h"

// The intersection network of one operand pair: events where the operands
// meet, spans of intersection curve between events, and the coincident
// regions where a face of one lies on a face of the other. The builder
// merges what is found twice within its tolerance, always taking the first
// match in index order, so the result never depends on hashing.
namespace vorel::builders::boolean {

// Where an event lies on one cell: a vertex, a native curve parameter of an
// edge, or native surface parameters of a face.
struct EventLocation : support::VariantAccess<EventLocation> {
    struct Vertex {
        friend constexpr bool operator==(const Vertex&, const Vertex&) = default;
    };
    struct Edge {
        double t = 0.0;
        friend constexpr bool operator==(const Edge&, const Edge&) = default;
    };
    struct Face {
        double u = 0.0;
        double v = 0.0;
        friend constexpr bool operator==(const Face&, const Face&) = default;
    };

    using Variant = std::variant<Vertex, Edge, Face>;
    Variant value;

    [[nodiscard]] static EventLocation vertex() { return {{}, Vertex{}}; }
    [[nodiscard]] static EventLocation edge(double t) { return {{}, Edge{t}}; }
    [[nodiscard]] static EventLocation face(double u, double v) { return {{}, Face{u, v}}; }

    friend bool operator==(const EventLocation&, const EventLocation&) = default;
};

// One cell on which an event lies; `side` is false for the pair's first
// operand, true for its second.
struct IntersectionEventUse {
    EventLocation location;
    BooleanCell cell;
    bool side = false;

    friend bool operator==(const IntersectionEventUse&, const IntersectionEventUse&) = default;

    // Same cell kind, key and side.
    [[nodiscard]] bool is_on_cell_of(const IntersectionEventUse& other) const {
        return cell == other.cell && side == other.side;
    }
};

struct IntersectionEvent {
    std::vector<IntersectionEventUse> uses;
    geometry::Point3 point;
    // Set by a tangential contact; once set it stays set.
    bool tangential = false;
};

// One cell along which a span runs: an edge with the parameters at the
// span's start and end, or a face with the span's pcurve, start to end.
struct IntersectionSpanUse : support::VariantAccess<IntersectionSpanUse> {
    struct Edge {
        bool side = false;
        topology::EdgeKey edge;
        std::pair<double, double> range;
        friend bool operator==(const Edge&, const Edge&) = default;
    };
    struct Face {
        bool side = false;
        topology::FaceKey face;
        geometry::dim2::TrimmedCurve2 pcurve;
        friend bool operator==(const Face&, const Face&) = default;
    };

    using Variant = std::variant<Edge, Face>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, IntersectionSpanUse>)
    IntersectionSpanUse(Alternative&& alternative)  // NOLINT(google-explicit-constructor)
        : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const IntersectionSpanUse&, const IntersectionSpanUse&) = default;

    [[nodiscard]] bool side() const;
    // Same variant, side and key.
    [[nodiscard]] bool is_on_cell_of(const IntersectionSpanUse& other) const;
};

// What recorded a span first.
enum class SpanSource : std::uint8_t {
    Imprint = 0,
    TangentialImprint = 1,
    EdgeCurve = 2,
};

struct IntersectionSpan {
    std::vector<IntersectionSpanUse> uses;
    // Its start lies at the start event, its end at the end event.
    geometry::dim3::TrimmedCurve curve;
    std::size_t start = 0;
    // Equal to `start` for a closed span.
    std::size_t end = 0;
    SpanSource source = SpanSource::Imprint;
};

// A face of the first operand lying on a face of the second, with the
// closed chains of spans around the overlap once `close_regions` has run.
struct CoincidentRegion {
    // (span, reversed) in chain order, the closed chains one after another,
    // each counter-clockwise in the first face's (u, v).
    std::vector<std::pair<IntersectionSpanId, bool>> boundary;
    topology::FaceKey first_face;
    topology::FaceKey second_face;
    bool same_orientation = false;
};

struct IntersectionNetwork {
    std::vector<IntersectionEvent> events;
    std::vector<IntersectionSpan> spans;
    std::vector<CoincidentRegion> regions;

    // Checked lookups: an index out of range is an internal failure.
    [[nodiscard]] const IntersectionEvent& event(std::size_t index) const;
    [[nodiscard]] const IntersectionSpan& span(std::size_t index) const;
    [[nodiscard]] const CoincidentRegion& region(std::size_t index) const;
};

// Records events and spans of one operand pair, merging within `tolerance`
// (mm, inclusive). Reads the model only; used by one caller until `finish`.
class IntersectionNetworkBuilder {
public:
    IntersectionNetworkBuilder(const model::Model& model, double tolerance) : model_(&model), tolerance_(tolerance) {}

    // The index of the event that now holds `uses`: the first event whose
    // uses agree with them and that lies at `point` or shares a vertex with
    // them, else a new one. An event lies at every vertex it holds, and it
    // holds a vertex whose edges it meets twice near that vertex: a corner
    // of one operand within the tolerance of two edges of a corner of the
    // other is that corner, though it may lie up to about 1.5 tolerances
    // from it.
    std::size_t record_event(const geometry::Point3& point, bool tangential,
                             std::span<const IntersectionEventUse> uses);

    // Whether `point` lies within the tolerance of the event's point or of a
    // vertex the event holds.
    [[nodiscard]] bool is_at_event(std::size_t event, const geometry::Point3& point) const;

    // Records a span and its end events; a span whose ends and middle lie
    // within the tolerance of one point records nothing, one whose ends meet
    // is closed on one event, one found again merges its uses into the first:
    // between the same events, it follows the held curve or runs along the
    // same stretch of an edge.
    // The index of the span that now holds it, none when nothing is recorded.
    std::optional<std::size_t> record_span(geometry::dim3::TrimmedCurve curve, SpanSource source,
                                           std::span<const IntersectionEventUse> start_uses,
                                           std::span<const IntersectionEventUse> end_uses,
                                           std::vector<IntersectionSpanUse> span_uses);

    // A coincident region with an empty boundary.
    void add_region(topology::FaceKey first_face, topology::FaceKey second_face);

    [[nodiscard]] double tolerance() const { return tolerance_; }

    // What is recorded so far; the later stages of the driver refine spans
    // in place, keeping every index valid.
    std::vector<IntersectionEvent> events;
    std::vector<IntersectionSpan> spans;
    std::vector<CoincidentRegion> regions;

    // The network, or the first defect: an event without uses, a span whose
    // events are out of range, which has no use or whose ends lie off its
    // events.
    [[nodiscard]] std::expected<IntersectionNetwork, NetworkDefect> finish() &&;

private:
    [[nodiscard]] bool is_within(const geometry::Point3& a, const geometry::Point3& b) const;
    // Whether a new event at `point` with `uses` joins the held `event`.
    [[nodiscard]] bool joins(std::size_t event, const geometry::Point3& point,
                             std::span<const IntersectionEventUse> uses) const;
    // `uses` with the vertices that two of their edges on one side reach
    // within the tolerance.
    [[nodiscard]] std::vector<IntersectionEventUse> with_met_vertices(std::vector<IntersectionEventUse> uses) const;
    // Whether some edge use of `added` covers the range of an edge use of
    // `held` on the same edge, run the other way when `reversed`.
    [[nodiscard]] bool share_edge_stretch(std::span<const IntersectionSpanUse> held,
                                          std::span<const IntersectionSpanUse> added, bool reversed) const;
    [[nodiscard]] bool are_equivalent(const IntersectionEventUse& a, const IntersectionEventUse& b) const;
    // `use` appended to `uses` unless an equivalent use is there.
    void add_distinct(std::vector<IntersectionEventUse>& uses, const IntersectionEventUse& use) const;

    const model::Model* model_;
    double tolerance_;
};

// Fills the boundary chains and orientation of every coincident region;
// `tolerance` (mm) is the network's, within which a point lies on a face's
// boundary. Errors: InconsistentNetwork with OpenRegion for a region without
// member spans or whose member spans do not all close into chains;
// ContactCurveFailed when a point cannot be projected onto a face's surface.
[[nodiscard]] std::expected<void, BooleanError> close_regions(IntersectionNetwork& network, const model::Model& model,
                                                              double tolerance);

// Whether `b` follows `a` (or runs against it when `reversed`) at the
// quarter, half and three-quarter points within `tolerance`.
[[nodiscard]] bool curves_coincide(const geometry::dim3::TrimmedCurve& a, const geometry::dim3::TrimmedCurve& b,
                                   bool reversed, double tolerance);

// `use` turned to run the other way when `reversed`: an edge range or a
// pcurve interval swapped.
[[nodiscard]] IntersectionSpanUse align_span_use(IntersectionSpanUse use, bool reversed);

// The event uses at normalised parameter `s` of a span with `uses`.
[[nodiscard]] std::vector<IntersectionEventUse> span_event_uses(std::span<const IntersectionSpanUse> uses, double s);

// `use` restricted to the piece of its span between normalised parameters
// `a` and `b`.
[[nodiscard]] IntersectionSpanUse restricted_span_use(const IntersectionSpanUse& use, double a, double b);

// Whether `added` may join an event holding `held`: every pair on the same
// cell agrees in kind, and edge parameters lie within `tolerance`.
[[nodiscard]] bool uses_are_compatible(const model::Model& model, std::span<const IntersectionEventUse> held,
                                       std::span<const IntersectionEventUse> added, double tolerance);

// Whether positions on `cell` are angles modulo 2pi: a live edge on a
// circle or an ellipse.
[[nodiscard]] bool cell_periodicity(const model::Model& model, const BooleanCell& cell);

// The edges of a face.
[[nodiscard]] std::unordered_set<topology::EdgeKey> face_edge_keys(const model::Model& model, topology::FaceKey face);

}  // namespace vorel::builders::boolean
