/*
 * Sets a mixer's blend menu beside a track's colour menu and takes the size that fits both.
 * Picking a colour only calls setColor() on the track; the marked item, the menu's title and the
 * widths follow when the colour observer runs update().
 */
#include "ui/project/TrackBottomView.h"

#include "project/Track.h"
#include "ui/controls/DropDownMenu.h"
#include "ui/project/MixerBlendModeView.h"

#include <algorithm>

namespace qv {
namespace {

std::string colourName (TrackColor colour)
{
    for (const auto& each : JsonEnumCases<TrackColor>::cases)
        if (each.value == colour)
            return std::string (each.name);
    return {};
}

} // namespace

TrackBottomView::TrackBottomView (std::shared_ptr<ISFMixer> mixer, std::shared_ptr<Track> shownTrack)
    : track (std::move (shownTrack))
{
    blend = std::make_unique<MixerBlendModeView> (std::move (mixer));
    addAndMakeVisible (*blend);
    colors = std::make_unique<DropDownMenu> ("UI Color", "", false, std::vector<DropDownMenu::Item> {});
    addAndMakeVisible (*colors);
    observer.observe (track->color(), [this] { update(); });
    update();
}

TrackBottomView::~TrackBottomView() = default;

void TrackBottomView::update()
{
    const auto current = track->color().get();
    std::vector<DropDownMenu::Item> items;
    // The action holds the track itself and not this view, so it does not depend on the view still
    // existing.
    for (const auto& each : JsonEnumCases<TrackColor>::cases)
        items.push_back ({ std::string (each.name), [track = track, colour = each.value] { track->setColor (colour); },
                           each.value == current });
    colors->setItems (std::move (items));
    colors->setSelection (colourName (current));
    colors->setSize (colors->getIdealWidth(), DropDownMenu::height);
    // Menus 120 and 90 wide give 120 + 8 + 90 = 218.
    setSize (blend->getWidth() + spacing + colors->getWidth(), std::max (blend->getHeight(), colors->getHeight()));
    // setSize() lays out only when the size differs, so this call covers an unchanged total.
    resized();
}

void TrackBottomView::resized()
{
    // Both at the foot of the row.
    blend->setTopLeftPosition (0, getHeight() - blend->getHeight());
    colors->setTopLeftPosition (blend->getRight() + spacing, getHeight() - colors->getHeight());
}

} // namespace qv
