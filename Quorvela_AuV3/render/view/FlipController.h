#pragma once

#include "platform/dispatch/Published.h"

#include <memory>
#include <optional>
#include <string_view>

namespace qv {

// Receives the flip and split transform: horizontal scale, vertical scale, horizontal shift.
class FlipDelegate
{
public:
    virtual ~FlipDelegate() = default;
    virtual void updateFlip (float horizontalScale, float verticalScale, float horizontalShift) = 0;
};

// The flip and split state of an output view (main thread). Each button of the overlay changes
// one field and then calls update, which hands the resulting transform to the delegate.
class FlipController
{
public:
    enum class Split
    {
        none,
        left,
        right
    };

    // "none", "left", "right"; any other text is no value.
    static std::optional<Split> splitFromRawValue (std::string_view raw);
    static std::string_view rawValue (Split split);

    void setDelegate (std::weak_ptr<FlipDelegate> newDelegate) { delegate = std::move (newDelegate); }

    const Published<bool>& flipH() const noexcept { return horizontal; }
    const Published<bool>& flipV() const noexcept { return vertical; }
    const Published<Split>& split() const noexcept { return splitState; }

    // The overlay's four buttons: each changes its field, then runs update.
    void toggleFlipH();
    void toggleFlipV();
    void splitLeft();
    void splitRight();

    // Scale -1 per flipped axis; a split doubles the horizontal scale and shifts by +0.5 (left)
    // or -0.5 (right). Tells the delegate, when it still exists.
    void update();

private:
    std::weak_ptr<FlipDelegate> delegate;
    Published<bool> horizontal { false };
    Published<bool> vertical { false };
    Published<Split> splitState { Split::none };
};

} // namespace qv
