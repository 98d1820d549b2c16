// The records of 3-D scenes, their placed items and point clouds: what is written, what a record
// without optional keys reads as, what fails, and scene records a chain item keeps as they are.

#include "sources/generated/scene/SCN3DNode.h"
#include "sources/generated/scene/SCN3DRenderer.h"
#include "sources/generated/scene/SCNParticles.h"
#include "sources/generated/scene/SceneItems.h"
#include "sources/generated/scene/SceneSources.h"

#include "platform/coding/DecodingError.h"
#include "render/chain/ISFRenderWrapper.h"
#include "render/chain/KeptSourcePayload.h"
#include "support/JsonKeys.h"
#include "support/RenderQueue.h"
#include "values/ColorValue.h"
#include "values/FloatValue.h"

#include <gtest/gtest.h>

namespace qv::test {

namespace {

// Encoding a real FloatValue keeps the tests free of its record's layout.
Json floatRecord (float value)
{
    return toJson (FloatValue (value));
}

Json lightItem()
{
    return toJson (SCN3DItem (std::make_shared<SCNLight>()));
}

// A placement record of the item with every key written.
Json nodeRecord (Json item)
{
    // The item is decoded, placed in a new node and encoded again, so a test can start from a
    // complete record and erase just the key it is about.
    return toJson (std::make_shared<SCN3DNode> (fromJson<SCN3DItem> (item)));
}

// Runs the decoding and returns the descriptions of the error and of those beneath it, outermost
// first, joined by " | ". A decoding that succeeds returns an empty string, in which no expected
// text is found, so the caller's check fails. Exceptions of other types pass through to the test.
std::string failureOf (const std::function<void()>& decode)
{
    try
    {
        decode();
    }
    catch (const DecodingError& error)
    {
        // A pointer, because the walk has to move from one error to the next; the caught error
        // stays alive until the handler ends.
        const DecodingError* innermost = &error;
        std::string all = error.describe();
        while (innermost->underlying() != nullptr)
        {
            innermost = innermost->underlying();
            all += " | " + innermost->describe();
        }
        return all;
    }
    return {};
}

class SceneRecords : public ::testing::Test
{
protected:
    // The fixture is destroyed after the test body has returned, so settle() runs when the body's
    // own references to its scenes are gone.
    ~SceneRecords() override { settle(); }
};

} // namespace

TEST_F (SceneRecords, AScenesRecordHoldsItsItemsAndValuesInOrderWithItsLayerTransform)
{
    const auto scene = SCN3DRenderer::create();
    scene->setRenderItems ({ std::make_shared<SCN3DNode> (SCN3DItem (std::make_shared<SCNLight>())) });
    scene->setWireFrames (true);
    const auto record = toJson (*scene);
    // The vectors compare element by element, so a changed key order fails as well as a missing
    // key. Wire frames were switched on above, yet no key for them appears.
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "render_items", "auto_light", "rot_x", "rot_y", "rot_z", "x_pos",
                                                            "y_pos", "zoom", "light", "layer_transform" }));
    ASSERT_EQ (record["render_items"].size(), 1u);
    EXPECT_EQ (keysOf (record["render_items"][0]),
               (std::vector<std::string> { "x", "y", "z", "rot_x", "rot_y", "rot_z", "scale_x", "scale_y", "scale_z",
                                           "origin_x", "origin_y", "origin_z", "render_item", "scale_lock" }));
    // An item is an object with one member named after its case, and the case's own record sits
    // under "_0".
    EXPECT_EQ (keysOf (record["render_items"][0]["render_item"]), (std::vector<std::string> { "light" }));
    EXPECT_EQ (keysOf (record["render_items"][0]["render_item"]["light"]["_0"]), (std::vector<std::string> { "color", "intensity" }));
}

TEST_F (SceneRecords, AReadSceneKeepsItsZoomLightAndLockButNotItsDebugDrawing)
{
    const auto scene = SCN3DRenderer::create();
    settle(); // the new scene's zoom starts at 0.15
    EXPECT_FLOAT_EQ (scene->zoom().inputValue(), 0.15f);
    // The controls are set only after the start value has been seen, so 0.7 is the last value the
    // zoom receives before the scene is written.
    scene->zoom().setValueFromControl (0.7f);
    scene->light().setValueFromControl (0.25f);
    // This flag and the scale lock below are set to false because a record without their keys
    // reads as true; only a value really written and read back can give false.
    scene->setAutoLight (false);
    // Switched on so that the false read back further down shows that the flag is not carried by
    // the record.
    scene->setShowOrigins (true);
    auto node = std::make_shared<SCN3DNode> (SCN3DItem (std::make_shared<SCNLight>()));
    node->setScaleLock (false);
    scene->setRenderItems ({ node });
    settle();

    const auto back = SCN3DRenderer::decode (toJson (*scene), {});
    settle();
    EXPECT_FLOAT_EQ (back->zoom().inputValue(), 0.7f) << "a read scene keeps its saved zoom";
    EXPECT_FLOAT_EQ (back->light().inputValue(), 0.25f);
    EXPECT_FALSE (back->autoLight().get());
    EXPECT_FALSE (back->showOrigins().get());
    EXPECT_EQ (back->debugOptions(), 0);
    // Guards the front() calls below, which need at least one item.
    ASSERT_EQ (back->renderItems().get().size(), 1u);
    EXPECT_FALSE (back->renderItems().get().front()->scaleLock().get());
    EXPECT_NE (back->renderItems().get().front()->id(), node->id()) << "identities are not saved";
    // The render side has its own list of items, which is read on its queue.
    EXPECT_EQ (onRenderQueue ([&] { return back->threadItems().size(); }), 1u);
}

