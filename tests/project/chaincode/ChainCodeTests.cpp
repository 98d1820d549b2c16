/*
 * Checks the text codes that carry a chain record: a string is compressed with LZFSE or LZMA,
 * written as base64, and read back the opposite way. Standard error is captured around the calls
 * because refusals differ there: bad base64 or bad UTF-8 gives no value silently, while a stream
 * that fails to decompress gives no value and one printed line. To reach a chosen stage, tests
 * build codes by hand from the raw encoders and base64Encode, which skips the checks of
 * compressToBase64.
 */
#include "project/ChainCode.h"

#include "platform/coding/Base64.h"
#include "platform/compression/Lzfse.h"
#include "platform/compression/Xz.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The loops below take their algorithms from here. nameOf, compressed and the pick of the other
// algorithm are two-way choices that treat whatever is not LZFSE as LZMA, so a third entry needs
// changes there too.
constexpr CompressionAlgorithm bothAlgorithms[] = { CompressionAlgorithm::lzfse, CompressionAlgorithm::lzma };

const char* nameOf (CompressionAlgorithm algorithm)
{
    return algorithm == CompressionAlgorithm::lzfse ? "LZFSE" : "LZMA";
}

std::string readVector (const std::string& name)
{
    // Binary mode keeps compressed bytes unchanged. EXPECT is used because ASSERT cannot stand in
    // a function that returns a value, so after a missing file the caller goes on with an empty
    // string.
    std::ifstream in (test::sourcePath ("tests/platform/compression/lzfse") / name, std::ios::binary);
    EXPECT_TRUE (in.good()) << name;
    return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

Bytes bytesOf (const std::string& s) { return Bytes (s.begin(), s.end()); }

// Bypasses compressToBase64, so a test can wrap text which that call refuses, such as invalid
// UTF-8. For LZMA the stream is in the xz container.
Bytes compressed (CompressionAlgorithm algorithm, const std::string& raw)
{
    return algorithm == CompressionAlgorithm::lzfse ? lzfseEncode (bytesOf (raw)) : xzEncode (bytesOf (raw));
}

// Runs a call with standard error captured and hands back what it printed.
template <typename Call>
std::string printedBy (Call&& call)
{
    // GoogleTest allows one capture of standard error at a time, so calls to printedBy may follow
    // one another but must not nest.
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

const std::string chainRecord =
    R"({"chain":{"id":"5B0D7C2E-3F1A-4C8B-9E2D-6A7F8B9C0D1E","name":"Neon / Tunnel","items":[]},)"
    R"("locked_effects":[],"is_feedback":true,"is_layer":false})";

TEST (ChainCode, EveryTextRoundTripsThroughBothAlgorithms)
{
    std::string longRecord;
    for (int i = 0; i < 400; ++i)
        longRecord += chainRecord;
    // The letters c and d after an accented one are written as \x63 and \x64, since a plain c or d
    // would be read as a further hex digit of the escape before it. The explicit length 12 keeps
    // the text after the NUL, where a plain literal would stop at 8. The last entry is 400 copies
    // of 145 bytes, 58,000 in all.
    const std::string texts[] = {
        "",
        "a",
        chainRecord,
        "Kette \xE2\x80\x93 \xC3\x9Cn\xC3\xAF\x63\xC3\xB6\x64\xC3\xA9 \xF0\x9F\x8E\x9B \xE6\x97\xA5\xE6\x9C\xAC",
        std::string ("embedded\0NUL", 12),
        longRecord,
    };
    for (const auto algorithm : bothAlgorithms)
        for (const std::string& text : texts)
        {
            SCOPED_TRACE (std::string (nameOf (algorithm)) + ", " + std::to_string (text.size()) + " bytes");
            std::optional<std::string> code;
            const std::string printed = printedBy ([&] { code = compressToBase64 (algorithm, text); });
            ASSERT_TRUE (code.has_value());
            EXPECT_EQ (printed, "");
            // The code has to be a single line, because the reading side refuses line breaks.
            EXPECT_EQ (code->find_first_of ("\r\n"), std::string::npos);
            EXPECT_EQ (decompressFromBase64 (algorithm, *code), text);
        }
}

TEST (ChainCode, TheCodeIsBase64OfThePublishedStreamFormats)
{
    const auto lzfseCode = compressToBase64 (CompressionAlgorithm::lzfse, chainRecord);
    ASSERT_TRUE (lzfseCode);
    // Taking the code apart with the plain decoders shows that nothing but the stream is inside; a
    // round trip alone would not notice a private header that both directions agree on.
    const auto lzfseStream = base64Decode (*lzfseCode);
    ASSERT_TRUE (lzfseStream);
    EXPECT_EQ (lzfseDecode (*lzfseStream, 1u << 20), bytesOf (chainRecord));

    const auto lzmaCode = compressToBase64 (CompressionAlgorithm::lzma, chainRecord);
    ASSERT_TRUE (lzmaCode);
    const auto xzStream = base64Decode (*lzmaCode);
    ASSERT_TRUE (xzStream);
    EXPECT_EQ (xzDecode (*xzStream, 1u << 20), bytesOf (chainRecord));
}

TEST (ChainCode, ReadsAChainCodeMadeByTheReferenceEncoder)
{
    // Only decoding is compared with the stored file, since two LZFSE encoders may produce
    // different bytes for the same text.
    const std::string code = base64Encode (readVector ("chain-preset.json.lzfse"));
    EXPECT_EQ (decompressFromBase64 (CompressionAlgorithm::lzfse, code), readVector ("chain-preset.json"));
}

TEST (ChainCode, ImageTextIsBase64TwiceWithLzmaBetween)
{
    // The preset image path: the PNG's base64 text is itself the text that is compressed.
    Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // The pattern stays within 0 to 250 and repeats after 251 bytes, for example i = 36 gives 252
    // % 251 = 1, so the data covers many non-text values and still compresses.
    for (int i = 0; i < 3000; ++i)
        png.push_back (static_cast<std::uint8_t> (i * 7 % 251));
    const auto image = compressToBase64 (CompressionAlgorithm::lzma, base64Encode (png));
    ASSERT_TRUE (image);
    const auto imageText = decompressFromBase64 (CompressionAlgorithm::lzma, *image);
    ASSERT_TRUE (imageText);
    EXPECT_EQ (base64Decode (*imageText), png);
}

TEST (ChainCode, TextThatIsNotStrictBase64GivesNoneAndPrintsNothing)
{
    std::string longRecord;
    for (int i = 0; i < 20; ++i)
        longRecord += chainRecord;
    const auto code = compressToBase64 (CompressionAlgorithm::lzfse, longRecord);
    ASSERT_TRUE (code);
    // The first case below cuts at character 76, so the code must be longer than that for the
    // break to fall inside it.
    ASSERT_GT (code->size(), 80u);

    struct Case
    {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        { "line break where mail would wrap", code->substr (0, 76) + "\n" + code->substr (76) },
        { "CR LF inside", code->substr (0, 4) + "\r\n" + code->substr (4) },
        { "line break at the end", *code + "\n" },
        { "space in front", " " + *code },
        { "plain JSON of a chain", chainRecord },
        { "URL-safe alphabet", "YnZ4-A==" },
        { "last character cut off", code->substr (0, code->size() - 1) },
        { "padding appended", *code + "====" },
    };
    for (const auto algorithm : bothAlgorithms)
        for (const Case& c : cases)
        {
            SCOPED_TRACE (std::string (nameOf (algorithm)) + ": " + c.what);
            std::optional<std::string> text;
            EXPECT_EQ (printedBy ([&] { text = decompressFromBase64 (algorithm, c.text); }), "");
            EXPECT_EQ (text, std::nullopt);
        }
}

TEST (ChainCode, DamagedOrOversizedStreamsGiveNoneAndPrintTheDecompressionError)
{
    // The two texts sit on either side of the limit: exactly maxDecompressedTextSize bytes must
    // still decode, one more must fail.
    const std::string overCap (maxDecompressedTextSize + 1, 'x');
    const std::string atCap (maxDecompressedTextSize, 'x');
    for (const auto algorithm : bothAlgorithms)
    {
        const auto good = compressToBase64 (algorithm, chainRecord);
        ASSERT_TRUE (good);
        Bytes truncated = *base64Decode (*good);
        truncated.resize (truncated.size() / 2);
        const CompressionAlgorithm other = algorithm == CompressionAlgorithm::lzfse ? CompressionAlgorithm::lzma : CompressionAlgorithm::lzfse;

        struct Case
        {
            const char* what;
            std::string code;
        };
        // These codes are all well-formed base64, so the refusal has to come from the
        // decompression stage, which is the one that prints.
        const Case cases[] = {
            { "not compressed at all", base64Encode (std::string ("just some text")) },
            { "no bytes", "" },
            { "truncated stream", base64Encode (truncated) },
            { "the other algorithm's stream", *compressToBase64 (other, chainRecord) },
            { "expands one byte past the cap", base64Encode (compressed (algorithm, overCap)) },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE (std::string (nameOf (algorithm)) + ": " + c.what);
            std::optional<std::string> text;
            const std::string printed = printedBy ([&] { text = decompressFromBase64 (algorithm, c.code); });
            EXPECT_EQ (text, std::nullopt);
            // A find result of 0 means the line starts with the prefix. The size check then asks
            // for at least one character of reason beyond the 22 of prefix and newline, and the
            // last check puts the first newline at the very end.
            ASSERT_EQ (printed.rfind ("Decompression error: ", 0), 0u) << printed;
            EXPECT_GT (printed.size(), std::string ("Decompression error: \n").size()) << "the reason is missing";
            EXPECT_EQ (printed.find ('\n'), printed.size() - 1) << "one line";
        }

        SCOPED_TRACE (nameOf (algorithm));
        EXPECT_EQ (decompressFromBase64 (algorithm, base64Encode (compressed (algorithm, atCap))), atCap);
    }
}

TEST (ChainCode, InvalidUtf8IsRefusedBothWaysWithoutAPrintedLine)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool valid;
    };
    // The valid rows sit right beside the invalid ones: ED 9F BF is the last code point before the
    // surrogates and ED A0 80 the first surrogate, just as F4 8F BF BF is U+10FFFF and F4 90 80 80
    // is one above it.
    const Case cases[] = {
        { "two-byte form", "\xC3\xA9", true },
        { "three-byte form", "\xE2\x82\xAC", true },
        { "last before the surrogates", "\xED\x9F\xBF", true },
        { "first after the surrogates", "\xEE\x80\x80", true },
        { "four-byte form", "\xF0\x9F\x8E\x9B", true },
        { "U+10FFFF", "\xF4\x8F\xBF\xBF", true },
        { "lone continuation byte", "a\x80", false },
        { "lead byte at the end", "abc\xE2\x82", false },
        { "lead byte then ASCII", "\xC3(", false },
        { "overlong NUL", "\xC0\x80", false },
        { "overlong two-byte lead C1", "\xC1\xBF", false },
        { "overlong three-byte", "\xE0\x9F\xBF", false },
        { "overlong four-byte", "\xF0\x8F\xBF\xBF", false },
        { "surrogate half", "\xED\xA0\x80", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "lead byte F5", "\xF5\x80\x80\x80", false },
        { "byte FF", "\xFF", false },
        { "Latin-1 text", "K\xF6ln", false },
    };
    for (const auto algorithm : bothAlgorithms)
        for (const Case& c : cases)
        {
            SCOPED_TRACE (std::string (nameOf (algorithm)) + ": " + c.what);
            const std::string text = "chain " + c.bytes + " name";
            std::optional<std::string> code, decoded;
            std::string printed = printedBy ([&] { code = compressToBase64 (algorithm, text); });
            // compressToBase64 gives no code for the invalid rows, so the reading side gets a
            // stream built by hand. It decompresses without error, which leaves the UTF-8 check as
            // the only ground for refusal.
            printed += printedBy ([&] { decoded = decompressFromBase64 (algorithm, base64Encode (compressed (algorithm, text))); });
            EXPECT_EQ (printed, "");
            EXPECT_EQ (code.has_value(), c.valid);
            EXPECT_EQ (decoded, c.valid ? std::optional (text) : std::nullopt);
        }
}

} // namespace
} // namespace qv
