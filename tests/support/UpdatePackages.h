#pragma once

#include "platform/coding/Base64.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/sysmacros.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::testing {

// One entry of a test archive. Hostile kinds and paths are written as given.
struct ArchiveEntry
{
    enum class Kind
    {
        file,
        folder,
        symlink,
        hardlink,
        characterDevice,
        fifo
    };

    std::string path;
    Kind kind = Kind::file;
    std::string content;     // a file's bytes
    std::string linkTarget;  // a link's target
    unsigned mode = 0644;    // permission bits
};

inline ArchiveEntry file (std::string path, std::string content, unsigned mode = 0644)
{
    return { std::move (path), ArchiveEntry::Kind::file, std::move (content), {}, mode };
}

inline ArchiveEntry folder (std::string path)
{
    return { std::move (path), ArchiveEntry::Kind::folder, {}, {}, 0755 };
}

inline ArchiveEntry symlink (std::string path, std::string target)
{
    return { std::move (path), ArchiveEntry::Kind::symlink, {}, std::move (target), 0777 };
}

inline ArchiveEntry hardlink (std::string path, std::string target)
{
    return { std::move (path), ArchiveEntry::Kind::hardlink, {}, std::move (target), 0644 };
}

// A device or FIFO entry.
inline ArchiveEntry special (std::string path, ArchiveEntry::Kind kind)
{
    return { std::move (path), kind, {}, {}, 0644 };
}

// The bytes of a gzip-compressed tar archive (pax) of the entries, written by libarchive; the
// same entries always give the same bytes.
inline std::string tarGz (const std::vector<ArchiveEntry>& entries)
{
    std::string bytes;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted (writer);
    archive_write_add_filter_gzip (writer);
    // No time in the gzip header: the same entries give the same bytes, and so the same signature.
    archive_write_set_filter_option (writer, "gzip", "timestamp", nullptr);
    archive_write_set_bytes_in_last_block (writer, 1);
    const auto append = [] (archive*, void* context, const void* data, std::size_t size) -> la_ssize_t
    {
        static_cast<std::string*> (context)->append (static_cast<const char*> (data), size);
        return static_cast<la_ssize_t> (size);
    };
    if (archive_write_open (writer, &bytes, nullptr, append, nullptr) != ARCHIVE_OK)
        throw std::runtime_error ("cannot open the archive writer");
    for (const auto& each : entries)
    {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname (entry, each.path.c_str());
        archive_entry_set_perm (entry, each.mode);
        archive_entry_set_mtime (entry, 1700000000, 0);
        switch (each.kind)
        {
            case ArchiveEntry::Kind::file:
                archive_entry_set_filetype (entry, AE_IFREG);
                archive_entry_set_size (entry, static_cast<la_int64_t> (each.content.size()));
                break;
            case ArchiveEntry::Kind::folder: archive_entry_set_filetype (entry, AE_IFDIR); break;
            case ArchiveEntry::Kind::symlink:
                archive_entry_set_filetype (entry, AE_IFLNK);
                archive_entry_set_symlink (entry, each.linkTarget.c_str());
                break;
            case ArchiveEntry::Kind::hardlink:
                archive_entry_set_filetype (entry, AE_IFREG);
                archive_entry_set_hardlink (entry, each.linkTarget.c_str());
                break;
            case ArchiveEntry::Kind::characterDevice:
                archive_entry_set_filetype (entry, AE_IFCHR);
                archive_entry_set_rdev (entry, makedev (1, 3));
                break;
            case ArchiveEntry::Kind::fifo: archive_entry_set_filetype (entry, AE_IFIFO); break;
        }
        if (archive_write_header (writer, entry) != ARCHIVE_OK)
            throw std::runtime_error (std::string ("cannot write the entry: ") + archive_error_string (writer));
        if (each.kind == ArchiveEntry::Kind::file && ! each.content.empty())
            archive_write_data (writer, each.content.data(), each.content.size());
        archive_entry_free (entry);
    }
    archive_write_close (writer);
    archive_write_free (writer);
    return bytes;
}

inline void writeBytes (const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream (path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// An Ed25519 key pair made for one test, signing as update packages are signed.
class SigningKey
{
public:
    SigningKey()
    {
        if (sodium_init() < 0)
            throw std::runtime_error ("libsodium cannot start");
        crypto_sign_keypair (publicKey.data(), secretKey.data());
    }

    // The key as the "update_public_key" setting holds it.
    std::string publicKeyText() const { return base64Encode (std::span<const std::uint8_t> (publicKey)); }

    // The detached signature of the bytes, as a ".sig" file holds it.
    std::string signatureText (const std::string& bytes) const
    {
        std::array<std::uint8_t, crypto_sign_BYTES> signature {};
        crypto_sign_detached (signature.data(), nullptr, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size(),
                              secretKey.data());
        return base64Encode (std::span<const std::uint8_t> (signature));
    }

private:
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey {};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secretKey {};
};

// A package of the app: "Quorvela/Quorvela", a program that writes its own path to the file the
// environment variable QUORVELA_TEST_RELAUNCHED names, and "Quorvela/version.txt".
inline std::string appPackage (const std::string& version, const std::string& appFolder = "Quorvela")
{
    const std::string program = "#!/bin/sh\nprintf '%s' \"$0\" > \"$QUORVELA_TEST_RELAUNCHED\"\n";
    return tarGz ({ folder (appFolder + "/"), file (appFolder + "/Quorvela", program, 0755),
                    file (appFolder + "/version.txt", version), folder (appFolder + "/shaders/"),
                    file (appFolder + "/shaders/a.fs", "void main() {}") });
}

// A folder that stands for the installed app: its program and "version.txt".
inline void writeInstalledApp (const std::filesystem::path& installFolder, const std::string& version)
{
    std::filesystem::create_directories (installFolder);
    writeBytes (installFolder / "Quorvela", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions (installFolder / "Quorvela", std::filesystem::perms (0755));
    writeBytes (installFolder / "version.txt", version);
}

} // namespace qv::testing