TEST_F (SceneRecords, ARecordWithoutOptionalKeysReadsWithTheirDefaults)
{
    const auto scene = SCN3DRenderer::decode (Json::object(), {});
    EXPECT_TRUE (scene->renderItems().get().empty());
    EXPECT_TRUE (scene->autoLight().get());
    EXPECT_FLOAT_EQ (scene->light().inputValue(), 0.0f) << "absent light is off, not the new scene's 1";
    EXPECT_FLOAT_EQ (scene->zoom().inputValue(), 0.5f);
    EXPECT_FLOAT_EQ (scene->rotX().inputValue(), 0.5f);

    // Turns and zoom of the wrong type read like absent ones, at 0.5. The scene's items and light
    // are stricter: a wrong type there fails the whole record, as the next test shows.
    auto record = Json::object();
    record["rot_x"] = "not a value";
    record["zoom"] = 7;
    const auto lenient = SCN3DRenderer::decode (record, {});
    EXPECT_FLOAT_EQ (lenient->rotX().inputValue(), 0.5f) << "unreadable turns start at 0.5";
    EXPECT_FLOAT_EQ (lenient->zoom().inputValue(), 0.5f);

    // The lambda is called on the spot. It erases two optional keys from a complete record, so the
    // required ones, such as x and render_item, are still there and the node can be read.
    const auto node = fromJson<std::shared_ptr<SCN3DNode>> ([] {
        auto full = nodeRecord (lightItem());
        full.erase ("origin_x");
        full.erase ("scale_lock");
        return full;
    }());
    EXPECT_FLOAT_EQ (node->originX().inputValue(), 0.5f);
    EXPECT_TRUE (node->scaleLock().get());
    EXPECT_FALSE (node->canTransform()) << "a light is only positioned";
}

TEST_F (SceneRecords, RecordsMissingRequiredPartsFailToRead)
{
    // The record is taken by value, so erasing a key changes a copy.
    const auto withoutKey = [] (Json record, const char* key) {
        record.erase (key);
        return record;
    };
    // badLight carries the unreadable render_items; the unreadable light is in badAmbient.
    auto badLight = Json::object();
    badLight["render_items"] = 5;
    auto badAmbient = Json::object();
    badAmbient["light"] = "bright";

    const struct
    {
        const char* what;
        // Each decoding is stored as a function so that it runs inside failureOf, where its
        // exception is caught, and not while the table is built.
        std::function<void()> decode;
        const char* says;
    } cases[] = {
        { "scene with unreadable items", [&] { SCN3DRenderer::decode (badLight, {}); }, "Wrong type for SCN3DRenderer" },
        { "scene with unreadable light", [&] { SCN3DRenderer::decode (badAmbient, {}); }, "Wrong type for SCN3DRenderer" },
        { "node without x", [&] { fromJson<std::shared_ptr<SCN3DNode>> (withoutKey (nodeRecord (lightItem()), "x")); }, "Wrong type for SCN3DNode" },
        { "node without item", [&] { fromJson<std::shared_ptr<SCN3DNode>> (withoutKey (nodeRecord (lightItem()), "render_item")); }, "Wrong type for SCN3DNode" },
        { "light without colour", [&] { fromJson<SCN3DItem> (Json::parse (R"({"light": {"_0": {"intensity": )" + floatRecord (0.5f).dump() + "}}}")); }, "Wrong type for SCNLight" },
        { "file without url", [] { fromJson<SCN3DItem> (Json::parse (R"({"localFile": {"_0": {}}})")); }, "Wrong type for SCN3DFile" },
        { "item of two cases", [] { fromJson<SCN3DItem> (Json::parse (R"({"light": {"_0": {}}, "localFile": {"_0": {}}})")); }, "Invalid number of keys found, expected one." },
        { "item of no case", [] { fromJson<SCN3DItem> (Json::object()); }, "Invalid number of keys found, expected one." },
        { "channel 6", [] { fromJson<std::shared_ptr<SCNParticles>> (Json::parse (R"({"x_channel": 6})")); }, "Wrong type for SCNParticles" },
    };
    for (const auto& each : cases)
    {
        const auto failure = failureOf (each.decode);
        // The text may come from any level of the error chain, so a case can name the inner type
        // that failed, such as SCNLight within an item.
        EXPECT_NE (failure.find (each.says), std::string::npos) << each.what << ": " << failure;
    }

    // A member naming no case beside one case is ignored.
    auto extra = lightItem();
    // Only known case names count towards the one that is required: light with localFile makes two
    // and fails, light with spotlight makes one.
    extra["spotlight"] = Json::object();
    EXPECT_NE (fromJson<SCN3DItem> (extra).light(), nullptr);
}

