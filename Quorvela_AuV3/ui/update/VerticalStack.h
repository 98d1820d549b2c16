#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

// Components stacked top to bottom with a fixed spacing, each at its own height; an item with a
// width keeps it (on the leading edge or centred), one without takes the full width. The stack
// is as high as its items. Owns them; message thread.
class VerticalStack final : public juce::Component
{
public:
    VerticalStack (std::vector<std::unique_ptr<juce::Component>> items, int spacing, bool centred);

    // Takes the width and the height the items need.
    void setWidthAndFit (int width);
    juce::Component& item (std::size_t index) { return *stacked.at (index); }
    std::size_t size() const noexcept { return stacked.size(); }

    void resized() override;

private:
    std::vector<std::unique_ptr<juce::Component>> stacked;
    std::vector<bool> fullWidth;
    int gap;
    bool centre;
};

} // namespace qv
