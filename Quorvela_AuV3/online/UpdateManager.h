#pragma once

#include "online/PayloadGlobalData.h"
#include "platform/dispatch/Published.h"

#include <optional>

namespace qv {

// What the update offer and the end-of-life alert show, derived from the global data.
struct UpdateFlags
{
    bool updateAvailable = false; // the latest version is newer than the running one
    bool lockedVersion = false;   // the oldest supported version is newer than the running one

    bool operator== (const UpdateFlags&) const = default;
};

// Both flags for the record; each false when the record or its field is absent.
UpdateFlags updateFlagsFor (const std::optional<PayloadGlobalData>& data);

// The update state: the last global data the service sent, and the flags the update view shows.
// Owned by the main thread.
class UpdateManager
{
public:
    UpdateManager();
    UpdateManager (const UpdateManager&) = delete;
    UpdateManager& operator= (const UpdateManager&) = delete;

    // Every value assigned to the global state's global data arrives here.
    Published<std::optional<PayloadGlobalData>> updateData;

    const UpdateFlags& flags() const noexcept { return viewFlags; }

private:
    Subscription dataChanged;
    UpdateFlags viewFlags;
};

} // namespace qv