TEST_F (SceneRecords, APointCloudWritesChannelCodesAndReadsAnEmptyRecordWithItsOwnDefaults)
{
    const auto points = SCNParticles::create();
    // Luma is chosen for z so that the code 5 expected below comes from a channel set here.
    points->setZChannel (SCNParticles::Channel::luma);
    const auto record = toJson (*points);
    EXPECT_EQ (keysOf (record), (std::vector<std::string> { "texture_source", "point_size", "point_max_size", "x_channel",
                                                            "y_channel", "z_channel", "x_gain", "y_gain", "z_gain",
                                                            "color_intensity" }));
    EXPECT_EQ (record["x_channel"], 3);
    EXPECT_EQ (record["y_channel"], 4);
    EXPECT_EQ (record["z_channel"], 5);

    const auto empty = fromJson<std::shared_ptr<SCNParticles>> (Json::object());
    EXPECT_FLOAT_EQ (empty->pointSize().inputValue(), 0.0f);
    EXPECT_FLOAT_EQ (empty->pointMaxSize().inputValue(), 0.1f);
    EXPECT_EQ (empty->xChannel().get(), SCNParticles::Channel::red);
    EXPECT_EQ (empty->yChannel().get(), SCNParticles::Channel::green);
    EXPECT_EQ (empty->zChannel().get(), SCNParticles::Channel::blue);
    EXPECT_FLOAT_EQ (empty->xGain().inputValue(), 0.5f);
    EXPECT_FLOAT_EQ (empty->colorIntensity().inputValue(), 1.0f);
    // The render queue is drained first, so that work queued by the decoding has run before the
    // count and the geometry are checked.
    drainRenderQueue();
    EXPECT_EQ (empty->particleCount(), 1000);
    EXPECT_TRUE (onRenderQueue ([&] { return empty->hasGeometry(); }));
}

TEST_F (SceneRecords, DebugDrawingIsTheUnionOfItsTwoFlags)
{
    // The two flags' values, 448 and 518, have no bit in common, so their union equals their sum,
    // 966.
    const struct
    {
        bool wire, origins;
        int options;
    } cases[] = { { false, false, 0 }, { true, false, 448 }, { false, true, 518 }, { true, true, 966 } };
    for (const auto& each : cases)
    {
        const auto scene = SCN3DRenderer::create();
        scene->setWireFrames (each.wire);
        scene->setShowOrigins (each.origins);
        EXPECT_EQ (scene->debugOptions(), each.options);
        // The options are checked twice: as the scene reports them here and as the render queue
        // sees them.
        EXPECT_EQ (onRenderQueue ([&] { return scene->threadDebugOptions(); }), each.options);
    }
}

TEST_F (SceneRecords, AChainItemReadsAScenesRecordAsAScene_AndKeepsAnUnreadableOneAsItWas)
{
    // The scene sources are installed before any wrapper is read, so the scn3d record can become a
    // scene.
    installSceneSources();
    auto payload = toJson (*SCN3DRenderer::create());
    Json record = Json::object();
    record["scn3d"]["_0"] = payload;
    const auto wrapper = fromJson<ISFRenderWrapper> (record);
    // The cast gives null both for a missing source and for one of another type, so this one check
    // covers both.
    ASSERT_NE (dynamic_cast<SCN3DRenderer*> (wrapper.layerSource()), nullptr);
    EXPECT_EQ (wrapper.name(), "3D System");
    EXPECT_NE (wrapper.sceneWrapper(), nullptr) << "the layer transform's parameters are the item's";

    // Its item has no render_item and its light is a bare number, and either is enough to make the
    // scene unreadable. The member "extra" is there to show that even unknown content survives.
    Json older = Json::parse (R"({"scn3d": {"_0": {"render_items": [{"x": 1}], "light": 3, "extra": [1, 2]}}})");
    const auto kept = fromJson<ISFRenderWrapper> (older);
    ASSERT_NE (kept.keptSourcePayload(), nullptr);
    // The whole record is compared, so nothing may be dropped, filled in with defaults or
    // converted on the way through.
    EXPECT_EQ (toJson (kept), older);
}

} // namespace qv::test
