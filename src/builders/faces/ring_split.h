#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "builders/faces/imprint_bookkeeping.h"
#include "builders/faces/imprint_records.h"
#include "model/edit/model_edit.h"
#include "topology/cell_key.h"

// Cutting a face on a periodic surface along chains of imprints that run
// once around it: a band between two wrapping loops falls into two bands
// per chain, a whole closed face (a sphere) into two caps. A curve once
// around such a face meets no boundary, so no chord can follow it.
namespace vorel::builders::faces {

// The open imprints joined end to start into chains (each grown from the
// first imprint not yet taken at its end, else at its start, a link
// reversed when it meets the chain the other way),
// without any periodic shift: `imprints` lie on one periodic image already.
// Chains carry the axis U; the caller gives them theirs.
[[nodiscard]] std::vector<WrappingChain> wrapping_chains(std::span<const FaceImprint> imprints);

// Splits `face` along the chains of `imprints` (positions in that list name
// the sections' imprints) when every chain runs once around one periodic
// axis of a ring face: a face bounded by exactly two wrapping or capping
// loops about that axis is cut into bands, chain by chain, each chain in
// the band of the current faces that holds its mean position; a face
// without loops between poles is cut by its first chain into two caps, and
// each later chain cuts the piece whose trim holds it, a cap into a band
// and a cap on its side, a band into two bands. A face whose loops are all
// holes is cut the same way, the holes going with the cap or band that
// holds them; between poles the chain cut first is one with every hole on
// one side and every other chain on the other where there is one. Holes on
// both sides of it are parted between the caps, each cap's hanging on its
// own loop; they leave the face as it is when the cuts that join them are
// no tree from the surface's cell. Returns the splits in
// chain order (that chain first), or none when the face is no such ring
// (nothing changed then).
// Errors: MissingFace (the face is not live, or a band no longer has two
// wrapping loops), ImprintNotRealized (face, the position of its first
// imprint) for a later chain that lies in no band or piece,
// MissingPcurve or InnerLoopUnassigned for a hole without its pcurve or
// touching a chain, Nurbs when a hole's pcurves cannot be moved into a
// band, ModelEdit when a cut cannot hang the holes,
// TrimDomainFailed when a piece's trim cannot be read, and those of `split_ring_face_by_wrapping_chain`; the edit is
// then left half done for the transaction's rollback.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_ring_face_by_wrapping_chains(
    model::edit::ModelEdit& edit, topology::FaceKey face, std::span<const FaceImprint> imprints);

// The axis of a band: the common axis of exactly two wrapping loops that
// are the face's only loops, when its surface wraps along it; none for any
// other face.
[[nodiscard]] std::optional<geometry::dim2::Axis2> band_axis(const topology::FaceAttr& attr);

// Cuts the band of `faces` that holds `chain` (running once around along
// its axis), the chain first moved by whole periods between that band's
// loops; none when no band holds it (nothing changed then). A band holds
// the chain when the band's trim holds an image of it. Errors: MissingFace
// for a face met that is not live, TrimDomainFailed when a band's trim
// cannot be read, Nurbs when a pcurve cannot be moved, and those of
// `split_ring_face_by_wrapping_chain`.
[[nodiscard]] std::expected<std::optional<FaceImprintSplit>, FaceImprintSplitError> split_band_holding(
    model::edit::ModelEdit& edit, std::span<const topology::FaceKey> faces, const WrappingChain& chain);

// The chains of a band that run once around it: their axis and the
// positions of their links' imprints, ascending.
struct OnceAroundChains {
    geometry::dim2::Axis2 axis = geometry::dim2::Axis2::U;
    std::vector<std::size_t> positions;
};

// The chains of `wrapping_chains` of `imprints` (lying on one periodic image)
// that run once around the band `attr` (a face bounded by exactly two
// wrapping loops about one axis along which its surface wraps) or around
// the whole closed face `attr` on a surface that wraps along one axis only.
// On a whole closed face of a surface that wraps along both axes (a torus),
// the chains apart from each other once around one axis, where the other
// imprints run between chain ends or close runs of their own, and at least
// two chains do so when no imprints branch. None on any other face or when
// no chain runs once around.
[[nodiscard]] std::optional<OnceAroundChains> once_around_chains(const topology::FaceAttr& attr,
                                                                 std::span<const FaceImprint> imprints);

// Cuts the bands among `faces` along the chains of `imprints`, every one of
// which runs once around along `axis`: chain by chain, each in the band of
// the current faces (two wrapping loops) that holds its mean position, its
// new face joining them. Returns the splits in chain order, or none when the
// first chain lies in no band (nothing changed then). Errors: MissingFace
// (a face is not live, or a band no longer has two wrapping loops),
// ImprintNotRealized (the first face, the position of its first imprint) for
// a later chain that lies in no band, and those of
// `split_ring_face_by_wrapping_chain`; the edit is then left half done for
// the transaction's rollback.
[[nodiscard]] std::expected<std::vector<FaceImprintSplit>, FaceImprintSplitError> split_bands_by_wrapping_chains(
    model::edit::ModelEdit& edit, std::vector<topology::FaceKey> faces, std::span<const FaceImprint> imprints,
    geometry::dim2::Axis2 axis);

// Cuts the band `face` (two wrapping loops L0, L1 about the chain's axis,
// joined by a cut the face owns) along `chain`: `face` keeps L0 and the side
// of the chain that runs against L0, a new face derived from it takes L1
// and the other side, and each face's two loops are joined by its own cut.
// Errors: SewFailed, MissingFace (not two wrapping loops), MissingPcurve,
// LoopNotOnFace (face, L1's seed), NoCutAttachment (face, L1's seed),
// ModelEdit (moving or making a cut).
[[nodiscard]] std::expected<FaceImprintSplit, FaceImprintSplitError> split_ring_face_by_wrapping_chain(
    model::edit::ModelEdit& edit, topology::FaceKey face, const WrappingChain& chain);

}  // namespace vorel::builders::faces
