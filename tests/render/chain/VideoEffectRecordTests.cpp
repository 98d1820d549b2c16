/*
 * Checks how a chain item is written to JSON and read back, and what makes two items equal. Tests
 * take a full record from itemRecord(), alter or drop members, and read it through readItem(), or
 * through failureReading() when a refusal is expected. Optional members fall back to defaults when
 * missing or unreadable, while a bad switch, renderer or render type fails the whole item. The
 * later tests cover items made from shaders, the text form used for transfer, and which settings
 * count in equality and the hash.
 */
#include "ChainItemFixtures.h"
#include "WrapperTestSupport.h"

#include "platform/coding/DecodingError.h"
#include "render/mix/ISFMixer.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"
#include "values/BoolValue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace qv::test {

namespace {

// Reads into a shared pointer because items are held and passed that way; a DecodingError passes
// through to the caller.
std::shared_ptr<VideoEffect> readItem (const Json& record)
{
    return fromJson<std::shared_ptr<VideoEffect>> (record);
}

// A full item record over an empty renderer, as a project file holds it.
Json itemRecord()
{
    // Holds the full set of keys, so a test can damage one and know that the rest are valid.
    return toJson (VideoEffect (ISFRenderWrapper::empty()));
}

// The error that reading the record raises, with the console output it printed.
struct ReadFailure
{
    // The error's full description including its underlying causes, so a test can search it for
    // the item's own message.
    std::string error;
    std::string printed;
};

ReadFailure failureReading (const Json& record)
{
    ::testing::internal::CaptureStderr();
    // The capture has to end on both paths: GoogleTest aborts when a second stderr capture starts
    // while one is active.
    try
    {
        readItem (record);
    }
    catch (const DecodingError& error)
    {
        return { error.describe(), ::testing::internal::GetCapturedStderr() };
    }
    ::testing::internal::GetCapturedStderr();
    ADD_FAILURE() << "the record was read";
    return {};
}

} // namespace

TEST (VideoEffectRecord, WritesItsEightKeysInOrder)
{
    // The key list is compared in order, so moving a member in the writer fails here as well as
    // adding or dropping one.
    EXPECT_EQ (keysOf (itemRecord()), (std::vector<std::string> {
        "render_type", "is_enabled", "renderer", "mixer", "time_source", "time_multiplier", "is_folded", "id" }));
}

TEST (VideoEffectRecord, RoundTripsEverySetting)
{
    const auto item = itemAround (keptSource (RendererKind::gif));
    // The values set here differ from what a reader falls back to (unfolded, time, x4, max), so a
    // member that was lost on the way cannot pass unnoticed.
    item->setEnabled (false);
    item->setFolded (true);
    item->setTimeSource (TimeSource::audioHigh);
    item->setTimeMultiplier (TimeMultiplier::x16);
    item->mixer().setBlendMode (BlendMode::diff);
    // Comes between the setters and the first write, so the record is taken after the changes have
    // gone through.
    settle();

    const auto back = readItem (toJson (*item));
    EXPECT_EQ (back->id(), item->id());
    // Not set above: an item built around this renderer is a layer, while a record without
    // render_type reads as an effect, as the next test shows.
    EXPECT_EQ (back->renderType(), EffectType::layer);
    EXPECT_FALSE (back->isEnabled().get());
    // The item answers for its switch twice, through the observed value and through the one for
    // rendering; a read has to set both.
    EXPECT_FALSE (back->renderIsEnabled());
    EXPECT_TRUE (back->isFolded().get());
    EXPECT_EQ (back->timeSource().get(), TimeSource::audioHigh);
    EXPECT_EQ (back->timeMultiplier().get(), TimeMultiplier::x16);
    EXPECT_EQ (back->mixer().blendMode(), BlendMode::diff);
    EXPECT_EQ (toJson (*back), toJson (*item));
    // Possible because GIF payloads compare by id; a renderer compared by object, such as a
    // shader, would make the copy unequal.
    EXPECT_TRUE (*back == *item);
}

