#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::gallery {

// Lays out its controls left to right in rows that wrap at its width, each control at the size
// it was given, with its caption (the state it shows) beneath. Sections derive from it and own
// the models of their controls as members declared before the controls. Message thread.
class GalleryFlow : public juce::Component
{
public:
    static constexpr int gap = 16;
    static constexpr int captionHeight = 16;

    // Adds the control with the caption; it keeps the size it has now.
    template <class Control>
    Control& add (std::string caption, std::unique_ptr<Control> control)
    {
        auto& added = *control;
        addAndMakeVisible (added);
        entries.push_back ({ std::move (caption), std::move (control) });
        return added;
    }

    // The height the flow needs at the width.
    int heightFor (int width) const;

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    struct Entry
    {
        std::string caption;
        std::unique_ptr<juce::Component> control;
    };

    std::vector<juce::Rectangle<int>> layoutAt (int width) const;

    std::vector<Entry> entries;
};

} // namespace qv::gallery
