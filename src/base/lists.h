#pragma once

#include <algorithm>
#include <functional>
#include <memory>

namespace bw {

template <class List, class Value, class Projection = std::identity>
bool contains(const List& list, const Value& value, Projection projection = {}) {
    return std::ranges::find(list, value, projection) != std::ranges::end(list);
}

/// The first element that has `value`, or null: `find_by(actions, id, &ActionDefinition::id)`.
template <class List, class Value, class Projection>
auto* find_by(List& list, const Value& value, Projection projection) {
    const auto found = std::ranges::find(list, value, projection);
    return found == std::ranges::end(list) ? nullptr : std::addressof(*found);
}

}  // namespace bw
