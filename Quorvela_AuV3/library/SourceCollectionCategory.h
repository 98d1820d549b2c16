#pragma once

#include "platform/Hashing.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace qv {

// A collection's category filter: every item (all), or only the items of one named category.
// A plain value; never written to a file.
class SourceCollectionCategory
{
public:
    static SourceCollectionCategory all() { return {}; }
    static SourceCollectionCategory category (std::string name) { return SourceCollectionCategory (std::move (name)); }

    bool isAll() const noexcept { return ! named.has_value(); }
    // The category's name; none for all.
    const std::optional<std::string>& name() const noexcept { return named; }

    bool operator== (const SourceCollectionCategory&) const = default;

    // A discriminator (0 for all, 1 for a category) followed by the name.
    std::size_t hashValue() const noexcept
    {
        return named ? combineHashOf (combineHash (0, 1), *named) : combineHash (0, 0);
    }

private:
    SourceCollectionCategory() = default;
    explicit SourceCollectionCategory (std::string name) : named (std::move (name)) {}

    std::optional<std::string> named;
};

} // namespace qv
