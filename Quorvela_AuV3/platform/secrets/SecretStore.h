#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Where secrets (the online session's token) are kept, one per name. A store never writes a
// secret to a file of the program's own, and none is ever printed. Any thread.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual std::optional<std::string> read (std::string_view name) = 0;
    // Replaces the secret of that name; false when the store could not keep it.
    virtual bool store (std::string_view name, std::string_view secret) = 0;
    virtual void remove (std::string_view name) = 0;
};

// Secrets held in this process's memory only: gone when it ends.
class MemorySecretStore final : public SecretStore
{
public:
    std::optional<std::string> read (std::string_view name) override;
    bool store (std::string_view name, std::string_view secret) override;
    void remove (std::string_view name) override;

private:
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> secrets;
};

// The desktop's protected store (the Secret Service, through libsecret), with the process's
// memory standing in for it whenever it cannot be reached: a secret it cannot keep is kept in
// memory for this run only.
class DesktopSecretStore final : public SecretStore
{
public:
    std::optional<std::string> read (std::string_view name) override;
    bool store (std::string_view name, std::string_view secret) override;
    void remove (std::string_view name) override;

    // Whether a Secret Service may be reached at all: a session bus is announced.
    static bool serviceMayBeReachable();

private:
    MemorySecretStore memory;
};

// The process's store: the desktop's unless one was installed. Tests install their own.
std::shared_ptr<SecretStore> secretStore();
void installSecretStore (std::shared_ptr<SecretStore> store);

} // namespace qv
