/*
 * Copies a selection into a fresh model inside one transaction; a failed commit is rolled back
 * before the failure is reported, and the finished model is moved to the caller.
 */
#include "model/isolate.h"

#include "support/check.h"

namespace vorel::model {

IsolatedCopy isolate_selection(const MergeSelection& selection) {
    Model model;
    model.start_transaction();
    const Dart dart = model.merge(selection);
    if (auto committed = model.commit_active_transaction(); !committed) {
        model.rollback_transaction();
        support::fail("isolating valid topology should produce a valid model: " + committed.error().debug());
    }
    return {std::move(model), dart};
}

}  // namespace vorel::model
