/*
 * Builds the three menu commands and stacks them in rows of equal height. Saving and deleting are
 * passed on through the request callbacks, each of which may be empty; duplicating acts on the
 * track directly.
 */
#include "ui/project/ChainSettingsView.h"

#include "project/Chain.h"
#include "project/Track.h"
#include "ui/controls/ButtonImageText.h"
#include "ui/controls/ForegroundStyle.h"
#include "ui/controls/Theme.h"
#include "ui/project/MenuStyle.h"

namespace qv {

ChainSettingsView::ChainSettingsView (std::shared_ptr<Track> owner, std::shared_ptr<Chain> shown, Requests asked)
    : track (std::move (owner)), chain (std::move (shown)), requests (std::move (asked))
{
    save = std::make_unique<ButtonImageText> ("Save Chain", "doc.fill", [this]
    {
        if (requests.promptChainSave)
            requests.promptChainSave();
    }, menuCommandStyle());
    duplicate = std::make_unique<ButtonImageText> ("Duplicate Chain", "doc.on.doc.fill", [this]
    {
        // The copy is made before the close request, which may take this view down, so nothing may
        // follow that request.
        track->duplicateChain (*chain);
        if (requests.close)
            requests.close();
    }, menuCommandStyle());
    remove = std::make_unique<ButtonImageText> ("Delete Chain", "trash.fill", [this]
    {
        if (requests.showDeleteChain)
            requests.showDeleteChain();
    }, menuCommandStyle());
    ForegroundStyle::set (*remove, Theme::system (SystemColour::pink));

    for (auto* button : { save.get(), duplicate.get(), remove.get() })
        addAndMakeVisible (*button);
    // Padding above and below plus three rows: 2 * 8 + 3 * 24 = 88 points high.
    setSize (width, 2 * padding + 3 * rowHeight);
}

ChainSettingsView::~ChainSettingsView() = default;

void ChainSettingsView::resized()
{
    auto area = getLocalBounds().reduced (padding);
    // A button is as wide as its text needs, cut to the row's width, so the empty rest of a row
    // does not respond.
    for (auto* button : { save.get(), duplicate.get(), remove.get() })
        button->setBounds (area.removeFromTop (rowHeight).withWidth (std::min (area.getWidth(), button->getIdealWidth())));
}

} // namespace qv
