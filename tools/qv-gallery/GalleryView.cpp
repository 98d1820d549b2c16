/*
 * Stacks the sections of five groups in one column. The constructor runs each section's factory
 * and keeps the component with its title; heightFor, resized and paint then walk that list in the
 * same order. paint places each title from its content's current position, so the titles are right
 * once resized has run.
 */
#include "GalleryView.h"

#include "GalleryFlow.h"
#include "ui/controls/Theme.h"

namespace qv::gallery {

GalleryView::GalleryView()
{
    for (auto group : { iconSections, sliderSections, buttonSections, cardSections, editorSections })
        for (auto& section : group())
        {
            auto content = section.make();
            addAndMakeVisible (*content);
            sections.push_back ({ section.title, std::move (content) });
        }
}

int GalleryView::contentHeight (const juce::Component& content, int width)
{
    // A flow's height depends on how its rows wrap, so it is asked for the given width; any other
    // component keeps its present height.
    if (const auto* flow = dynamic_cast<const GalleryFlow*> (&content))
        return flow->heightFor (width);
    return content.getHeight();
}

int GalleryView::heightFor (int width) const
{
    // Sections 100 and 50 tall give 28 + 100 + 28 + 50 = 206.
    int height = 0;
    for (const auto& section : sections)
        height += titleHeight + contentHeight (*section.content, width);
    return height;
}

void GalleryView::resized()
{
    int y = 0;
    for (auto& section : sections)
    {
        y += titleHeight;
        const auto height = contentHeight (*section.content, getWidth());
        section.content->setBounds (0, y, getWidth(), height);
        y += height;
    }
}

void GalleryView::paint (juce::Graphics& g)
{
    g.fillAll (Theme::windowBackground());
    g.setFont (Theme::font (TextStyle::title3, true));
    for (const auto& section : sections)
    {
        const auto top = section.content->getY() - titleHeight;
        g.setColour (Theme::named (NamedColour::grayDark));
        g.fillRect (0, top, getWidth(), 1);
        g.setColour (Theme::named (NamedColour::foreground));
        g.drawText (juce::String::fromUTF8 (section.title.c_str()), 16, top + 4, getWidth() - 32, titleHeight - 4,
                    juce::Justification::centredLeft);
    }
}

} // namespace qv::gallery
