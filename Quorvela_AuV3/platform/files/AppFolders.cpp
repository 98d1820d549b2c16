/*
 * Builds paths by trying an environment variable first and a default second, then adding the
 * program's folder name where one is wanted. No folder is created here, so callers must not assume
 * that one exists. With HOME=/home/a and XDG_CONFIG_HOME=conf, the relative value is ignored and
 * applicationSupport() gives /home/a/.config/Quorvela.
 */
#include "platform/files/AppFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace qv::AppFolders {

namespace {

constexpr const char* programFolder = "Quorvela";

// The variable's value when it names an absolute path, else none.
std::filesystem::path absoluteFromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr || *value == '\0')
        return {};
    std::filesystem::path path (value);
    return path.is_absolute() ? path : std::filesystem::path {};
}

std::filesystem::path fromEnvironmentOr (const char* name, const std::filesystem::path& fallback)
{
    auto path = absoluteFromEnvironment (name);
    return path.empty() ? fallback : path;
}

} // namespace

std::filesystem::path home()
{
    if (auto path = absoluteFromEnvironment ("HOME"); ! path.empty())
        return path;

    // getpwuid_r: the reentrant form, since any thread may ask.
    passwd entry {};
    // A user without an account entry yields return code 0 with a null result, so both are
    // checked. The strings of the entry live in the buffer; returning a path copies pw_dir before
    // the buffer goes.
    passwd* result = nullptr;
    std::string buffer (16384, '\0');
    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr)
        return result->pw_dir;

    return std::filesystem::temp_directory_path();
}

std::filesystem::path configHome() { return fromEnvironmentOr ("XDG_CONFIG_HOME", home() / ".config"); }
std::filesystem::path dataHome() { return fromEnvironmentOr ("XDG_DATA_HOME", home() / ".local" / "share"); }
std::filesystem::path cacheHome() { return fromEnvironmentOr ("XDG_CACHE_HOME", home() / ".cache"); }
std::filesystem::path documents() { return fromEnvironmentOr ("XDG_DOCUMENTS_DIR", home() / "Documents"); }

// The user id keeps accounts apart in a shared temporary directory: id 1000 gives
// quorvela-runtime-1000.
std::filesystem::path runtimeDir()
{
    return fromEnvironmentOr ("XDG_RUNTIME_DIR",
                              std::filesystem::temp_directory_path() / ("quorvela-runtime-" + std::to_string (getuid())));
}

std::filesystem::path applicationSupport() { return configHome() / programFolder; }
std::filesystem::path caches() { return cacheHome() / programFolder; }
std::filesystem::path documentsTree() { return documents() / programFolder; }

} // namespace qv::AppFolders
