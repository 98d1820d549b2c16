/*
 * Turns mouse drags into shapes of a mask and draws those shapes back as outlines. A press adds a
 * shape, each drag step extends the last one, and the release records the render size again. The
 * view keeps no shapes of its own: it writes to the mask and repaints when the mask's published
 * shapes change. Painting and mouse input share one fitted rectangle, so a stroke appears under
 * the pointer.
 */
#include "ui/project/DrawingView.h"

#include "platform/Console.h"
#include "plugin/appstate/AppState.h"
#include "sources/generated/DrawShape.h"
#include "sources/generated/MaskRenderer.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/Theme.h"

#include <algorithm>

namespace qv {
namespace {

// Neither side falls below 1, which keeps the divisions by the size finite: 0 x 0 becomes 1 x 1.
PaintPoint sizeOf (juce::Point<double> size)
{
    return { std::max (1.0, size.x), std::max (1.0, size.y) };
}

} // namespace

DrawingView::DrawingView (std::shared_ptr<MaskRenderer> mask, std::shared_ptr<AppState> state,
                          std::function<juce::Point<double>()> size)
    : shown (std::move (mask)), appState (std::move (state)), renderSize (std::move (size))
{
    shown->setOriginalSize (sizeOf (renderSize()));
    const auto add = [this] (const char* text, std::function<void()> action, ButtonStyle style)
    {
        auto& button = *buttons.emplace_back (std::make_unique<StyledButton> (ButtonLabel { text, {} }, std::move (style), std::move (action)));
        addAndMakeVisible (button);
    };
    const auto plain = ButtonBaseStyle { Theme::named (NamedColour::foreground), false };
    add ("Clear", [this] { shown->setShapes ({}); }, plain);
    add ("Invert Mask", [this] { shown->setInverted (! shown->inverted().get()); }, plain);
    add ("Done", [this] { appState->setEditingMask (nullptr); },
         ButtonBaseStyleFilled { Theme::accent(), Theme::named (NamedColour::foreground), false });
    observer.observe (shown->shapes(), [this] { repaint(); });
    observer.observe (shown->inverted(), [this] { updateButtons(); });
    updateButtons();
}

DrawingView::~DrawingView() = default;

void DrawingView::updateButtons()
{
    // Index 1 is the invert button, by the order of the add() calls in the constructor. The new
    // text changes its ideal width, so the row is laid out again.
    buttons[1]->setLabel ({ shown->inverted().get() ? "Uninvert Mask" : "Invert Mask", {} });
    resized();
    repaint();
}

StyledButton* DrawingView::button (const std::string& text) const
{
    // Matches the label shown now, so "Invert Mask" finds nothing while the mask is inverted.
    for (const auto& each : buttons)
        if (each->label().text == text)
            return each.get();
    return nullptr;
}

juce::Rectangle<float> DrawingView::drawingArea() const
{
    const auto space = getLocalBounds().reduced (padding).withTrimmedBottom (buttonRowHeight).toFloat();
    const auto size = sizeOf (renderSize());
    // The smaller ratio makes the whole picture fit. In a view of 832 x 604 the space is 800 x
    // 536; a 1600 x 900 render gives min(0.5, 0.596) = 0.5, so the area is 800 x 450 with its
    // corner at (16, 59).
    const auto scale = std::min (space.getWidth() / static_cast<float> (size.x), space.getHeight() / static_cast<float> (size.y));
    return space.withSizeKeepingCentre (static_cast<float> (size.x) * scale, static_cast<float> (size.y) * scale);
}

juce::Point<double> DrawingView::toMask (juce::Point<float> point) const
{
    const auto area = drawingArea();
    const auto size = sizeOf (renderSize());
    if (area.isEmpty())
        return {};
    // The inverse of the transform in paint(). With that same area, the view point (416, 284)
    // becomes (400 * 2, 225 * 2) = (800, 450), the middle of the render.
    return { (point.x - area.getX()) * size.x / area.getWidth(), (point.y - area.getY()) * size.y / area.getHeight() };
}

void DrawingView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
    const auto area = drawingArea();
    g.setColour (Theme::named (NamedColour::bg).withAlpha (0.5f));
    g.fillRect (area);
    g.setColour (Theme::named (NamedColour::grayDark));
    g.drawRect (area, 1.0f);

    // The shapes in mask space, scaled onto the area; outlines only.
    const auto size = sizeOf (renderSize());
    const auto transform = juce::AffineTransform::scale (area.getWidth() / static_cast<float> (size.x), area.getHeight() / static_cast<float> (size.y))
                               .translated (area.getX(), area.getY());
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (juce::Colours::yellow);
    for (const auto& shape : shown->shapes().get())
        for (const auto& outline : shape.path.subpaths)
        {
            if (outline.empty())
                continue;
            juce::Path path;
            path.startNewSubPath (static_cast<float> (outline.front().x), static_cast<float> (outline.front().y));
            for (std::size_t i = 1; i < outline.size(); ++i)
                path.lineTo (static_cast<float> (outline[i].x), static_cast<float> (outline[i].y));
            // The points are scaled before stroking, so the line keeps its width whatever the
            // render size.
            path.applyTransform (transform);
            g.strokePath (path, juce::PathStrokeType (outlineWidth));
        }
}

void DrawingView::resized()
{
    auto row = getLocalBounds().reduced (padding).removeFromBottom (buttonRowHeight);
    // Placed from the right in reverse order, which leaves "Done" outermost and the buttons
    // reading left to right as they were added.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    {
        const auto width = (*it)->getIdealWidth();
        (*it)->setBounds (row.removeFromRight (width).withSizeKeepingCentre (width, (*it)->getIdealHeight()));
        row.removeFromRight (8);
    }
}

void DrawingView::mouseDown (const juce::MouseEvent& event)
{
    // A press outside the area starts no stroke, and the flag then makes the drag and the release
    // do nothing.
    drawing = drawingArea().contains (event.position);
    if (! drawing)
        return;
    const auto p = toMask (event.position);
    shown->addShape (DrawShape ({ p.x, p.y }, DrawShapeAlgorithm::free));
}

void DrawingView::mouseDrag (const juce::MouseEvent& event)
{
    // The list can be emptied while the button is held; back() on an empty list would be
    // undefined.
    if (! drawing || shown->shapes().get().empty())
        return;
    const auto p = toMask (event.position);
    // A copy is edited and set as a whole, because setting the list is what reaches the mask and
    // its observers. Points dragged beyond the area are kept too, with coordinates outside the
    // render size; only the painting is clipped.
    auto shapes = shown->shapes().get();
    auto& last = shapes.back();
    last.points.push_back ({ p.x, p.y });
    last.updatePath();
    shown->setShapes (std::move (shapes));
}

void DrawingView::mouseUp (const juce::MouseEvent&)
{
    if (! drawing)
        return;
    drawing = false;
    consoleLine ("drawing");
    shown->setOriginalSize (sizeOf (renderSize()));
}

} // namespace qv
