#pragma once

#include "library/SourceCollectionCategory.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

// What the add browser asks of every browsable collection, with the answers a collection gives
// when it has none of its own: which header controls the browser shows and what its buttons do.
// The items themselves, adding and previewing are each collection's own, since their types
// differ. Message thread.
class SourceCollectionManager
{
public:
    virtual ~SourceCollectionManager() = default;

    // The browser's header: layer/effect toggle, "Fetch More" footer, "Search" field, favourites
    // toggle, category menu, large cells, sort control.
    virtual bool canToggleLayer() const { return false; }
    virtual bool canLoadMore() const { return true; }
    virtual bool canSearch() const { return true; }
    virtual bool isRemote() const { return false; }
    virtual bool hasCategories() const { return false; }
    virtual bool bigItems() const { return false; }
    virtual bool canSort() const { return false; }
    // The sort control's arrow: up when true.
    virtual bool sortAsc() const { return false; }
    virtual std::vector<std::string> sortOptions() const { return {}; }
    // The category menu's entries after "all".
    virtual std::vector<std::string> categories() const { return {}; }
    // Rows naming where the collection searches; shown when not empty.
    virtual std::vector<std::string> searchSourceList() const { return {}; }
    // A call-to-action button's label; none shows no button.
    virtual std::optional<std::string> ctaButtonText() const { return std::nullopt; }

    virtual void toggleSortDirection() {}
    // Asks for more items (the next page); the answer arrives later on the message thread.
    virtual void fetch() {}
    // Brings the collection up to date; called each time its view is shown.
    virtual void reload() {}
    virtual void addUsername (const std::string&) {}
    virtual void removeUsername (const std::string&) {}
    // The browser's "Refresh": drop cached answers and load the current source again.
    virtual void clearCache() {}
    virtual void performCallToAction() {}
};

} // namespace qv