TEST (VideoEffectRecord, MissingOptionalKeysTakeTheirDefaults)
{
    // The switch and the renderer are the two members a record cannot do without.
    auto record = Json::object();
    record["is_enabled"] = true;
    record["renderer"] = Json::parse (R"({ "empty": {} })");

    const auto first = readItem (record);
    const auto second = readItem (record);
    EXPECT_EQ (first->renderType(), EffectType::effect);
    EXPECT_EQ (first->mixer().blendMode(), BlendMode::max);
    EXPECT_TRUE (first->mixer().blackOut().isOn());
    EXPECT_EQ (first->timeSource().get(), TimeSource::time);
    EXPECT_EQ (first->timeMultiplier().get(), TimeMultiplier::x4);
    EXPECT_FALSE (first->isFolded().get());
    EXPECT_NE (first->id(), second->id()) << "an item without an id gets a fresh one at every read";
}

TEST (VideoEffectRecord, UnreadableOptionalKeysFallBackWithoutFailingTheItem)
{
    // The switch and the renderer stay intact, since damage to either would fail the item. The
    // replaced members have the wrong JSON type or an unknown value, such as 3.5 for the
    // multiplier.
    auto record = itemRecord();
    record["mixer"] = "not a mixer";
    record["time_source"] = "sundial";
    record["time_multiplier"] = 3.5;
    record["id"] = "not a uuid";
    record["is_folded"] = "yes";

    ::testing::internal::CaptureStderr();
    const auto item = readItem (record);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ (item->mixer().blendMode(), BlendMode::max);
    EXPECT_EQ (item->timeSource().get(), TimeSource::time);
    EXPECT_EQ (item->timeMultiplier().get(), TimeMultiplier::x4);
    // An unreadable id is replaced by a new one and not left nil, so the item can still be told
    // apart from others.
    EXPECT_FALSE (item->id().isNil());
    EXPECT_FALSE (item->isFolded().get());
}

TEST (VideoEffectRecord, TheSwitchMayBeABoolValueRecord)
{
    // Both states are tried, so a reader that ignored the record and used a fixed default would
    // fail one of them.
    for (const bool on : { true, false })
    {
        BoolValue value;
        value.setIsOn (on);
        auto record = itemRecord();
        record["is_enabled"] = toJson (value);
        const auto item = readItem (record);
        EXPECT_EQ (item->isEnabled().get(), on);
        EXPECT_EQ (item->renderIsEnabled(), on);
    }
}

TEST (VideoEffectRecord, RequiredKeysAndABadTypeFailTheItemWithItsOwnError)
{
    // Missing, null and mistyped switches all fail. The render type is different: leaving it out
    // is allowed, but a value outside the known two is refused and not replaced by the default.
    const struct { const char* what; std::function<void (Json&)> damage; } cases[] = {
        { "no is_enabled", [] (Json& r) { r.erase ("is_enabled"); } },
        { "null is_enabled", [] (Json& r) { r["is_enabled"] = nullptr; } },
        { "is_enabled a string", [] (Json& r) { r["is_enabled"] = "on"; } },
        { "no renderer", [] (Json& r) { r.erase ("renderer"); } },
        { "renderer naming no kind", [] (Json& r) { r["renderer"] = Json::object(); } },
        { "render_type outside the two", [] (Json& r) { r["render_type"] = "overlay"; } },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        auto record = itemRecord();
        each.damage (record);
        const auto failure = failureReading (record);
        EXPECT_NE (failure.error.find ("Wrong type for Video Effect"), std::string::npos) << failure.error;
        // One line: the item's, or that of the value whose read failed inside it.
        EXPECT_EQ (std::count (failure.printed.begin(), failure.printed.end(), '\n'), 1) << failure.printed;
        // The line starts with the item's own prefix, or with "se " when the nested value's reader
        // has already reported the failure.
        EXPECT_TRUE (failure.printed.starts_with ("Video FX Error ") || failure.printed.starts_with ("se "))
            << failure.printed;
    }

    // A record that is no object is refused before the item's own error handling: the message
    // lacks the item's text and nothing is printed.
    const auto notAnObject = failureReading (Json::array());
    EXPECT_EQ (notAnObject.error.find ("Wrong type for Video Effect"), std::string::npos) << notAnObject.error;
    EXPECT_TRUE (notAnObject.printed.empty());
}

