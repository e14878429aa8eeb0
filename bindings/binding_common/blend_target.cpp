/*
 * Adds a selection to a blend target only while its model equals the one already held.
 */
#include "binding_common/blend_target.h"

namespace vorel::binding_common {

bool SharedBlendTarget::add(SharedModel given, BlendSelection selection) {
    if (model.has_value() && !(*model == given)) return true;
    model = std::move(given);
    selections.push_back(selection);
    return false;
}

}  // namespace vorel::binding_common
