#pragma once

#include "ui/controls/ModelObserver.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qv {

class AppState;
class MaskRenderer;
class StyledButton;

// The drawing editor of a mask, over the picture while the UI state edits that mask: a drawing
// area at the render size's aspect ratio showing the mask's shapes in outline, where a drag draws
// a new free-hand shape straight into the mask (so the picture follows the drawing), and a row of
// "Clear", "Invert Mask" (or "Uninvert Mask") and "Done", which closes the editor. The mask's
// coordinate space is the render size in pixels. Message thread.
class DrawingView final : public juce::Component
{
public:
    static constexpr int buttonRowHeight = 36;
    static constexpr int padding = 16;
    static constexpr float outlineWidth = 3.0f;

    // The render size is read when the editor opens and when a shape is finished.
    DrawingView (std::shared_ptr<MaskRenderer> mask, std::shared_ptr<AppState> appState, std::function<juce::Point<double>()> renderSize);
    ~DrawingView() override;

    const std::shared_ptr<MaskRenderer>& mask() const noexcept { return shown; }
    // The area the mask is drawn in, in this view's coordinates.
    juce::Rectangle<float> drawingArea() const;
    // A point of this view in the mask's space.
    juce::Point<double> toMask (juce::Point<float> point) const;
    StyledButton* button (const std::string& text) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void updateButtons();

    std::shared_ptr<MaskRenderer> shown;
    std::shared_ptr<AppState> appState;
    std::function<juce::Point<double>()> renderSize;
    bool drawing = false;
    std::vector<std::unique_ptr<StyledButton>> buttons;
    ModelObserver observer { *this };
};

} // namespace qv
