/*
 * Checks how a shader wrapper loads its scene, builds parameters from the shader's inputs, and
 * sends their values to the scene before drawing. Scene work runs through onRenderThread, while
 * the tests change parameters from their own thread and call settle() before relying on the
 * result. What arrived is checked in two ways: by reading the scene's input values after a push,
 * or by rendering a small frame and looking at its first pixel. Loading failures and slow image
 * decoding are covered too, since a frame must then come back null without losing the reason.
 */
#include "render/wrapper/ISFSceneWrapper.h"

#include "WrapperTestSupport.h"
#include "platform/image/PNGEncoder.h"
#include "render/isf/ISFImageQueue.h"
#include "values/ColorConversion.h"
#include "values/QuorvelaTextureManager.h"

#include <gtest/gtest.h>

#include <future>

namespace qv::test {

namespace {

constexpr Pixel red { 1.0f, 0.0f, 0.0f, 1.0f };
constexpr Pixel blue { 0.0f, 0.0f, 1.0f, 1.0f };
constexpr Pixel clear { 0.0f, 0.0f, 0.0f, 0.0f };

Pixel grey (float level) { return { level, level, level, 1.0f }; }

class SceneWrapper : public ::testing::Test
{
protected:
    // One frame of the wrapper as a chain item renders it.
    std::shared_ptr<FrameBuffer> frame (ISFSceneWrapper& wrapper, const std::shared_ptr<FrameBuffer>& input = nullptr,
                                        std::optional<TimeWrapper> time = std::nullopt)
    {
        // Called without a time, the wrapper gets none at all, which is a case of its own in the
        // clock test below.
        return onRenderThread ([&] { return wrapper.render (project, nullptr, input, time, pixelSize (4, 2)); });
    }

    // Sends the parameter values without drawing, so that sceneValue() can then read what the
    // inputs hold. The scene must be loaded first: without one, sceneValue() gives an empty value.
    void push (ISFSceneWrapper& wrapper, const std::shared_ptr<FrameBuffer>& input = nullptr)
    {
        onRenderThread ([&] { wrapper.pushParameters (nullptr, project, input); return 0; });
    }

    // Loads the scene and builds the parameters, as the first frame and the main thread do.
    std::shared_ptr<ISFSceneWrapper> loaded (const std::string& shader)
    {
        // The order matters: loadScene() runs on the render thread, and the parameters are there
        // to look up only after settle(). Without it parameterNamed() would give null, and the
        // tests use its result unchecked.
        auto wrapper = folder.wrapperOver (shader);
        onRenderThread ([&] { wrapper->loadScene (project); return 0; });
        settle();
        return wrapper;
    }

    std::shared_ptr<FrameBuffer> solid (Pixel colour)
    {
        return onRenderThread ([&] { return std::shared_ptr<FrameBuffer> (solidBuffer (4, 2, colour)); });
    }

    static void setRendered (FloatValue& value, float rendered)
    {
        // Sets the value on the render side directly, so the next push sends exactly this number
        // with no settle() in between.
        onRenderThread ([&] { value.applyInputValue (rendered); return 0; });
    }

    // The folder holds the temporary home that the wrappers write their shader files into, so it
    // has to live as long as the test uses them.
    TestShaderFolder folder;
    TestProject project;
};

} // namespace

TEST_F (SceneWrapper, RendersTheShaderDefaultsUntilTheParametersAreBuiltThenTheirValues)
{
    const auto wrapper = folder.wrapperOver ("Level");
    EXPECT_TRUE (wrapper->shouldInflateParams());
    EXPECT_EQ (wrapper->scene(), nullptr);

    // Neither frame has parameters to send: the list is still empty until settle(), so both show
    // the shader's own 0.25.
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper)), grey (0.25f)));
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper)), grey (0.25f)));
    EXPECT_TRUE (wrapper->parameters().get().empty());

    settle();
    ASSERT_EQ (wrapper->parameters().get().size(), 1u);
    const auto level = parameterNamed (*wrapper, "level");
    ASSERT_NE (level, nullptr);
    // 0.75 differs from the default 0.25, so the next frame proves that the parameter now drives
    // the input.
    std::get<std::shared_ptr<FloatValue>> (level->value())->setValueFromControl (0.75f);
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper)), grey (0.75f)));

    // The scene loads once, so the parameters are built once.
    settle();
    // Compares pointers: a rebuilt list would hold a new object under the same name and lose the
    // value set above.
    EXPECT_EQ (parameterNamed (*wrapper, "level"), level);
}

