/*
 * Tracks the position in a document as a linked chain of steps, each child pointing at the step it
 * was made from. Going down a level copies no text. The chain is walked from the leaf up only when
 * a count or an owned list of keys is asked for, and toString prints that list.
 */
#include "platform/coding/CodingPath.h"

#include <algorithm>

namespace qv {

std::string formatCodingPath (const std::vector<CodingKey>& keys)
{
    if (keys.empty())
        return "<root>";

    std::string text;
    for (const auto& step : keys)
    {
        if (const auto* index = std::get_if<std::size_t> (&step))
        {
            text += '[';
            text += std::to_string (*index);
            text += ']';
        }
        else
        {
            // A dot needs text before it, so the keys 0 and name give [0].name.
            if (! text.empty())
                text += '.';
            text += std::get<std::string> (step);
        }
    }
    return text;
}

CodingPath::CodingPath (const CodingPath* parentPath, std::string_view keyText, std::size_t indexValue, bool isIndexStep) noexcept
    : parent (parentPath), key (keyText), index (indexValue), isIndex (isIndexStep)
{
}

CodingPath CodingPath::child (std::string_view keyText) const noexcept
{
    return CodingPath (this, keyText, 0, false);
}

CodingPath CodingPath::child (std::size_t indexValue) const noexcept
{
    return CodingPath (this, {}, indexValue, true);
}

std::size_t CodingPath::countOf (std::string_view memberKey) const noexcept
{
    std::size_t count = 0;
    // The root alone has a null parent and carries no key, so the walk ends before counting it.
    for (const auto* step = this; step->parent != nullptr; step = step->parent)
        if (! step->isIndex && step->key == memberKey)
            ++count;
    return count;
}

std::vector<CodingKey> CodingPath::keys() const
{
    std::vector<CodingKey> steps;
    for (const auto* step = this; step->parent != nullptr; step = step->parent)
    {
        if (step->isIndex)
            steps.emplace_back (step->index);
        else
            steps.emplace_back (std::string (step->key));
    }
    std::reverse (steps.begin(), steps.end());
    return steps;
}

std::string CodingPath::toString() const
{
    return formatCodingPath (keys());
}

} // namespace qv
