/*
 * Picks, for each new face, which dart of its boundary edge pairs it uses, so that it agrees with
 * what it is sewn to. One Orientation object borrows the inputs and makes repeated passes that
 * settle faces from cut sides, insertions or faces settled earlier. A last pass then checks the
 * bounds of every face against their neighbours. The answers are read from alpha_2 of the model,
 * so the new faces must already be sewn when this runs. The model itself is only read.
 */
#include "blend/execute/orient.h"

#include <optional>

#include "model/model.h"
#include "support/check.h"

namespace vorel::builders::blend::execute {

namespace {

using surgery::BoundTarget;
using topology::Dart;

// Lies outside the two real states 0 and 1, so one byte can hold either a choice or the lack of
// one. No vector that run() returns still contains it.
constexpr std::uint8_t undecided = 2;

struct Entry {
    std::size_t face = 0;
    std::size_t bound = 0;
};

// Every bound that targets a joint, per joint, in face and bound order.
std::map<std::size_t, std::vector<Entry>> joint_entries(const surgery::Surgery& surgery) {
    // A joint named by bound 2 of face 0 and bound 1 of face 3 gets the entries {0, 2} and {3, 1}.
    std::map<std::size_t, std::vector<Entry>> entries;
    for (std::size_t f = 0; f < surgery.new_faces.size(); ++f) {
        const auto bounds = surgery::bounds_of(surgery.new_faces[f]);
        for (std::size_t k = 0; k < bounds.size(); ++k) {
            if (const auto* joint = bounds[k]->target.get_if<BoundTarget::Joint>()) {
                entries[joint->joint].push_back({f, k});
            }
        }
    }
    return entries;
}

BlendError inconsistent(std::string_view reason) { return BlendError::InconsistentSurgery{reason}; }

class Orientation {
public:
    Orientation(const model::Model& model, const surgery::Surgery& surgery, const FaceDartPairs& pairs,
                const Directions& directions, const InsertionFaceDarts& insertion_darts)
        : model_(model),
          surgery_(surgery),
          pairs_(pairs),
          directions_(directions),
          insertion_darts_(insertion_darts),
          entries_(joint_entries(surgery)),
          states_(surgery.new_faces.size(), undecided) {
        // decide() and verify() index the pair lists by the surgery's face numbers without a range
        // check, so both lists must have the same length.
        VOREL_CHECK(pairs.size() == surgery.new_faces.size(), "one dart pair list per new face");
    }

    std::expected<std::vector<std::uint8_t>, BlendError> run() {
        // A settled face can serve later faces in the same pass, but earlier ones only in the
        // next. If face 0 borders only face 1 and face 1 borders a cut side, the first pass
        // settles 1, the second settles 0, and the third changes nothing and ends the loop.
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t f = 0; f < states_.size(); ++f) {
                if (states_[f] != undecided) continue;
                auto decided = decide(f);
                if (!decided) return std::unexpected(decided.error());
                changed = changed || *decided;
            }
        }
        // Faces that border only one another, with no chain of joints to a cut side or an
        // insertion, stay undecided together and end up here.
        for (const std::uint8_t state : states_) {
            if (state == undecided) {
                return std::unexpected(inconsistent("a new face borders nothing already oriented"));
            }
        }
        // decide() stops at the first bound that has a reference, so a conflict on a later bound
        // shows up only here, once every state is known.
        for (std::size_t f = 0; f < states_.size(); ++f) {
            if (auto verified = verify(f); !verified) return std::unexpected(verified.error());
        }
        return states_;
    }

private:
    // The dart that bound k of face f must be sewn to, when known yet.
    std::optional<Dart> reference(std::size_t f, std::size_t k) const {
        const auto bounds = surgery::bounds_of(surgery_.new_faces[f]);
        const auto& target = bounds.at(k)->target;
        if (const auto* side = target.get_if<BoundTarget::Side>()) {
            return directions_.cut_darts.at(side->cut).at(side->side);
        }
        const std::size_t joint = target.get_if<BoundTarget::Joint>()->joint;
        // An insertion comes before the faces at the same joint because its dart does not depend
        // on how far the passes have got.
        if (const auto found = insertion_darts_.find(joint); found != insertion_darts_.end()) return found->second;
        const auto entries = entries_.find(joint);
        if (entries == entries_.end()) return std::nullopt;
        for (const auto& entry : entries->second) {
            if (entry.face == f || states_[entry.face] == undecided) continue;
            const auto& pair = pairs_.at(entry.face).at(entry.bound);
            return states_[entry.face] == 0 ? pair.first : pair.second;
        }
        return std::nullopt;
    }

    // The state that pair (p, q) sewn to r asks for: 0 when alpha_2(q) is r,
    // 1 when alpha_2(p) is.
    std::expected<std::uint8_t, BlendError> state_for(const std::pair<Dart, Dart>& pair, Dart r) const {
        // The face uses one dart of the pair and the other one meets r: in state 0 it uses p and q
        // is sewn to r, in state 1 the roles swap.
        if (model_.topology().alpha(2, pair.second) == r) return 0;
        if (model_.topology().alpha(2, pair.first) == r) return 1;
        return std::unexpected(inconsistent("a new face is not sewn to the neighbour it names"));
    }

    // Decides face f from its first bound with a reference; false when none
    // has one yet.
    std::expected<bool, BlendError> decide(std::size_t f) {
        for (std::size_t k = 0; k < pairs_[f].size(); ++k) {
            const auto r = reference(f, k);
            if (!r) continue;
            auto state = state_for(pairs_[f][k], *r);
            if (!state) return std::unexpected(state.error());
            states_[f] = *state;
            return true;
        }
        return false;
    }

    std::expected<void, BlendError> verify(std::size_t f) const {
        for (std::size_t k = 0; k < pairs_[f].size(); ++k) {
            const auto r = reference(f, k);
            // With every state decided, a reference is missing only at a joint that has no
            // insertion and no other face. Such a bound is left unchecked.
            if (!r) continue;
            auto state = state_for(pairs_[f][k], *r);
            if (!state) return std::unexpected(state.error());
            if (*state != states_[f]) {
                return std::unexpected(inconsistent("a new face cannot agree with all of its neighbours"));
            }
        }
        return {};
    }

    const model::Model& model_;
    const surgery::Surgery& surgery_;
    const FaceDartPairs& pairs_;
    const Directions& directions_;
    const InsertionFaceDarts& insertion_darts_;
    std::map<std::size_t, std::vector<Entry>> entries_;
    std::vector<std::uint8_t> states_;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, BlendError> orient_faces(const model::Model& model,
                                                                  const surgery::Surgery& surgery,
                                                                  const FaceDartPairs& pairs,
                                                                  const Directions& directions,
                                                                  const InsertionFaceDarts& insertion_darts) {
    return Orientation(model, surgery, pairs, directions, insertion_darts).run();
}

}  // namespace vorel::builders::blend::execute