TEST_F (SceneWrapper, FloatsAreScaledIntoTheInputsRange)
{
    const auto wrapper = loaded ("Inputs");
    const auto amount = std::get<std::shared_ptr<FloatValue>> (parameterNamed (*wrapper, "amount")->value());
    EXPECT_EQ (amount->isfScaling(), (ISFParamScale { 2.0f, 10.0f }));

    // The rendered value runs from 0 to 1 and is sent as 2 + value * (10 - 2). For example 0.25
    // gives 2 + 0.25 * 8 = 4, and the ends 0 and 1 give 2 and 10.
    for (const auto& [rendered, sent] : { std::pair { 0.25f, 4.0f }, { 0.0f, 2.0f }, { 1.0f, 10.0f }, { 0.5f, 6.0f } })
    {
        setRendered (*amount, rendered);
        push (*wrapper);
        EXPECT_EQ (onRenderThread ([&] { return sceneValue (*wrapper, "amount"); }), ISFValue (sent)) << rendered;
    }
}

TEST_F (SceneWrapper, EachKindOfValueReachesItsInputAsTheInputTakesIt)
{
    const auto wrapper = loaded ("Inputs");
    const auto tint = std::get<std::shared_ptr<ColorValue>> (parameterNamed (*wrapper, "tint")->value());
    const auto flag = std::get<std::shared_ptr<BoolValue>> (parameterNamed (*wrapper, "flag")->value());
    flag->setIsOn (true);

    // A text parameter under the name of a float input: texts are never sent.
    auto list = wrapper->parameters().get();
    list.push_back (std::make_shared<Parameter> ("caption", ParameterType::text, std::make_shared<TextValue>()));
    // The list was copied, so the added parameter takes effect only when the whole list is set
    // again.
    wrapper->setParameters (list);

    // The colour sent lags the rendered hue, saturation and value by one pass.
    push (*wrapper);
    // The second push sends the colour that the first one worked out; after a single push the tint
    // would still be the earlier one.
    push (*wrapper);

    const auto values = onRenderThread ([&] {
        return std::array { sceneValue (*wrapper, "tint"), sceneValue (*wrapper, "flag"), sceneValue (*wrapper, "caption") };
    });
    const auto sentTint = isfValueAsColor (values[0]);
    // The shader's default colour has alpha 0.2; parameters always send 1.
    EXPECT_EQ (sentTint.alpha, 1.0f);
    EXPECT_NEAR (sentTint.red, 0.1f, 1e-5f);
    EXPECT_NEAR (sentTint.green, 0.2f, 1e-5f);
    EXPECT_NEAR (sentTint.blue, 0.3f, 1e-5f);
    // The cached colour must match the conversion of the rendered components, which shows that the
    // cache has caught up after two pushes.
    EXPECT_EQ (tint->cachedRGB(), hsvToRGB ({ tint->h().renderedValue(), tint->s().renderedValue(), tint->v().renderedValue() }));
    EXPECT_EQ (values[1], ISFValue (true));
    // The input keeps its number 0.3, as the text parameter of the same name was passed over.
    EXPECT_EQ (values[2], ISFValue (0.3f));
}

TEST_F (SceneWrapper, AChoiceSendsTheValueItsInputGivesTheChosenLabel)
{
    struct Case
    {
        std::string input;
        std::int64_t selected;
        std::int64_t sent;
    };
    // Each row gives the input's name, the index stored in the parameter and the number the scene
    // should receive. With three choices, index 7 is held to the last one, 2, which "mode" turns
    // into 30 and "index" sends as 2.
    const std::vector<Case> cases {
        // "mode" has VALUES 10, 20, 30; an index beyond them (as a file may hold) takes the last.
        { "mode", 0, 10 }, { "mode", 2, 30 }, { "mode", 7, 30 },
        // "index" has labels only: its choices are the label indices.
        { "index", 2, 2 }, { "index", 7, 2 },
        // "count" declares no choices at all: the index goes as it is stored.
        { "count", 7, 7 },
    };

    // The VALUES are not saved with a parameter, so a wrapper read from its record must still
    // send them.
    const auto fresh = loaded ("Inputs");
    // "count" gets a select parameter by hand, in a list that is set before the record is taken,
    // so the wrapper read back has it as well. Its single label "Any" does not limit the index: 7
    // is sent as 7.
    auto list = fresh->parameters().get();
    list.push_back (std::make_shared<Parameter> ("count", ParameterType::select,
                                                 std::make_shared<SelectValue> (std::vector<std::string> { "Any" }, 0)));
    fresh->setParameters (list);
    const auto record = toJson (*fresh);
    const auto read = [&] {
        return fromJson<std::shared_ptr<ISFSceneWrapper>> (record);
    }();
    // The wrapper read back already has its parameters but no scene yet. Without this load there
    // would be no inputs to send to, and sceneValue() would give an empty value.
    onRenderThread ([&] { read->loadScene (project); return 0; });

    for (const auto& wrapper : { fresh, read })
        for (const auto& each : cases)
        {
            const auto choice = std::get<std::shared_ptr<SelectValue>> (parameterNamed (*wrapper, each.input)->value());
            choice->setSelected (each.selected);
            // The selection is made on the test's thread, so it has to settle before the push on
            // the render thread reads it.
            settle();
            push (*wrapper);
            EXPECT_EQ (onRenderThread ([&] { return sceneValue (*wrapper, each.input); }), ISFValue (each.sent))
                << each.input << " at " << each.selected << (wrapper == read ? ", read from a record" : "");
        }
}

