/*
 * Checks the tagged wrapper around a chain item's renderer: its JSON form, names, parameter scene
 * and equality. A record is an object with one member named after the kind, whose payload sits
 * under "_0", as in { "effect": { "_0": item } }. Reading goes through read(), which throws
 * DecodingError on refusal, and toJson() gives the way back. Payloads that cannot be turned into a
 * live source are kept as raw records and written out again unchanged. The nesting helpers build
 * records deep enough to reach the bound.
 */
#include "ChainItemFixtures.h"

#include "platform/coding/DecodingError.h"
#include "support/JsonKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::test {

namespace {

// A refused record surfaces as a DecodingError, which the tests below catch or expect.
ISFRenderWrapper read (const Json& json)
{
    return fromJson<ISFRenderWrapper> (json);
}

// An item record whose renderer wraps the given renderer record.
Json itemRecordAround (Json renderer)
{
    // Starts from a default item's record so that the required keys are present and only the
    // renderer varies.
    Json item = toJson (VideoEffect());
    item["renderer"] = std::move (renderer);
    return item;
}

// A renderer record of `levels` chain items nested in each other around an empty item.
Json nestedRecord (int levels)
{
    // Builds from the inside out. With 0 levels the result is { "empty": {} }; with 1 it is an
    // effect whose item holds that empty renderer.
    Json renderer = Json::parse (R"({ "empty": {} })");
    for (int i = 0; i < levels; ++i)
    {
        Json caseObject = Json::object();
        caseObject["_0"] = itemRecordAround (std::move (renderer));
        // The old value was moved into the item above, so the variable gets a new object before it
        // is used again.
        renderer = Json::object();
        renderer["effect"] = std::move (caseObject);
    }
    return renderer;
}

} // namespace

TEST (RendererWrapper, EveryKindWritesItsOwnCaseAndReadsBackTheSameRecord)
{
    const auto wrappers = everyKindOfWrapper();
    // Stops the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ (wrappers.size(), rendererKindNames.size());
    for (std::size_t i = 0; i < wrappers.size(); ++i)
    {
        SCOPED_TRACE (std::string (rendererKindNames[i]));
        const auto record = toJson (wrappers[i]);
        // The record has a single key, the kind's name, so nothing else may be written beside the
        // case.
        EXPECT_EQ (keysOf (record), (std::vector<std::string> { std::string (rendererKindNames[i]) }));

        const auto back = read (record);
        EXPECT_EQ (back.kind(), wrappers[i].kind());
        // Records are compared rather than wrappers, because wrappers around separate objects,
        // such as two shader scenes, are unequal even when they write the same record.
        EXPECT_EQ (toJson (back), record);
    }
}

TEST (RendererWrapper, KeepsTheRecordOfASourceThisBuildCannotRenderByteForByte)
{
    // The id is deliberately not a UUID and the other members are unlike those of the fixture
    // record: a kept record is not checked against any layout.
    const auto record = Json::parse (R"({ "scn3d": { "_0": {
        "id": "not a uuid", "models": [ { "file": "a.usdz", "scale": 0.25 } ], "lights": { "count": 3 } } } })");
    const auto wrapper = read (record);
    EXPECT_EQ (wrapper.kind(), RendererKind::scn3d);
    // Comparing the dumped text also catches changes in how a value is written, which a comparison
    // of values might let through.
    EXPECT_EQ (toJson (wrapper).dump(), record.dump());
}

TEST (RendererWrapper, TextAndMaskRecordsBecomeSourcesAndUnreadableOnesAreKeptAsTheyAre)
{
    const auto text = read (toJson (ISFRenderWrapper::text (TextRenderer::create())));
    ASSERT_NE (text.textSource(), nullptr);
    EXPECT_EQ (text.name(), "Text - Quorvela");
    const auto mask = read (toJson (ISFRenderWrapper::mask (MaskRenderer::create())));
    EXPECT_NE (mask.maskSource(), nullptr);

    // Records another build wrote in another form open, render nothing and save unchanged.
    for (const char* record : { R"({ "text": { "_0": { "text": "Hello", "font": { "family": "Inter" } } } })",
                                R"({ "mask": { "_0": { "shapes": [ { "kind": "ellipse" } ], "feather": 0.05 } } })" })
    {
        // Neither record fits what the live text and mask sources read, so the wrapper falls back
        // to a kept payload: both source accessors give null and keptSourcePayload() does not.
        SCOPED_TRACE (record);
        ::testing::internal::CaptureStderr();
        const auto kept = read (Json::parse (record));
        EXPECT_FALSE (::testing::internal::GetCapturedStderr().empty()) << "the reader says why";
        EXPECT_EQ (kept.textSource(), nullptr);
        EXPECT_EQ (kept.maskSource(), nullptr);
        ASSERT_NE (kept.keptSourcePayload(), nullptr);
        EXPECT_EQ (toJson (kept).dump(), Json::parse (record).dump());
    }
    // The fallback needs a "_0" to keep. Without one there is no record to save back, so the read
    // fails.
    EXPECT_THROW (read (Json::parse (R"({ "text": {} })")), DecodingError);
}

