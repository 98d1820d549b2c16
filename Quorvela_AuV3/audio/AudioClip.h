#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "values/TimeRange.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The one audio file the standalone media player plays: its URL, the time range played of it and
// a display name. Its length and name are read from the file in the background; only local file
// URLs are ever opened. Made and read on the main thread; the background read writes the length
// (into the thread-safe time range) and the name (under a lock). Held by std::shared_ptr.
class AudioClip final : public std::enable_shared_from_this<AudioClip>
{
public:
    // The artist part of a name whose file has no artist tag.
    static constexpr std::string_view unknownArtist = "Audio File";
    // The name of a clip whose file cannot be read.
    static constexpr std::string_view unreadableName = "Audio File.mp3";

    // Starts reading the file's length and tags at once.
    static std::shared_ptr<AudioClip> create (std::string url);

    // Use create; public only for std::make_shared.
    explicit AudioClip (std::string url);

    // New for every clip, decoded ones included.
    const Uuid& id() const noexcept { return identity; }
    const std::string& assetURL() const noexcept { return url; }
    // The file the URL names when it is a local file URL; none for any other URL.
    std::optional<std::filesystem::path> localFile() const;
    TimeRange& timeRange() const noexcept { return *range; }

    // "<artist> <title>" once the file has been read ("Audio File " without tags, "Audio File.mp3"
    // when it cannot be read); none before.
    std::optional<std::string> name() const;

    // Waits until every clip made so far has read its file. For tests and tools.
    static void waitForReads();

private:
    friend struct JsonCoder<AudioClip>;

    void readFile();

    Uuid identity = Uuid::random();
    std::string url;
    std::shared_ptr<TimeRange> range = std::make_shared<TimeRange>();
    mutable std::mutex nameLock;
    std::optional<std::string> displayName;
};

// {"asset_u_r_l", "time_range"}, both required and nothing else; a decoded clip reads its length
// and name from the file again. A failure prints "Audio AudioClip Decode Error <error>" and throws
// "Wrong type for AudioClip".
template <>
struct JsonCoder<AudioClip>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for AudioClip";
    static constexpr std::string_view consoleTag = "Audio AudioClip Decode Error";

    static Json encode (const AudioClip& clip);
    static std::shared_ptr<AudioClip> decodeShared (const Json& json, const CodingPath& path);
};

template <>
struct JsonCoder<std::shared_ptr<AudioClip>>
{
    static Json encode (const std::shared_ptr<AudioClip>& clip) { return JsonCoder<AudioClip>::encode (*clip); }
    static std::shared_ptr<AudioClip> decode (const Json& json, const CodingPath& path)
    {
        return JsonCoder<AudioClip>::decodeShared (json, path);
    }
};

} // namespace qv