TEST_F (SceneWrapper, AnImageParameterTakesTheInputOrATracksLastFrame)
{
    const auto wrapper = loaded ("Inputs");
    const auto overlay = std::get<std::shared_ptr<TextureValue>> (parameterNamed (*wrapper, "overlay")->value());
    const auto input = solid (red);

    // No source is chosen yet, so the overlay shows the frame passed in.
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper, input)), red));

    const auto storedTrack = Uuid::random();
    const auto emptyTrack = Uuid::random();
    // The stored frame is blue and the input red, so the pixel tells which of the two the overlay
    // took.
    onRenderThread ([&] { QuorvelaTextureManager::shared().setLastFrame (storedTrack, solidBuffer (4, 2, blue)); return 0; });

    overlay->setSelectedSource (storedTrack);
    settle();
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper, input)), blue));

    // A track the store holds nothing for leaves the input without an image.
    overlay->setSelectedSource (emptyTrack);
    settle();
    // Transparent black, not red: once a track is chosen, the wrapper does not fall back to the
    // input when that track has no frame.
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper, input)), clear));

    // The texture manager is shared by the whole process, so the stored frame would otherwise
    // outlive this test.
    onRenderThread ([&] { QuorvelaTextureManager::shared().remove (storedTrack); return 0; });
}

TEST_F (SceneWrapper, RendersAtTheClockTimeTimesTheMultipliersRawValue)
{
    // Beat 8 puts the continuous clock, the effect time of the "time" source, at a quarter.
    onRenderThread ([&] { project.model.clock().update (8.0f, 0.0f, 0.0f); return 0; });

    struct Case
    {
        std::optional<TimeMultiplier> multiplier;
        float time;
    };
    // The expected time is 0.25 times the multiplier's raw value: 0.25 * 16 = 4, 0.25 * 192 = 48
    // and 0.25 * 3 = 0.75. Without a time the shader gets 0.
    const std::vector<Case> cases {
        { TimeMultiplier::x1, 0.25f },
        { TimeMultiplier::x16, 4.0f },
        { TimeMultiplier::x3, 48.0f },   // 192, three cycles per bar
        { TimeMultiplier::skip1, 0.75f }, // 3
        { std::nullopt, 0.0f },
    };
    const auto wrapper = folder.wrapperOver ("Clock");
    for (const auto& each : cases)
    {
        std::optional<TimeWrapper> time;
        if (each.multiplier)
            time = TimeWrapper { TimeSource::time, *each.multiplier };
        const auto shown = firstPixelOf (frame (*wrapper, nullptr, time));
        // One colour channel cannot hold both large and fractional times, so red carries time /
        // 256 and green the fraction. 48 gives red 0.1875 and green 0, while 0.75 gives red about
        // 0.003 and green 0.75.
        const Pixel expected { each.time / 256.0f, each.time - std::floor (each.time), 0.0f, 1.0f };
        EXPECT_TRUE (near (shown, expected)) << each.time << ": " << describe (shown);
    }
}

TEST_F (SceneWrapper, TwoWrappersOverOneShaderAreTwoValuesWithTwoScenes)
{
    const auto first = std::make_shared<ISFSceneWrapper> ("Transform");
    const auto second = std::make_shared<ISFSceneWrapper> ("Transform");
    EXPECT_EQ (*first, *first);
    // Equality is by identity: two wrappers over the same shader file are still different values.
    EXPECT_NE (*first, *second);
    EXPECT_EQ (first->filename(), second->filename());

    // The scene is null until a frame is rendered, so both wrappers draw once before their scenes
    // are compared.
    frame (*first);
    frame (*second);
    ASSERT_NE (first->scene(), nullptr);
    ASSERT_NE (second->scene(), nullptr);
    EXPECT_NE (first->scene(), second->scene());
    EXPECT_EQ (first->error(), std::nullopt);
}

