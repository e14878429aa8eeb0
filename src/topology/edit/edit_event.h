#pragma once

#include <variant>
#include <vector>

#include "support/variant_access.h"
#include "topology/edit/edit_key.h"

namespace vorel::topology::edit {

// A record with no source.
struct FreshOrigin {
    friend bool operator==(const FreshOrigin&, const FreshOrigin&) = default;
};
// A record derived from one source record.
struct FromOrigin {
    EditKey source;
    friend bool operator==(const FromOrigin&, const FromOrigin&) = default;
};
// A record derived from several sources, in the order the builder lists them.
struct FromManyOrigin {
    std::vector<EditKey> sources;
    friend bool operator==(const FromManyOrigin&, const FromManyOrigin&) = default;
};

// Where a newly registered record comes from. Sources may be of another kind
// than the new record and, for copies between models, of another model.
struct EditOrigin : support::VariantAccess<EditOrigin> {
    using Variant = std::variant<FreshOrigin, FromOrigin, FromManyOrigin>;
    Variant value;

    friend bool operator==(const EditOrigin&, const EditOrigin&) = default;

    [[nodiscard]] static EditOrigin fresh() { return {{}, FreshOrigin{}}; }
    [[nodiscard]] static EditOrigin from(EditKey source) { return {{}, FromOrigin{source}}; }
    [[nodiscard]] static EditOrigin from_many(std::vector<EditKey> sources) {
        return {{}, FromManyOrigin{std::move(sources)}};
    }
};

// A record was registered.
struct CreatedEvent {
    EditOrigin origin;
    EditKey key;
    friend bool operator==(const CreatedEvent&, const CreatedEvent&) = default;
};
// `removed` was merged into `survivor`, a key of the same kind.
struct MergedEvent {
    EditKey survivor;
    EditKey removed;
    friend bool operator==(const MergedEvent&, const MergedEvent&) = default;
};
// A live record was removed.
struct RemovedEvent {
    EditKey key;
    friend bool operator==(const RemovedEvent&, const RemovedEvent&) = default;
};
// A record was copied together with its payload datum.
struct CopiedEvent {
    EditKey key;
    friend bool operator==(const CopiedEvent&, const CopiedEvent&) = default;
};

// One entry of a transaction's event log. The log records every identity
// decision of the edits in call order; the commit reads it to settle which
// key names each cell and which payload each record carries.
struct EditEvent : support::VariantAccess<EditEvent> {
    using Variant = std::variant<CreatedEvent, MergedEvent, RemovedEvent, CopiedEvent>;
    Variant value;

    friend bool operator==(const EditEvent&, const EditEvent&) = default;

    [[nodiscard]] static EditEvent created(EditOrigin origin, EditKey key) {
        return {{}, CreatedEvent{std::move(origin), key}};
    }
    [[nodiscard]] static EditEvent merged(EditKey survivor, EditKey removed) {
        return {{}, MergedEvent{survivor, removed}};
    }
    [[nodiscard]] static EditEvent removed(EditKey key) { return {{}, RemovedEvent{key}}; }
    [[nodiscard]] static EditEvent copied(EditKey key) { return {{}, CopiedEvent{key}}; }
};

using EventLog = std::vector<EditEvent>;

}  // namespace vorel::topology::edit
