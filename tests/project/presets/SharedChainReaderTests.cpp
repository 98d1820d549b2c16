/*
 * Checks how shared chain text is turned into a preset. The text may be a chain record, a preset
 * record or chain code, which is a preset record compressed with lzfse and written as base64. The
 * tests build these forms from real chains and pass them to readSharedChain(), which gives null
 * and prints a skip line when nothing fits.
 */
#include "PresetTestSupport.h"

#include "project/ChainCode.h"
#include "project/SharedChainReader.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using test::namedChain;

std::string chainCodeOf (const ChainPreset& preset)
{
    return *compressToBase64 (CompressionAlgorithm::lzfse, toJson (preset).dump());
}

TEST (SharedChainReader, ReadsEachOfTheThreeForms)
{
    const auto chain = namedChain ("Shared", 2);
    ChainPreset preset (chain, true, std::nullopt, true);

    struct Case
    {
        const char* label;
        std::string text;
        bool isFeedback;
        bool isLayer;
    };
    // A chain record has no preset flags, so both read as off. The other two forms carry the flags
    // of the preset, which are on.
    const Case cases[] {
        { "a chain record", chain->transferText(), false, false },
        { "a chain preset record", toJson (preset).dump(), true, true },
        { "chain code", chainCodeOf (preset), true, true },
    };
    for (const auto& each : cases)
    {
        const auto read = SharedChainReader::readSharedChain (each.text);
        ASSERT_NE (read, nullptr) << each.label;
        EXPECT_EQ (read->chain()->id(), chain->id()) << each.label;
        EXPECT_EQ (read->chain()->videoEffects().get().size(), 2u) << each.label;
        EXPECT_EQ (read->isFeedback().get(), each.isFeedback) << each.label;
        EXPECT_EQ (read->isLayer(), each.isLayer) << each.label;
        EXPECT_FALSE (read->localURL().has_value()) << each.label;
    }

    // A preset around a bare chain carries the chain's id; a read preset record a fresh one.
    EXPECT_EQ (SharedChainReader::readSharedChain (chain->transferText())->id(), chain->id());
    EXPECT_NE (SharedChainReader::readSharedChain (toJson (preset).dump())->id(), chain->id());
}

TEST (SharedChainReader, TextThatFitsNoFormIsSkippedWithOneLine)
{
    const auto preset = ChainPreset (namedChain ("Shared"), false, std::nullopt, false);
    auto broken = chainCodeOf (preset);
    // One line break in the middle of otherwise valid code is enough to have it refused, so the
    // decoder does not skip white space.
    broken.insert (broken.size() / 2, "\n");

    // Compression is accepted around a preset record only, so the code of a bare chain record
    // fails although its plain text would be read. The 5000 nested brackets are well formed, but
    // could exhaust the stack of a recursive parser; they too must end in the ordinary skip line.
    const std::pair<const char*, std::string> cases[] {
        { "empty", "" },
        { "prose", "hello there" },
        { "some other JSON", "{\"tracks\": []}" },
        { "a JSON array", "[1, 2]" },
        { "chain code with a line break", broken },
        { "chain code of a chain record", *compressToBase64 (CompressionAlgorithm::lzfse, namedChain ("C")->transferText()) },
        { "base64 that is no chain code", "aGVsbG8gdGhlcmU=" },
        { "deeply nested JSON", std::string (5000, '[') + std::string (5000, ']') },
    };
    for (const auto& [label, text] : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ (SharedChainReader::readSharedChain (text), nullptr) << label;
        const auto printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE (printed.find ("Skipped a shared chain"), std::string::npos) << label << ": " << printed;
    }
}

TEST (SharedChainReader, TextBeyondTheLimitIsRefusedUnread)
{
    // One byte beyond the limit. Both entry points get the same text, since
    // readChainOrPresetJson() can be called directly and has to apply the limit too.
    std::string huge (SharedChainReader::maxTextSize + 1, ' ');
    ::testing::internal::CaptureStderr();
    EXPECT_EQ (SharedChainReader::readChainOrPresetJson (huge), nullptr);
    EXPECT_EQ (SharedChainReader::readSharedChain (huge), nullptr);
    const auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (printed.find ("Skipped a shared chain"), std::string::npos);
}

} // namespace
} // namespace qv