TEST_F (SceneWrapper, AShaderThatDoesNotLoadRendersNothingAndKeepsTheReason)
{
    // An unknown shader name does not throw here. The wrapper keeps the name, and the failure
    // shows up when it is rendered.
    const auto missing = std::make_shared<ISFSceneWrapper> ("NoSuchShader");
    EXPECT_EQ (missing->filename(), "No File");
    EXPECT_EQ (missing->name(), "NoSuchShader");

    const auto broken = folder.wrapperOver ("Broken");
    EXPECT_EQ (broken->name(), "Broken");

    const auto input = solid (red);
    for (const auto& wrapper : { missing, broken })
    {
        EXPECT_EQ (frame (*wrapper, input), nullptr) << wrapper->name();
        // The second frame checks that the failure is lasting: it gives null again and the error
        // is still there.
        EXPECT_EQ (frame (*wrapper, input), nullptr) << wrapper->name();
        ASSERT_TRUE (wrapper->error().has_value()) << wrapper->name();
        EXPECT_FALSE (wrapper->error()->message.empty());
    }
    EXPECT_EQ (broken->error()->line, 8) << broken->error()->describe();
}

TEST_F (SceneWrapper, ImportedImagesAreDecodedOffTheRenderQueueThenUploaded)
{
    const std::string shader = "/*{ \"ISFVSN\": \"2\", \"IMPORTED\": { \"picture\": { \"PATH\": \"picture.png\" } } }*/\n"
                               "void main() { gl_FragColor = IMG_NORM_PIXEL(picture, vec2(0.5)); }\n";
    // The wrapper is made first because making it writes the shader file, and the picture has to
    // lie beside that file. No frame may be rendered before the picture is in place.
    const auto wrapper = std::make_shared<ISFSceneWrapper> (shaderRecord ("Picture", shader), folder.writer);
    const auto shaderFolder = std::filesystem::path (wrapper->filename()).parent_path();
    const std::uint8_t redPixel[] = { 255, 0, 0, 255 };
    ASSERT_TRUE (writePNGFile (shaderFolder / "picture.png", { redPixel, 1, 1, 0 }));

    // The image queue held up, as by a long decode: frames go on without the shader meanwhile.
    std::promise<void> release;
    // A shared future can be copied into the queued lambda. The queue then stands still until
    // release is set, so the image cannot be decoded before the checks below.
    const auto held = release.get_future().share();
    isfImageQueue().async ([held] { held.wait(); });
    EXPECT_EQ (frame (*wrapper), nullptr);
    EXPECT_EQ (frame (*wrapper), nullptr);
    EXPECT_EQ (wrapper->scene(), nullptr);
    // Waiting for an image is not a failure: there is no scene yet, but no error either.
    EXPECT_EQ (wrapper->error(), std::nullopt);
    release.set_value();

    // An empty job run with sync() returns once the jobs queued before it are done, so the decoded
    // picture is ready for the next frame.
    isfImageQueue().sync ([] {});
    EXPECT_TRUE (near (firstPixelOf (frame (*wrapper)), red));
    EXPECT_EQ (wrapper->error(), std::nullopt);

    // A picture beyond the budget fails the shader with the reason, once decoding has looked.
    const auto hostile = std::make_shared<ISFSceneWrapper> (shaderRecord ("Hostile picture", shader), folder.writer);
    // Both wrappers keep their files in one folder, so the copy has to replace the red picture
    // already lying there.
    std::filesystem::copy_file (sourcePath ("tests/platform/image/hostile/png-claims-4112-square.png"),
                                std::filesystem::path (hostile->filename()).parent_path() / "picture.png",
                                std::filesystem::copy_options::overwrite_existing);
    // The first frame gives null while the picture is still to be decoded. The error is checked
    // after the second frame, which follows the decoding.
    EXPECT_EQ (frame (*hostile), nullptr);
    isfImageQueue().sync ([] {});
    EXPECT_EQ (frame (*hostile), nullptr);
    ASSERT_TRUE (hostile->error().has_value());
    EXPECT_NE (hostile->error()->message.find ("The image is 4112x4112 pixels"), std::string::npos) << hostile->error()->message;
}

} // namespace qv::test
