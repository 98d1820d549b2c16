#pragma once

#include "library/ISFSourceManager.h"

namespace qv {

// The shader library's site addresses as the settings give them now, its answers on the
// process's main queue.
ISFSourceManager::Setup shaderLibrarySetup();

} // namespace qv