TEST (RendererWrapper, ReadingTakesTheOneCaseMemberAndIgnoresTheRest)
{
    // The empty kind has no payload, so whatever stands inside its case is passed over.
    EXPECT_EQ (read (Json::parse (R"({ "empty": { "whatever": 1 } })")).kind(), RendererKind::empty);
    EXPECT_EQ (read (Json::parse (R"({ "note": "from a later build", "empty": {} })")).kind(), RendererKind::empty);

    // Only members that name a kind are counted, and the count must be one. The first two records
    // have none, the third has two. The fourth names a kind but lacks its payload, and the error
    // mentions the missing key.
    const struct { const char* record; const char* expected; } refused[] = {
        { R"({})", "Invalid number of keys found, expected one." },
        { R"({ "note": {} })", "Invalid number of keys found, expected one." },
        { R"({ "gif": { "_0": {} }, "image": { "_0": {} } })", "Invalid number of keys found, expected one." },
        { R"({ "gif": {} })", "_0" },
        { R"({ "gif": 3 })", "" },
        { R"([ "empty" ])", "" },
    };
    for (const auto& each : refused)
    {
        SCOPED_TRACE (each.record);
        try
        {
            read (Json::parse (each.record));
            ADD_FAILURE() << "read a wrapper from a record that holds none";
        }
        catch (const DecodingError& error)
        {
            // An empty expected text is found in any string, so the last two records check only
            // that a DecodingError is thrown.
            EXPECT_NE (error.describe().find (each.expected), std::string::npos) << error.describe();
        }
    }
}

TEST (RendererWrapper, NestedItemsAreReadUpToTheCapAndRefusedBeyondIt)
{
    // The bound counts effect cases: as the message below shows it is 256, so 256 nested items
    // around an empty renderer are read and 257 are refused.
    EXPECT_EQ (read (nestedRecord (ISFRenderWrapper::maxNestingDepth)).kind(), RendererKind::effect);

    ::testing::internal::CaptureStderr();
    EXPECT_THROW (read (nestedRecord (ISFRenderWrapper::maxNestingDepth + 1)), DecodingError);
    const auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE (printed.find ("nested more than 256 levels deep"), std::string::npos) << printed.substr (0, 200);
    // The failure passes through each enclosing item on its way out, and printing at each would
    // give hundreds of lines.
    EXPECT_EQ (std::count (printed.begin(), printed.end(), '\n'), 1) << "one line, not one per level";

    // Far deeper input is refused as quickly, without exhausting the stack.
    ::testing::internal::CaptureStderr();
    EXPECT_THROW (read (nestedRecord (400)), DecodingError);
    ::testing::internal::GetCapturedStderr();
}

TEST (RendererWrapper, NamesFollowTheKindAndThePayload)
{
    // Makes payloads of the text kind only; the other kinds in the table build theirs in place.
    auto record = [] (const char* text) { return std::make_shared<KeptSourcePayload> (RendererKind::text, Json::parse (text)); };
    // Videos and images take the record's "name" and fall back to a fixed word without one. GIFs,
    // masks and cameras ignore it, though their records here carry the same "Clip at night". Text
    // uses its "text" member, even when empty. An effect takes the name of what it wraps, through
    // two levels in the last row.
    const struct { ISFRenderWrapper wrapper; const char* name; } cases[] = {
        { keptSource (RendererKind::gif), "GIF" },
        { keptSource (RendererKind::externalVideo), "Clip at night" },
        { ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (RendererKind::externalVideo, Json::object())), "Video" },
        { keptSource (RendererKind::image), "Clip at night" },
        { ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (RendererKind::image, Json::object())), "Image" },
        { ISFRenderWrapper::keptSource (record (R"({ "text": "Hi" })")), "Text - Hi" },
        { ISFRenderWrapper::keptSource (record (R"({ "text": "" })")), "Text - " },
        { keptSource (RendererKind::mask), "Mask" },
        { keptSource (RendererKind::scn3d), "3D System" },
        { keptSource (RendererKind::camera), "Camera" },
        { keptSource (RendererKind::syphon), "Syphon" },
        { ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> ("Transform")), "Transform" },
        { ISFRenderWrapper::feedback (std::make_shared<ISFFeedback>()), "Feedback" },
        { ISFRenderWrapper::textureSampler (std::make_shared<TextureRenderer>()), "Track Input Texture" },
        { ISFRenderWrapper::textureResizer (std::make_shared<ISFLayerTransform>()), "Track Input Texture" },
        { ISFRenderWrapper::empty(), "Empty" },
        { ISFRenderWrapper::effect (itemAround (keptSource (RendererKind::scn3d))), "3D System" },
        { ISFRenderWrapper::effect (itemAround (ISFRenderWrapper::effect (itemAround (keptSource (RendererKind::gif))))), "GIF" },
    };
    for (const auto& each : cases)
        EXPECT_EQ (each.wrapper.name(), each.name);
}

