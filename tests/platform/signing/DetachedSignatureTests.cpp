/*
 * Signs bytes with freshly made Ed25519 keys and checks that a detached signature is accepted for
 * exactly those bytes and that signer. The keys and signatures come from the test support as
 * Base64 text, and two helpers decode them into the binary forms the checks take. A mismatch is an
 * ordinary false, for bytes in memory and for files alike, while a file that cannot be read or
 * exceeds its cap throws SignatureError.
 */
#include "platform/signing/DetachedSignature.h"

#include "platform/coding/Base64.h"
#include "support/TemporaryFolder.h"
#include "support/UpdatePackages.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace testing;

// The key type is a fixed array of 32 bytes, so the decoded text must not be longer than that or
// the copy would run past its end.
Ed25519PublicKey keyOf (const SigningKey& key)
{
    const auto bytes = base64Decode (key.publicKeyText()).value();
    Ed25519PublicKey parsed {};
    std::copy (bytes.begin(), bytes.end(), parsed.begin());
    return parsed;
}

std::vector<std::uint8_t> signatureOf (const SigningKey& key, const std::string& bytes)
{
    return base64Decode (key.signatureText (bytes)).value();
}

TEST (DetachedSignature, OnlyTheSignersKeyAndTheSignedBytesMatch)
{
    const SigningKey signer, other;
    const std::string package = "the package's bytes";
    auto truncated = signatureOf (signer, package);
    // Ed25519 signatures are 64 bytes long, so this leaves 63. The length must be checked before
    // the signature is used.
    truncated.pop_back();
    auto altered = package;
    // Flips the lowest bit of the first space, turning 0x20 into 0x21. The length stays the same,
    // so the contents alone make the difference.
    altered[3] ^= 1;

    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<std::uint8_t> signature;
        Ed25519PublicKey key;
        bool matches;
    };
    const Case cases[] = {
        { "signed", package, signatureOf (signer, package), keyOf (signer), true },
        { "one bit changed", altered, signatureOf (signer, package), keyOf (signer), false },
        { "another key", package, signatureOf (signer, package), keyOf (other), false },
        { "signed by another", package, signatureOf (other, package), keyOf (signer), false },
        { "cut short", package, truncated, keyOf (signer), false },
        { "empty bytes, signed", "", signatureOf (signer, ""), keyOf (signer), true },
    };
    for (const auto& c : cases)
    {
        const auto* data = reinterpret_cast<const std::uint8_t*> (c.bytes.data());
        EXPECT_EQ (signatureMatches ({ data, c.bytes.size() }, c.signature, c.key), c.matches) << c.name;
    }
}

TEST (DetachedSignature, AFileIsCheckedWholeWithinItsCap)
{
    const SigningKey signer;
    TemporaryFolder folder;
    const std::string bytes (300 * 1024, 'p');
    writeBytes (folder / "package", bytes);

    // The cap equals the file's 307200 bytes, which is still allowed. One byte less, further down,
    // throws.
    EXPECT_TRUE (fileSignatureMatches (folder / "package", signatureOf (signer, bytes), keyOf (signer), bytes.size()));
    // The file holds a single repeated letter, so the signed text differs from it in length alone.
    // Checking just a part of the file could miss that.
    EXPECT_FALSE (fileSignatureMatches (folder / "package", signatureOf (signer, bytes.substr (1)), keyOf (signer), bytes.size()));
    EXPECT_THROW (fileSignatureMatches (folder / "package", signatureOf (signer, bytes), keyOf (signer), bytes.size() - 1), SignatureError);
    EXPECT_THROW (fileSignatureMatches (folder / "missing", signatureOf (signer, bytes), keyOf (signer), bytes.size()), SignatureError);
}

} // namespace
} // namespace qv
