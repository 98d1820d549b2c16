#include "project/SharedChainReader.h"

#include "platform/Console.h"
#include "project/Chain.h"
#include "project/ChainCode.h"
#include "project/ChainPreset.h"

#include <string>

namespace qv {

namespace {

std::optional<Json> parsed (std::string_view text)
{
    if (text.size() > SharedChainReader::maxTextSize)
        return std::nullopt;
    try
    {
        JsonLimits limits;
        limits.maxBytes = SharedChainReader::maxTextSize;
        return parseJson (text, limits);
    }
    catch (const DecodingError&)
    {
        return std::nullopt;
    }
}

std::shared_ptr<ChainPreset> presetFromJson (const Json& json)
{
    if (! json.is_object())
        return nullptr;

    // Only a record with the chain's item list can be a chain; trying anything else as one would
    // only print the chain reader's line for a record that is plainly something else.
    if (json.contains ("video_effects"))
    {
        try
        {
            auto chain = qv::fromJson<std::shared_ptr<Chain>> (json);
            return std::make_shared<ChainPreset> (std::move (chain), std::nullopt, std::nullopt, false);
        }
        catch (const DecodingError&)
        {
        }
    }

    try
    {
        return qv::fromJson<std::shared_ptr<ChainPreset>> (json);
    }
    catch (const DecodingError&)
    {
        return nullptr;
    }
}

// Chain code holds a preset record only; its decompressed size is capped by the decoder.
std::shared_ptr<ChainPreset> presetFromCode (std::string_view text)
{
    if (text.size() > SharedChainReader::maxTextSize)
        return nullptr;
    const auto decoded = decompressFromBase64 (CompressionAlgorithm::lzfse, text);
    if (! decoded.has_value())
        return nullptr;
    const auto json = parsed (*decoded);
    if (! json.has_value() || ! json->is_object())
        return nullptr;
    try
    {
        return qv::fromJson<std::shared_ptr<ChainPreset>> (*json);
    }
    catch (const DecodingError&)
    {
        return nullptr;
    }
}

} // namespace

std::shared_ptr<ChainPreset> SharedChainReader::readChainOrPresetJson (std::string_view text)
{
    const auto json = parsed (text);
    return json.has_value() ? presetFromJson (*json) : nullptr;
}

std::shared_ptr<ChainPreset> SharedChainReader::readSharedChain (std::string_view text)
{
    if (auto preset = readChainOrPresetJson (text))
        return preset;

    if (auto preset = presetFromCode (text))
        return preset;

    consoleLine ("Skipped a shared chain that is neither a chain, a chain preset nor chain code ("
                 + std::to_string (text.size()) + " characters)");
    return nullptr;
}

} // namespace qv
