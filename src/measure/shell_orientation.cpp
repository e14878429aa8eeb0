#include "measure/shell_orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "measure/integrate/face_integrals.h"
#include "model/model.h"
#include "model/views/cell_lookup.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "support/check.h"
#include "topology/embedding/walk.h"

namespace vorel::measure {
namespace {

using model::SolidValidationError;
using Kind = SolidValidationError::Kind;
using topology::Dart;

SolidValidationError shell_error(Kind kind, topology::SolidKey solid, Dart shell, topology::FaceKey face) {
    return {kind, {}, solid, shell, face};
}

// The boundary darts of each face, loop by loop; a dart on no registered
// edge is an internal failure.
std::vector<std::vector<Dart>> boundary_darts(const model::Model& model,
                                              const std::vector<integrate::ShellFace>& faces) {
    std::vector<std::vector<Dart>> darts;
    darts.reserve(faces.size());
    for (const auto& face : faces) {
        auto& of_face = darts.emplace_back();
        for (const auto& loop : face.loops) {
            for (const Dart dart : loop.darts()) {
                VOREL_CHECK(model::views::edge_at(model, dart).has_value(),
                            "a face's boundary dart names the edge it runs along");
                of_face.push_back(dart);
            }
        }
    }
    return darts;
}

// The volume of the shell of `shell` as `measured` holds it for `faces`.
std::optional<double> measured_volume(std::span<const MeasuredShell> measured, Dart shell,
                                      std::span<const model::views::Face> faces) {
    const auto entry = std::ranges::find(measured, shell, &MeasuredShell::dart);
    if (entry == measured.end() || !std::ranges::equal(entry->faces, faces)) return std::nullopt;
    return entry->volume;
}

// The neighbour half of `check_shell_orientation` over faces already read.
std::expected<void, SolidValidationError> check_neighbours(const model::Model& model, topology::SolidKey solid,
                                                           Dart shell, const std::vector<integrate::ShellFace>& faces) {
    const auto darts = boundary_darts(model, faces);
    // Marked by dart number; the darts met across come from the map, so a
    // dart outside it could never be met.
    const auto& map = model.topology();
    std::vector<bool> boundary(map.dart_count(), false);
    for (const auto& of_face : darts) {
        for (const Dart d : of_face) {
            if (d.value < boundary.size()) boundary[d.value] = true;
        }
    }
    const auto on_boundary = [&boundary](Dart d) { return d.value < boundary.size() && boundary[d.value]; };
    // Across each boundary edge the neighbour's dart at the same corner runs
    // the other way, so its alpha_0 partner is the neighbour's boundary dart.
    const auto& index = model.embedding_index();
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (Dart d : darts[f]) {
            const auto across = topology::embedding::turn(map, index, 2, d);
            if (!across || !on_boundary(map.alpha(topology::Dim::Zero, *across))) {
                return std::unexpected(shell_error(Kind::InconsistentOrientation, solid, shell, faces[f].face.key()));
            }
        }
    }
    return {};
}

// The Gauss-Legendre nodes per interval of the two low orders whose
// agreement settles the sign of a shell's volume.
constexpr std::array<std::size_t, 2> sign_orders{2, 3};

// Whether the volume is positive, where the two low orders settle it: both
// finite and of one sign, apart by at most a quarter of the finer, which
// itself stands clear of the rounding of the faces' shares. Only the sign
// is asked for, and where the rule still resolves each face's share the
// difference of the orders bounds the coarse one's error; anything closer
// (a flat shell, a very coarse boundary) is left to the full rule.
std::optional<bool> settled_volume_sign(std::span<const model::views::Face> faces) {
    const auto measured = integrate::signed_volumes_by_order(faces, sign_orders);
    if (!measured) return std::nullopt;
    const double coarse = measured->volumes[0];
    const double finer = measured->volumes[1];
    const bool clear_of_rounding = std::abs(finer) > 1e-9 * measured->magnitude;
    const bool agreeing = std::abs(finer - coarse) <= 0.25 * std::abs(finer);
    if (!clear_of_rounding || !agreeing || std::signbit(coarse) != std::signbit(finer)) return std::nullopt;
    return finer > 0.0;
}

// `validate_shell_orientation`, the volume taken from `measured` where it
// holds the faces read, else its sign from `settled_volume_sign` first when
// `low_orders_first`.
std::expected<void, SolidValidationError> check_shell_orientation(const model::Model& model, topology::SolidKey solid,
                                                                  Dart shell, bool inner,
                                                                  std::span<const MeasuredShell> measured,
                                                                  bool low_orders_first) {
    VOREL_CHECK(model.sheet_key(shell).has_value(), "validated shell");
    const auto shell_faces = integrate::shell_faces_with_loops(model, shell);
    if (shell_faces.empty()) return std::unexpected(shell_error(Kind::EmptyShell, solid, shell, {}));
    std::vector<model::views::Face> faces;
    faces.reserve(shell_faces.size());
    for (const auto& shell_face : shell_faces) faces.push_back(shell_face.face);
    const topology::FaceKey first = faces.front().key();
    if (auto neighbours = check_neighbours(model, solid, shell, shell_faces); !neighbours) return neighbours;

    const auto known = measured_volume(measured, shell, faces);
    if (!known && low_orders_first) {
        if (const auto positive = settled_volume_sign(faces)) {
            if (*positive != inner) return {};
            return std::unexpected(shell_error(Kind::InconsistentOrientation, solid, shell, first));
        }
    }
    const auto volume = known ? std::expected<double, MeasureError>(*known) : integrate::signed_volume_of(faces);
    if (!volume) {
        return std::unexpected(
            shell_error(Kind::ShellNotMeasurable, solid, shell, volume.error().face().value_or(first)));
    }
    const bool right_side = inner ? *volume < 0.0 : *volume > 0.0;
    if (!std::isfinite(*volume) || !right_side) {
        return std::unexpected(shell_error(Kind::InconsistentOrientation, solid, shell, first));
    }
    return {};
}

}  // namespace

