/*
 * Turns content tabs into their text and back through the one table allCases, and updates the tab
 * and panel offset that stay between two showings. The lookups and the offered tabs change
 * nothing; only openFor and endDrag write the published values.
 */
#include "library/AddItemsManager.h"

#include <vector>

namespace qv {

std::string_view AddItemsManager::rawValue (ContentType type) noexcept
{
    for (const auto& each : allCases)
        if (each.type == type)
            return each.rawValue;
    return {};
}

std::optional<AddItemsManager::ContentType> AddItemsManager::fromRawValue (std::string_view raw) noexcept
{
    for (const auto& each : allCases)
        if (each.rawValue == raw)
            return each.type;
    return std::nullopt;
}

std::vector<AddItemsManager::ContentType> AddItemsManager::offeredTabs (bool videoSource)
{
    if (videoSource)
        return { ContentType::video, ContentType::local };
    std::vector<ContentType> tabs;
    for (const auto& each : allCases)
        tabs.push_back (each.type);
    return tabs;
}

void AddItemsManager::openFor (bool videoSource)
{
    if (videoSource)
        contentType = ContentType::video;
}

void AddItemsManager::endDrag (Offset translation)
{
    // Drags add up: from (10, 0), a translation of (5, -3) leaves the panel at (15, -3).
    const auto current = modalOffset.get();
    modalOffset = Offset { current.width + translation.width, current.height + translation.height };
}

} // namespace qv
