#pragma once

#include <optional>
#include <vector>

#include "binding_common/shared_model.h"
#include "blend/target.h"
#include "topology/cell_key.h"

namespace vorel::binding_common {

// One cell selected for a blend, as the blend builders take it.
using BlendSelection = builders::blend::target::BlendSelection;

// The selections behind a Python blend target: cells of one model, which
// the first accepted addition fixes.
struct SharedBlendTarget {
    std::vector<BlendSelection> selections;
    std::optional<SharedModel> model;

    // Appends `selection` of `given` and returns false; when the target
    // already holds another model, drops `given`, changes nothing and
    // returns true (rejected).
    [[nodiscard]] bool add(SharedModel given, BlendSelection selection);
};

}  // namespace vorel::binding_common