TEST (VideoEffectRecord, HideParamsFollowsTheRendererBeingA3DScene)
{
    const auto item = itemAround (keptSource (RendererKind::scn3d));
    EXPECT_TRUE (item->hideParams());
    EXPECT_TRUE (readItem (toJson (*item))->hideParams());
    // The answer follows the current renderer and is not fixed at construction, so replacing or
    // clearing the renderer must change it.
    item->setRenderer (keptSource (RendererKind::gif));
    EXPECT_FALSE (item->hideParams());
    item->setRenderer (keptSource (RendererKind::scn3d));
    item->clearRenderer();
    EXPECT_FALSE (item->hideParams());
    // Clearing puts the empty kind in place, so the item still has a renderer to ask.
    EXPECT_EQ (item->renderer().get().kind(), RendererKind::empty);
}

TEST (VideoEffectRecord, AnItemFromAShaderMixesInTheFirstEffectModeAlsoAsALayer)
{
    TestShaderFolder folder;
    const auto shader = shaderRecord ("Level", wrapperTestShader ("Level"));
    for (const bool isLayer : { true, false })
    {
        const auto item = VideoEffect::fromShader (shader, isLayer, folder.writer);
        ASSERT_NE (item, nullptr);
        // The blend mode does not depend on isLayer; only the render type does.
        EXPECT_EQ (item->mixer().blendMode(), BlendMode::mixBO);
        EXPECT_EQ (item->renderType(), isLayer ? EffectType::layer : EffectType::effect);
        EXPECT_EQ (item->renderer().get().kind(), RendererKind::isf);
        EXPECT_EQ (item->renderer().get().name(), "Level");
    }
    // For contrast, an item built directly around a renderer starts with max.
    EXPECT_EQ (itemAround (ISFRenderWrapper::empty())->mixer().blendMode(), BlendMode::max);

    struct FailingWriter final : ShaderFileWriter
    {
        // Reports that no files were written; fromShader() must answer that with null instead of
        // an item without its shader.
        std::optional<std::filesystem::path> writeShaderFiles (const ISFShaderResponse&, bool) const override { return std::nullopt; }
    };
    EXPECT_EQ (VideoEffect::fromShader (shader, false, FailingWriter()), nullptr);
}

TEST (VideoEffectRecord, TheTransferTextIsTheRecordAndReadsBack)
{
    const auto item = itemAround (keptSource (RendererKind::scn3d));
    const auto text = item->transferText();
    EXPECT_EQ (Json::parse (text), toJson (*item));
    // The text has to stay on one line.
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    // Whole items can be compared here because this kind of source stays equal after a read; a
    // camera would not, since its payloads compare by object.
    EXPECT_TRUE (*VideoEffect::fromTransferText (text) == *item);
    // Malformed text must surface as the same error type as a bad record, so callers need to catch
    // just one.
    EXPECT_THROW (VideoEffect::fromTransferText ("{ not json"), DecodingError);
}

TEST (VideoEffectRecord, EqualityIgnoresWhatTheHashDoesNotFeed)
{
    const auto item = itemAround (ISFRenderWrapper::empty());
    const auto twin = readItem (toJson (*item));
    // Both settings now differ from the original's, yet the items stay equal with equal hashes:
    // time settings count in neither.
    twin->setTimeSource (TimeSource::audioLow);
    twin->setTimeMultiplier (TimeMultiplier::x16);
    EXPECT_TRUE (*twin == *item);
    EXPECT_EQ (twin->hashValue(), item->hashValue());

    const struct { const char* what; std::function<void (VideoEffect&)> change; } changes[] = {
        { "folded", [] (VideoEffect& e) { e.setFolded (true); } },
        { "enabled", [] (VideoEffect& e) { e.setEnabled (false); } },
        { "blend mode", [] (VideoEffect& e) { e.mixer().setBlendMode (BlendMode::add); } },
        { "renderer", [] (VideoEffect& e) { e.setRenderer (keptSource (RendererKind::gif)); } },
        { "dry/wet", [] (VideoEffect& e) { e.mixer().dryWet().setValueFromControl (0.25f); } },
    };
    for (const auto& each : changes)
    {
        SCOPED_TRACE (each.what);
        // A fresh copy for each row, so that one change alone accounts for the inequality and
        // changes do not pile up.
        const auto changed = readItem (toJson (*item));
        each.change (*changed);
        // Lets the change go through before the comparison, as in the round trip above.
        settle();
        EXPECT_FALSE (*changed == *item);
    }
}

} // namespace qv::test
