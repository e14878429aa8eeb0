/*
 * Walks one cell of the source map, testing darts against the selection; where several are
 * selected, the starting dart can decide which is returned.
 */
#include "model/copied_cell_dart.h"

#include "model/model.h"

namespace vorel::model {

std::optional<topology::Dart> copied_cell_dart(const Model& source, const std::unordered_set<topology::Dart>& selection,
                                               topology::Dart dart, topology::Dim dim) {
    for (topology::Dart walked : source.topology().cell(dart, dim)) {
        if (selection.contains(walked)) return walked;
    }
    return std::nullopt;
}

}  // namespace vorel::model
