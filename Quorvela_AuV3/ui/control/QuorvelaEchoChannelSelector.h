#pragma once

#include "ui/controls/DropDownMenu.h"
#include "values/ParameterSourceData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class FloatValue;

// Picks, by name, the echo channel of the companion sender that a parameter follows: the menu
// "Echo channel" lists the companion's channel names (entry i names OSC echo channel i), then a
// divider, "No Quorvela Echo Received" while there are none, and "Refresh List". Choosing entry i
// maps the parameter to the listener source on channel i. The button shows the name of the mapped
// channel, or "Select" while that channel has no name. Message thread.
class QuorvelaEchoChannelSelector final : public juce::Component
{
public:
    using NameSource = std::function<std::vector<std::string>()>;

    static constexpr const char* unselected = "Select";
    static constexpr const char* emptyNotice = "No Quorvela Echo Received";
    static constexpr const char* refreshTitle = "Refresh List";

    // The map is the parameter's mapping as the row had it; only its channel is read. The names
    // come from the defaults suite shared with the companion unless a source is given.
    QuorvelaEchoChannelSelector (std::shared_ptr<FloatValue> parameter, ParameterSourceData map, NameSource source = {});

    // The companion's channel names as the shared suite holds them now.
    static std::vector<std::string> storedNames();

    const std::vector<std::string>& names() const noexcept { return channelNames; }
    const std::string& selectedName() const noexcept { return selection; }
    DropDownMenu& menu() noexcept { return dropDown; }

    // Reads the names again and shows the mapped channel's name ("Refresh List").
    void reload();

    void resized() override;

private:
    void chose (std::size_t index);
    void synchronise();
    void showItems();

    std::shared_ptr<FloatValue> value;
    std::int64_t mappedChannel;
    NameSource nameSource;
    std::vector<std::string> channelNames;
    std::string selection = unselected;
    DropDownMenu dropDown;
};

} // namespace qv
