#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace qv {

// A file whose signature could not be checked at all (it cannot be read, or is larger than
// allowed). A signature that does not match is no error: the check answers false.
class SignatureError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::size_t ed25519PublicKeyBytes = 32;
inline constexpr std::size_t ed25519SignatureBytes = 64;

using Ed25519PublicKey = std::array<std::uint8_t, ed25519PublicKeyBytes>;

// Whether the signature is a detached Ed25519 signature of the message's bytes by the holder of
// the key (libsodium's crypto_sign_verify_detached). A signature of another length is false.
// Stateless; any thread.
bool signatureMatches (std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature, const Ed25519PublicKey& key);

// The same check over a whole file of at most maxBytes, mapped rather than copied. Throws
// SignatureError when the file cannot be read or is larger.
bool fileSignatureMatches (const std::filesystem::path& file, std::span<const std::uint8_t> signature, const Ed25519PublicKey& key,
                           std::uint64_t maxBytes);

} // namespace qv
