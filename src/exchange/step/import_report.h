#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "exchange/step/part21/entity_id.h"
#include "support/variant_access.h"

namespace vorel::exchange::step {

// Why a read conceded something: an entity left out, a shell accepted open,
// a guess or an approximation. The alternatives' order is fixed.
struct ImportSkipReason : support::VariantAccess<ImportSkipReason> {
    struct UnrepresentableEntity {
        std::string keyword;
        friend bool operator==(const UnrepresentableEntity&, const UnrepresentableEntity&) = default;
    };
    // An edge with more than two uses in one shell.
    struct NonManifoldEdge {
        std::size_t uses = 0;
        friend bool operator==(const NonManifoldEdge&, const NonManifoldEdge&) = default;
    };
    // An edge with one use in its shell.
    struct OpenShell {
        friend bool operator==(const OpenShell&, const OpenShell&) = default;
    };
    // A face or solid left out; `detail` is the failure's display text.
    struct FaceNotConstructible {
        std::string detail;
        friend bool operator==(const FaceNotConstructible&, const FaceNotConstructible&) = default;
    };
    struct SolidNotConstructible {
        std::string detail;
        friend bool operator==(const SolidNotConstructible&, const SolidNotConstructible&) = default;
    };
    // The outer loop chosen among `bounds` loops, none marked outer.
    struct GuessedOuterBound {
        std::size_t bounds = 0;
        friend bool operator==(const GuessedOuterBound&, const GuessedOuterBound&) = default;
    };
    struct DemotedToNurbs {
        std::string keyword;
        friend bool operator==(const DemotedToNurbs&, const DemotedToNurbs&) = default;
    };
    // The outer loop winds against the face's same_sense flag.
    struct SenseMismatch {
        friend bool operator==(const SenseMismatch&, const SenseMismatch&) = default;
    };
    // No pcurve within tolerance; `deviation` (mm) is the best one's.
    struct ApproximatedPcurve {
        double deviation = 0.0;
        friend bool operator==(const ApproximatedPcurve&, const ApproximatedPcurve&) = default;
    };

    using Variant =
        std::variant<UnrepresentableEntity, NonManifoldEdge, OpenShell, FaceNotConstructible, SolidNotConstructible,
                     GuessedOuterBound, DemotedToNurbs, SenseMismatch, ApproximatedPcurve>;
    Variant value;

    template <class Alternative>
        requires std::is_constructible_v<Variant, Alternative&&> &&
                 (!std::is_same_v<std::remove_cvref_t<Alternative>, ImportSkipReason>)
    ImportSkipReason(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

    friend bool operator==(const ImportSkipReason&, const ImportSkipReason&) = default;

    // The form users see: the name alone ("OpenShell"), or the name and its
    // field ("NonManifoldEdge { uses: 4 }"), texts quoted as debug strings
    // and the deviation as a debug float ("0.25", "3.0", "2e-5").
    [[nodiscard]] std::string debug() const;
};

// One concession: the entity it concerns (if any), the line of the instance
// being read when it was recorded, and why.
struct ImportSkip {
    std::optional<part21::EntityId> entity;
    std::uint32_t line = 0;
    ImportSkipReason reason;

    friend bool operator==(const ImportSkip&, const ImportSkip&) = default;

    // "#57 on line 120: OpenShell"; "the document on line 3: ..." without an
    // entity.
    [[nodiscard]] std::string display() const;
};

// The concessions of one read, in the order they were recorded; skips are
// only ever appended.
struct ImportReport {
    std::vector<ImportSkip> skipped;

    void record(ImportSkip skip) { skipped.push_back(std::move(skip)); }
    // One display line per skip, in order.
    [[nodiscard]] std::vector<std::string> lines() const;

    friend bool operator==(const ImportReport&, const ImportReport&) = default;
};

}  // namespace vorel::exchange::step
