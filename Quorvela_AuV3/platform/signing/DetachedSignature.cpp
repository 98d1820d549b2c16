/*
 * Checks Ed25519 signatures over bytes in memory or over a whole file. The file path opens, checks
 * and maps the file, then passes the mapped bytes to the in-memory check. Descriptor and Mapping
 * release their resources on every way out, including the throws. A mismatch comes back as false,
 * while a file that cannot be examined throws.
 */
#include "platform/signing/DetachedSignature.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

void initialiseSodium()
{
    static std::once_flag done;
    // An exception leaves the once_flag unset, so the next call tries again.
    std::call_once (done, []
    {
        // sodium_init returns 1 when the library is already initialised, so only a negative result
        // is a failure.
        if (sodium_init() < 0)
            throw SignatureError ("the signature library could not be initialised");
    });
}

// A read-only file descriptor, closed when it goes.
struct Descriptor
{
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            ::close (value);
    }
};

// A read-only mapping of a whole file, unmapped when it goes.
struct Mapping
{
    void* address = MAP_FAILED;
    std::size_t size = 0;
    ~Mapping()
    {
        if (address != MAP_FAILED)
            ::munmap (address, size);
    }
};

[[noreturn]] void unreadable (const std::filesystem::path& file, int errorNumber)
{
    throw SignatureError ("the file " + file.string() + " cannot be read: " + std::strerror (errorNumber));
}

} // namespace

bool signatureMatches (std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature, const Ed25519PublicKey& key)
{
    // Ties the header's own constants to libsodium's, since the verify call takes bare pointers
    // and assumes these lengths.
    static_assert (ed25519PublicKeyBytes == crypto_sign_PUBLICKEYBYTES && ed25519SignatureBytes == crypto_sign_BYTES);
    initialiseSodium();
    if (signature.size() != ed25519SignatureBytes)
        return false;
    return crypto_sign_verify_detached (signature.data(), message.data(), message.size(), key.data()) == 0;
}

bool fileSignatureMatches (const std::filesystem::path& file, std::span<const std::uint8_t> signature, const Ed25519PublicKey& key,
                           std::uint64_t maxBytes)
{
    Descriptor descriptor { ::open (file.c_str(), O_RDONLY | O_CLOEXEC) };
    if (descriptor.value < 0)
        unreadable (file, errno);
    struct stat info {};
    if (::fstat (descriptor.value, &info) != 0)
        unreadable (file, errno);
    // Directories, pipes and devices are refused here, because their st_size does not give a
    // length of content to map.
    if (! S_ISREG (info.st_mode))
        throw SignatureError ("the file " + file.string() + " is no regular file");
    const auto size = static_cast<std::uint64_t> (info.st_size);
    if (size > maxBytes)
        throw SignatureError ("the file " + file.string() + " is larger than " + std::to_string (maxBytes) + " bytes");
    // mmap refuses a length of zero, so an empty file is checked as an empty message without a
    // mapping.
    if (size == 0)
        return signatureMatches ({}, signature, key);

    // Declared after the descriptor and therefore unmapped first; it lives until the check below
    // has returned.
    Mapping mapping;
    mapping.size = static_cast<std::size_t> (size);
    mapping.address = ::mmap (nullptr, mapping.size, PROT_READ, MAP_PRIVATE, descriptor.value, 0);
    if (mapping.address == MAP_FAILED)
        unreadable (file, errno);
    return signatureMatches ({ static_cast<const std::uint8_t*> (mapping.address), mapping.size }, signature, key);
}

} // namespace qv
