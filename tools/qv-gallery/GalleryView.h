#pragma once

#include "GallerySections.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv::gallery {

// Every section of every group under its title, one below the other, as tall as they need at the
// view's width. Message thread.
class GalleryView : public juce::Component
{
public:
    static constexpr int titleHeight = 28;

    GalleryView();

    // The height every section needs at the width.
    int heightFor (int width) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Shown
    {
        std::string title;
        std::unique_ptr<juce::Component> content;
    };

    static int contentHeight (const juce::Component& content, int width);

    std::vector<Shown> sections;
};

} // namespace qv::gallery
