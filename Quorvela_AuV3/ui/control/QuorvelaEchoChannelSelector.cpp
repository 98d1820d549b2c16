#include "ui/control/QuorvelaEchoChannelSelector.h"

#include "control/QuorvelaEchoChannelManager.h"
#include "values/FloatValue.h"

#include <utility>

namespace qv {

QuorvelaEchoChannelSelector::QuorvelaEchoChannelSelector (std::shared_ptr<FloatValue> parameter, ParameterSourceData map,
                                                          NameSource source)
    : value (std::move (parameter)),
      mappedChannel (map.channel),
      nameSource (source ? std::move (source) : NameSource (&storedNames)),
      channelNames (nameSource()),
      dropDown ("Echo channel", unselected, false, {})
{
    addAndMakeVisible (dropDown);
    synchronise();
    showItems();
    setSize (dropDown.getWidth(), DropDownMenu::height);
}

std::vector<std::string> QuorvelaEchoChannelSelector::storedNames()
{
    return QuorvelaEchoChannelManager::shared().channelNames();
}

void QuorvelaEchoChannelSelector::reload()
{
    channelNames = nameSource();
    synchronise();
    showItems();
}

void QuorvelaEchoChannelSelector::chose (std::size_t index)
{
    if (index >= channelNames.size())
        return;
    // A new mapping each time, also for the channel already mapped. The listener needs no
    // modulator of its own.
    value->setMap (ParameterSourceData (ParameterSource::quorvelaListener, static_cast<std::int64_t> (index)));
    mappedChannel = static_cast<std::int64_t> (index);
    selection = channelNames[index];
    dropDown.setSelection (selection);
}

void QuorvelaEchoChannelSelector::synchronise()
{
    // A channel with no name in the list keeps what the button showed.
    if (mappedChannel >= 0 && mappedChannel < static_cast<std::int64_t> (channelNames.size()))
        selection = channelNames[static_cast<std::size_t> (mappedChannel)];
    dropDown.setSelection (selection);
}

void QuorvelaEchoChannelSelector::showItems()
{
    std::vector<DropDownMenu::Item> items;
    for (std::size_t i = 0; i < channelNames.size(); ++i)
        items.push_back ({ channelNames[i], [this, i] { chose (i); } });
    items.push_back ({ {}, {}, false, DropDownMenu::Item::Kind::divider });
    if (channelNames.empty())
        items.push_back ({ emptyNotice, {}, false, DropDownMenu::Item::Kind::notice });
    // Posted by the menu's own callback: the items it runs from are replaced by the reload.
    items.push_back ({ refreshTitle, [safe = juce::Component::SafePointer<QuorvelaEchoChannelSelector> (this)]
    {
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->reload();
        });
    } });
    dropDown.setItems (std::move (items));
}

void QuorvelaEchoChannelSelector::resized()
{
    dropDown.setBounds (getLocalBounds());
}

} // namespace qv
