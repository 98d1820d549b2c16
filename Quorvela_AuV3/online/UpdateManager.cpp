#include "online/UpdateManager.h"

#include "online/VersionCheck.h"

namespace qv {

namespace {

bool newerThanRunning (const std::optional<std::string>& version)
{
    return version.has_value() && isRemoteVersionNewer (*version);
}

} // namespace

UpdateFlags updateFlagsFor (const std::optional<PayloadGlobalData>& data)
{
    if (! data.has_value())
        return {};
    return { newerThanRunning (data->latestVersionString), newerThanRunning (data->minVersionString) };
}

UpdateManager::UpdateManager()
{
    dataChanged = updateData.subscribe ([this] (const std::optional<PayloadGlobalData>& data) {
        viewFlags = updateFlagsFor (data);
    });
}

} // namespace qv
