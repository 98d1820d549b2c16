#pragma once

#include "platform/coding/JsonCoder.h"

#include <string_view>

namespace qv {

// The state of one group button: its fade speed and whether it is pressed and active. Identified
// by the object itself. Main thread. Held by std::shared_ptr.
class GroupButton final
{
public:
    static constexpr float defaultFadeSpeed = 0.1f;

    float fadeSpeed() const noexcept { return speed; }
    void setFadeSpeed (float newSpeed) noexcept { speed = newSpeed; }

    bool isPressed() const noexcept { return pressed; }
    void setPressed (bool on) noexcept { pressed = on; }

    bool isActive() const noexcept { return active; }
    void setActive (bool on) noexcept { active = on; }

private:
    float speed = defaultFadeSpeed;
    bool pressed = false;
    bool active = false;
};

// {"fadeSpeed", "isPressed", "isActive"}, all required; a missing key or a value of the wrong
// type fails with the decoder's own error. Any thread.
template <>
struct JsonCoder<GroupButton>
{
    static Json encode (const GroupButton& button);
    // Fills a new button; on failure it keeps what it had.
    static void decodeInto (GroupButton& button, const Json& json, const CodingPath& path);
};

} // namespace qv
