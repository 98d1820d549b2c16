/*
 * Verifies a downloaded update archive, unpacks it and swaps the folder inside it for the
 * installed one. Control runs in a fixed order of key, signature, unpacking, a check of the
 * unpacked folder and the swap, and a throw at one step keeps the later ones from running. No
 * state is kept between calls: the installation passed in supplies the target path and the
 * function that moves folders.
 */
#include "online/UpdatePackage.h"

#include "online/UpdateInstallation.h"
#include "platform/TrimmedText.h"
#include "platform/archive/TarGzExtraction.h"
#include "platform/coding/Base64.h"
#include "platform/signing/DetachedSignature.h"

#include <algorithm>
#include <system_error>

namespace qv {

namespace {

Ed25519PublicKey parsePublicKey (std::string_view text)
{
    const auto setting = std::string ("the setting \"") + std::string (UpdatePackage::publicKeySetting) + "\"";
    const auto key = trimmed (text);
    if (key.empty())
        throw UpdateError ("updates are refused while " + setting + " is empty");
    const auto bytes = base64Decode (key);
    if (! bytes.has_value() || bytes->size() != ed25519PublicKeyBytes)
        throw UpdateError ("updates are refused: " + setting + " is no Ed25519 public key in base64");
    Ed25519PublicKey parsed {};
    // The length test above has to come first, since the target is a fixed-size array and
    // std::copy checks no bounds.
    std::copy (bytes->begin(), bytes->end(), parsed.begin());
    return parsed;
}

void checkSignature (const std::filesystem::path& archive, std::string_view signatureText, const Ed25519PublicKey& key)
{
    const auto signature = base64Decode (trimmed (signatureText));
    if (! signature.has_value() || signature->size() != ed25519SignatureBytes)
        throw UpdateError ("the package's signature is no Ed25519 signature in base64");
    bool matches = false;
    // A check that could not be carried out and a plain mismatch get different texts, but both
    // leave as UpdateError, so callers have one type to catch.
    try
    {
        matches = fileSignatureMatches (archive, *signature, key, UpdatePackage::maxArchiveBytes);
    }
    catch (const SignatureError& error)
    {
        throw UpdateError (std::string ("the package's signature cannot be checked: ") + error.what());
    }
    if (! matches)
        throw UpdateError ("the package's signature does not match the update key");
}

// The unpacked folder must be a real folder (no link) holding the program as a real,
// executable file.
void checkNewFolder (const std::filesystem::path& folder, std::string_view appName, const std::string& executableName)
{
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is refused too. A missing entry
    // yields a status that is no directory, which is why the error code goes unread.
    if (! std::filesystem::is_directory (std::filesystem::symlink_status (folder, error)))
        throw UpdateError ("the package holds no folder \"" + std::string (appName) + "\" at its top level");
    const auto program = std::filesystem::symlink_status (folder / executableName, error);
    const auto executable = (program.permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
    // The file type test is what refuses a missing program: its permissions are then
    // perms::unknown, whose bits include owner_exec.
    if (! std::filesystem::is_regular_file (program) || ! executable)
        throw UpdateError ("the package's folder \"" + std::string (appName) + "\" holds no program \"" + executableName + "\"");
}

// Two moves make the swap. If the first fails, the install is reported as failed; if the second
// fails, the old folder is moved back; if that fails as well, the old version stays in the aside
// folder and the message names its path.
void replaceInstallFolder (const std::filesystem::path& newFolder, const UpdateInstallation& installation)
{
    const auto& target = installation.installFolder;
    std::filesystem::path aside;
    try
    {
        aside = makeFolderBeside (target, "previous");
        installation.moveFolder (target, aside);
    }
    catch (const std::exception& error)
    {
        std::error_code ignored;
        // The path is still empty when making the aside folder was what failed. Plain remove
        // deletes only an empty folder, so anything a failed move left in there survives.
        if (! aside.empty())
            std::filesystem::remove (aside, ignored);
        throw UpdateError (std::string ("the installed version cannot be moved aside: ") + error.what());
    }

    try
    {
        installation.moveFolder (newFolder, target);
    }
    catch (const std::exception& error)
    {
        try
        {
            installation.moveFolder (aside, target);
        }
        catch (const std::exception& rollback)
        {
            throw UpdateError (std::string ("the new version cannot be moved into place (") + error.what()
                               + "), and the installed version could not be put back, so it is kept at " + aside.string() + " ("
                               + rollback.what() + ")");
        }
        throw UpdateError (std::string ("the new version cannot be moved into place, so the installed version was put back: ")
                           + error.what());
    }

    // The new version is already in place here, so failing to delete the old one does not count as
    // a failed install.
    std::error_code ignored;
    std::filesystem::remove_all (aside, ignored);
}

} // namespace

std::string UpdatePackage::signatureURL (std::string_view packageURL)
{
    // npos is the largest value, so min picks whichever mark comes first, or npos when there is
    // neither. "app.tar.gz?v=2" becomes "app.tar.gz.sig?v=2".
    const auto pathEnd = std::min (packageURL.find ('?'), packageURL.find ('#'));
    std::string url (packageURL.substr (0, pathEnd));
    url += ".sig";
    if (pathEnd != std::string_view::npos)
        url += packageURL.substr (pathEnd);
    return url;
}

void UpdatePackage::checkPublicKey (std::string_view publicKeyText)
{
    (void) parsePublicKey (publicKeyText);
}

void UpdatePackage::install (const std::filesystem::path& archive, std::string_view signatureText, std::string_view publicKeyText,
                             std::string_view appName, const UpdateInstallation& installation, const std::filesystem::path& workFolder)
{
    checkSignature (archive, signatureText, parsePublicKey (publicKeyText));

    const auto unpacked = workFolder / "unpacked";
    std::error_code error;
    // create_directory returns false without an error when the folder already exists, hence the
    // second text. Refusing that case keeps older contents from mixing with this package.
    if (! std::filesystem::create_directory (unpacked, error))
        throw UpdateError ("the package cannot be unpacked into " + unpacked.string() + ": "
                           + (error ? error.message() : std::string ("the folder exists")));
    try
    {
        extractTarGz (archive, unpacked);
    }
    catch (const ArchiveError& failure)
    {
        throw UpdateError (failure.what());
    }

    const auto newFolder = unpacked / std::string (appName);
    checkNewFolder (newFolder, appName, installation.executableName);
    replaceInstallFolder (newFolder, installation);
}

} // namespace qv
