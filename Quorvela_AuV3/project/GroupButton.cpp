/*
 * Converts a button's fade speed and its pressed and active switches to a JSON object and back,
 * with both directions sharing the same three keys so that a written record reads back.
 */
#include "project/GroupButton.h"

namespace qv {

namespace {

constexpr std::string_view fadeSpeedKey = "fadeSpeed";
constexpr std::string_view isPressedKey = "isPressed";
constexpr std::string_view isActiveKey = "isActive";

} // namespace

Json JsonCoder<GroupButton>::encode (const GroupButton& button)
{
    Json record = Json::object();
    record[std::string (fadeSpeedKey)] = toJson (button.fadeSpeed());
    record[std::string (isPressedKey)] = button.isPressed();
    record[std::string (isActiveKey)] = button.isActive();
    return record;
}

void JsonCoder<GroupButton>::decodeInto (GroupButton& button, const Json& json, const CodingPath& path)
{
    // All three members are read into locals before the first setter runs, so a missing isActive
    // fails while the button still has its old fade speed.
    const auto speed = decodeMember<float> (json, fadeSpeedKey, path);
    const auto pressed = decodeMember<bool> (json, isPressedKey, path);
    const auto active = decodeMember<bool> (json, isActiveKey, path);
    button.setFadeSpeed (speed);
    button.setPressed (pressed);
    button.setActive (active);
}

} // namespace qv
