/*
 * Keeps named secrets in the desktop's Secret Service, or in process memory when that fails.
 * DesktopSecretStore holds a MemorySecretStore and consults it before the service, so its methods
 * must keep the two from disagreeing. secretStore hands out one shared store, which
 * installSecretStore can replace.
 */
#include "platform/secrets/SecretStore.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace qv {

namespace {

const SecretSchema* schema()
{
    static const SecretSchema quorvelaSchema = {
        "org.quorvela.Quorvela.Secret",
        SECRET_SCHEMA_NONE,
        {
            { "name", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &quorvelaSchema;
}

// Frees the GError a libsecret call may have set, whichever way the scope is left.
struct ErrorOwner
{
    GError* error = nullptr;
    ~ErrorOwner()
    {
        if (error != nullptr)
            g_error_free (error);
    }
};

// Guards only the shared pointer; each store does its own locking.
std::mutex installedMutex;
std::shared_ptr<SecretStore>& installed()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

} // namespace

std::optional<std::string> MemorySecretStore::read (std::string_view name)
{
    const std::lock_guard lock (mutex);
    const auto found = secrets.find (name);
    if (found == secrets.end())
        return std::nullopt;
    return found->second;
}

bool MemorySecretStore::store (std::string_view name, std::string_view secret)
{
    const std::lock_guard lock (mutex);
    secrets.insert_or_assign (std::string (name), std::string (secret));
    return true;
}

void MemorySecretStore::remove (std::string_view name)
{
    const std::lock_guard lock (mutex);
    if (const auto found = secrets.find (name); found != secrets.end())
        secrets.erase (found);
}

bool DesktopSecretStore::serviceMayBeReachable()
{
    // Looks at the environment only and contacts nothing, so a later call can still fail.
    const char* bus = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
    return bus != nullptr && *bus != '\0';
}

std::optional<std::string> DesktopSecretStore::read (std::string_view name)
{
    // Memory comes first: a secret lies there only when the service did not take it, so it is
    // newer than one the service may still hold.
    if (auto kept = memory.read (name))
        return kept;
    if (! serviceMayBeReachable())
        return std::nullopt;
    const std::string key (name);
    ErrorOwner failure;
    gchar* secret = secret_password_lookup_sync (schema(), nullptr, &failure.error, "name", key.c_str(), nullptr);
    // Null means either no such secret or a failed lookup; both read as absent.
    if (secret == nullptr)
        return std::nullopt;
    std::string value (secret);
    secret_password_free (secret);
    return value;
}

bool DesktopSecretStore::store (std::string_view name, std::string_view secret)
{
    const std::string key (name);
    const std::string value (secret);
    if (serviceMayBeReachable())
    {
        ErrorOwner failure;
        const std::string label = "Quorvela " + key;
        if (secret_password_store_sync (schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                        &failure.error, "name", key.c_str(), nullptr))
        {
            // A copy left from an earlier failure would otherwise hide the new secret from read.
            memory.remove (name);
            return true;
        }
    }
    // No service: this run keeps it, and no file ever does.
    return memory.store (name, secret);
}

void DesktopSecretStore::remove (std::string_view name)
{
    memory.remove (name);
    if (! serviceMayBeReachable())
        return;
    const std::string key (name);
    ErrorOwner failure;
    (void) secret_password_clear_sync (schema(), nullptr, &failure.error, "name", key.c_str(), nullptr);
}

std::shared_ptr<SecretStore> secretStore()
{
    const std::lock_guard lock (installedMutex);
    auto& store = installed();
    // Created under the lock, so two threads cannot make two stores. After a null store is
    // installed, the next call creates a desktop one again.
    if (store == nullptr)
        store = std::make_shared<DesktopSecretStore>();
    return store;
}

void installSecretStore (std::shared_ptr<SecretStore> store)
{
    const std::lock_guard lock (installedMutex);
    // Callers still holding the previous store keep it alive and go on using it.
    installed() = std::move (store);
}

} // namespace qv