TEST (RendererWrapper, TheParameterSceneIsTheShaderTheFeedbackOrTheResizerPass)
{
    const auto scene = std::make_shared<ISFSceneWrapper> ("Transform");
    // These compare shared pointers, so the wrapper must return the very scene it was given and
    // not an equal copy.
    EXPECT_EQ (ISFRenderWrapper::isf (scene).sceneWrapper(), scene);
    // An effect has no scene of its own and passes the question on to its item's renderer.
    EXPECT_EQ (ISFRenderWrapper::effect (itemAround (ISFRenderWrapper::isf (scene))).sceneWrapper(), scene);

    const auto feedback = std::make_shared<ISFFeedback>();
    EXPECT_EQ (ISFRenderWrapper::feedback (feedback).sceneWrapper(), feedback->isfWrapper());
    const auto resizer = std::make_shared<ISFLayerTransform>();
    EXPECT_EQ (ISFRenderWrapper::textureResizer (resizer).sceneWrapper(), resizer->wrapper());

    // Kinds without a shader scene answer null, so callers have to test the result before using
    // it.
    EXPECT_EQ (ISFRenderWrapper::textureSampler (std::make_shared<TextureRenderer>()).sceneWrapper(), nullptr);
    EXPECT_EQ (ISFRenderWrapper::empty().sceneWrapper(), nullptr);
    EXPECT_EQ (keptSource (RendererKind::gif).sceneWrapper(), nullptr);
}

TEST (RendererWrapper, EqualityFollowsThePayloadsIdentity)
{
    const auto scene = std::make_shared<ISFSceneWrapper> ("Transform");
    const auto resizerA = ISFRenderWrapper::textureResizer (std::make_shared<ISFLayerTransform>());
    const auto resizerB = ISFRenderWrapper::textureResizer (std::make_shared<ISFLayerTransform>());
    const auto camera = keptSource (RendererKind::camera);
    // Same kind and same default id as the image it is compared with; only the url differs, so an
    // inequality can come from nothing else.
    const auto imageWithOtherUrl = [] {
        auto record = sourceRecord ("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        record["url"] = "file:///media/other.png";
        return ISFRenderWrapper::keptSource (std::make_shared<KeptSourcePayload> (RendererKind::image, record));
    }();

    // The rule depends on the kind. Shaders and cameras compare by object, so two cameras made
    // from one record differ. GIFs compare by id, images also by url, and two separate resizers
    // are equal. Different kinds are unequal even with the same id.
    const struct { const char* what; ISFRenderWrapper a, b; bool equal; } cases[] = {
        { "same scene", ISFRenderWrapper::isf (scene), ISFRenderWrapper::isf (scene), true },
        { "two scenes", ISFRenderWrapper::isf (scene), ISFRenderWrapper::isf (std::make_shared<ISFSceneWrapper> ("Transform")), false },
        { "two resizers", resizerA, resizerB, true },
        { "two empties", ISFRenderWrapper::empty(), ISFRenderWrapper::empty(), true },
        { "resizer and empty", resizerA, ISFRenderWrapper::empty(), false },
        { "gifs of one id", keptSource (RendererKind::gif), keptSource (RendererKind::gif), true },
        { "gifs of two ids", keptSource (RendererKind::gif), keptSource (RendererKind::gif, "00000000-0000-4000-8000-000000000001"), false },
        { "gif and video of one id", keptSource (RendererKind::gif), keptSource (RendererKind::externalVideo), false },
        { "images at two addresses", keptSource (RendererKind::image), imageWithOtherUrl, false },
        { "one camera", camera, camera, true },
        { "two cameras of one record", camera, keptSource (RendererKind::camera), false },
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        EXPECT_EQ (each.a == each.b, each.equal);
        // Equal wrappers must hash alike, but unequal ones may collide, so nothing is asked of
        // their hashes.
        if (each.equal)
        {
            EXPECT_EQ (each.a.hashValue(), each.b.hashValue());
        }
    }
}

} // namespace qv::test