std::expected<void, SolidValidationError> validate_shell_neighbours(const model::Model& model, topology::SolidKey solid,
                                                                    Dart shell) {
    VOREL_CHECK(model.sheet_key(shell).has_value(), "validated shell");
    const auto shell_faces = integrate::shell_faces_with_loops(model, shell);
    if (shell_faces.empty()) return std::unexpected(shell_error(Kind::EmptyShell, solid, shell, {}));
    return check_neighbours(model, solid, shell, shell_faces);
}

std::expected<void, SolidValidationError> validate_shell_orientation(const model::Model& model,
                                                                     topology::SolidKey solid, Dart shell, bool inner) {
    return check_shell_orientation(model, solid, shell, inner, {}, false);
}

std::expected<void, SolidValidationError> validate_manifold_solid_orientation(const model::Model& model,
                                                                              topology::SolidKey solid) {
    return validate_manifold_solid_orientation(model, solid, {});
}

namespace {

std::expected<void, SolidValidationError> check_solid_shells(const model::Model& model, topology::SolidKey solid,
                                                             std::span<const MeasuredShell> measured,
                                                             bool low_orders_first) {
    const auto* record = model.solids().get(solid);
    VOREL_CHECK(record != nullptr, "a manifold solid is registered");
    if (auto outer = check_shell_orientation(model, solid, record->outer_shell, false, measured, low_orders_first);
        !outer) {
        return outer;
    }
    if (record->inner_shells) {
        for (Dart inner : *record->inner_shells) {
            if (auto checked = check_shell_orientation(model, solid, inner, true, measured, low_orders_first);
                !checked) {
                return checked;
            }
        }
    }
    return {};
}

}  // namespace

std::expected<void, SolidValidationError> validate_manifold_solid_orientation(const model::Model& model,
                                                                              topology::SolidKey solid,
                                                                              std::span<const MeasuredShell> measured) {
    return check_solid_shells(model, solid, measured, false);
}

std::expected<void, SolidValidationError> validate_new_manifold_solid_orientation(const model::Model& model,
                                                                                  topology::SolidKey solid) {
    return check_solid_shells(model, solid, {}, true);
}

std::expected<void, SolidValidationError> validate_solid_orientation(const model::Model& model,
                                                                     topology::SolidKey solid) {
    const auto record = model::validated_solid_record(model, solid);
    if (!record) return std::unexpected(record.error());
    const auto check = [&](Dart shell, bool inner) -> std::expected<void, SolidValidationError> {
        if (auto manifold = model::validate_solid_shell(model, solid, shell); !manifold) return manifold;
        return validate_shell_orientation(model, solid, shell, inner);
    };
    if (auto outer = check((*record)->outer_shell, false); !outer) return outer;
    if ((*record)->inner_shells) {
        for (Dart inner : *(*record)->inner_shells) {
            if (auto checked = check(inner, true); !checked) return checked;
        }
    }
    return {};
}

}  // namespace vorel::measure
