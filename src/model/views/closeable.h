#pragma once

#include <concepts>

namespace vorel::model::views {

// A view of a chain or shell that may close on itself: a profile whose walk
// comes back to its start, or a sheet without a free dart.
template <class View>
concept Closeable = requires(const View& view) {
    { view.is_closed() } -> std::same_as<bool>;
};

}  // namespace vorel::model::views
