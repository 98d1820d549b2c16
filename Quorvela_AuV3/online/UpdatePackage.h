#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

struct UpdateInstallation;

// A step of an install that failed; its text follows "Failed to install update: ".
class UpdateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The update package's format: a gzip-compressed tar archive whose top level holds the install
// folder (named after the app, holding its executable), with a detached Ed25519 signature of the
// archive's bytes in base64 beside it, at the package's address with ".sig" added to its path.
namespace UpdatePackage {

// The largest package and signature downloaded.
inline constexpr std::uint64_t maxArchiveBytes = 512ull * 1024ull * 1024ull;
inline constexpr std::size_t maxSignatureBytes = 4096;

// The settings key of the public key (base64 of 32 bytes) that packages must be signed with.
inline constexpr std::string_view publicKeySetting = "update_public_key";

// The signature's address: ".sig" added to the path of the package's, before any query.
std::string signatureURL (std::string_view packageURL);

// Refuses the key text before anything is downloaded: an empty key refuses every update.
// Throws UpdateError.
void checkPublicKey (std::string_view publicKeyText);

// Checks the archive's signature against the key before anything is unpacked, unpacks it into
// workFolder/"unpacked" (a fresh folder the caller owns), checks that its top level holds the
// folder appName with the installation's executable, and puts that folder in place of the
// installation's: the installed folder is renamed aside, the new one moved in, and the old one
// put back when that move fails; the old one is removed once the new one is in. Nothing of the
// installation is touched before the last two steps. Throws UpdateError.
void install (const std::filesystem::path& archive, std::string_view signatureText, std::string_view publicKeyText,
              std::string_view appName, const UpdateInstallation& installation, const std::filesystem::path& workFolder);

} // namespace UpdatePackage

} // namespace qv
