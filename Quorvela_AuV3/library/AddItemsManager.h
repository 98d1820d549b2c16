#pragma once

#include "platform/dispatch/Published.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

// What the add browser keeps between two showings for one plug-in instance: the chosen content
// tab and how far the panel has been dragged from its home position. Not saved: every instance
// starts on the shader tab at home. Message thread.
class AddItemsManager final
{
public:
    // The content tabs, in their order.
    enum class ContentType
    {
        shader,
        video,
        gif,
        local,
        chain,
        other
    };

    struct ContentTypeCase
    {
        ContentType type;
        std::string_view rawValue;
    };

    static constexpr std::array<ContentTypeCase, 6> allCases { {
        { ContentType::shader, "shader" },
        { ContentType::video, "video" },
        { ContentType::gif, "gif" },
        { ContentType::local, "local" },
        { ContentType::chain, "chain" },
        { ContentType::other, "other" },
    } };

    static std::string_view rawValue (ContentType type) noexcept;
    // The case of that raw value exactly; none for any other text.
    static std::optional<ContentType> fromRawValue (std::string_view rawValue) noexcept;

    struct Offset
    {
        double width = 0.0;
        double height = 0.0;
        bool operator== (const Offset&) const = default;
    };

    Published<ContentType> contentType { ContentType::shader };
    Published<Offset> modalOffset;

    // The browser opens for a target: a video source offers only the video and local tabs and
    // starts on video; any other keeps the tab chosen last.
    void openFor (bool videoSource);
    // The tabs offered for the target.
    static std::vector<ContentType> offeredTabs (bool videoSource);
    // A drag of the panel ended: its translation joins the offset.
    void endDrag (Offset translation);
};

} // namespace qv
