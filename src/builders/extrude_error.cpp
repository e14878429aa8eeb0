/*
 * Turns an extrusion error into its number or its sentence, and wraps the edit's sew so that a
 * refusal arrives as such an error. Both `code` and `display` dispatch on the alternative held in
 * `value`, so a new alternative needs its own static `code` and an overload in `Visitor` before
 * the visits compile.
 */
#include "builders/extrude_error.h"

#include "builders/message_text.h"

namespace vorel::builders {

std::uint8_t ExtrudeError::code() const {
    // The number comes from the alternative's type, not from its place in the variant: a held
    // `SewFailed` gives 6 wherever it is listed. The reference and const must be stripped first,
    // because a static member cannot be named through a reference type.
    return std::visit([](const auto& alternative) { return std::remove_cvref_t<decltype(alternative)>::code; }, value);
}

std::string ExtrudeError::display() const {
    struct Visitor {
        std::string operator()(const EmptyProfile&) const { return "profile is empty"; }
        std::string operator()(const MissingVertexPoint& e) const {
            return "missing vertex point for dart " + dart_text(e.dart);
        }
        std::string operator()(const MissingEdgeCurve& e) const {
            return "missing edge curve for dart " + dart_text(e.dart);
        }
        std::string operator()(const ZeroDirection&) const { return "extrusion direction must be non-zero"; }
        std::string operator()(const ZeroLengthEdge& e) const {
            return "edge at dart " + dart_text(e.dart) + " has zero length";
        }
        std::string operator()(const DegenerateSweep& e) const {
            return "sweep at dart " + dart_text(e.dart) + " is degenerate";
        }
        std::string operator()(const SewFailed& e) const {
            return "darts " + dart_text(e.first) + " and " + dart_text(e.second) + " are not sewable in dimension " +
                   dim_text(e.dim);
        }
        std::string operator()(const MissingFace& e) const { return "missing face for key " + key_text(e.face); }
        std::string operator()(const SeamCornerUnavailable& e) const {
            return "closed edge " + key_text(e.edge) + " could not take the corner its wall's seam starts from";
        }
        std::string operator()(const MissingSideVertex& e) const {
            return "the wall swept from dart " + dart_text(e.dart) + " has no vertex for its side edge to start from";
        }
        std::string operator()(const ModelEditFailed&) const { return "extrusion model edit failed"; }
        std::string operator()(const NonFiniteDirection&) const { return "extrusion direction must be finite"; }
        std::string operator()(const MissingOuterLoop&) const { return "face has no outer loop to extrude"; }
    };
    return std::visit(Visitor{}, value);
}

std::expected<void, ExtrudeError> sew(model::edit::ModelEdit& edit, topology::Dim dim, topology::Dart first,
                                      topology::Dart second) {
    if (auto sewn = edit.sew(dim, first, second); !sewn) {
        // The edit's own error is dropped here. `SewFailed` becomes an `ExtrudeError` through the
        // converting constructor, so callers see code 6, where wrapping the edit's error would
        // give `ModelEditFailed` and code 10.
        return std::unexpected(ExtrudeError::SewFailed{dim, first, second});
    }
    return {};
}

}  // namespace vorel::builders
