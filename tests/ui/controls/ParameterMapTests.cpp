/*
 * Checks how ParameterMapView shows and changes the source a parameter is mapped to. The map
 * stored in the FloatValue is the shared state: a Control-letter shortcut writes it, and the badge
 * is derived from it. Both need a view that may be mapped, and shortcuts also need it to be
 * selected. Where the view listens for keys depends on its selection and on having a parent, which
 * the last test changes step by step.
 */
#include "ui/controls/ParameterMapView.h"
#include "ui/controls/Theme.h"
#include "values/FloatValue.h"

#include "support/JuceEnvironment.h"
#include "ui/controls/SliderTestSupport.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Builds Control plus a letter as a key code of the upper-case letter with no text character:
// control ('l') has the key code 'L'.
juce::KeyPress control (char letter)
{
    return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (letter))),
                           juce::ModifierKeys::ctrlModifier, 0);
}

TEST (ParameterMapView, BadgeNamesTheSourceWithShortNamesForSequencerAndListener)
{
    struct Case
    {
        std::optional<ParameterSource> source;
        // No value means that no badge is shown at all, which differs from an empty text.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { ParameterSource::sequencer, "SEQ" },
        { ParameterSource::quorvelaListener, "Echo" },
        { ParameterSource::fader, "Fader" },
        { ParameterSource::audioLow, "Audio Bass" },
        { ParameterSource::global, "Global" },
        { ParameterSource::audioUnit, "AUv3" },
    };
    for (const auto& each : cases)
    {
        auto parameter = std::make_shared<FloatValue>();
        // Without a source setMap() is never called, so the first case covers a parameter that was
        // never mapped.
        if (each.source.has_value())
            parameter->setMap (ParameterSourceData (*each.source, 0));
        // The flags are selected, mappable and slider, in that order. The two views differ in the
        // second only and share one parameter, so a missing badge can come from nothing else.
        ParameterMapView mappable (parameter, false, true, false);
        ParameterMapView unmappable (parameter, false, false, false);
        EXPECT_EQ (mappable.shownBadge(), each.expected);
        EXPECT_FALSE (unmappable.shownBadge().has_value()) << "nothing when the parameter may not be mapped";
    }
}

TEST (ParameterMapView, SliderBadgeSitsOnBlackAtTheFootInTheLightenedAccent)
{
    auto parameter = std::make_shared<FloatValue>();
    parameter->setMap (ParameterSourceData (ParameterSource::fader, 0));
    // Position and ink are the same for both kinds of view; only the black behind the text depends
    // on the flag.
    for (const bool slider : { true, false })
    {
        SCOPED_TRACE (slider);
        ParameterMapView view (parameter, false, true, slider);
        view.setSize (120, 32);
        const auto badge = view.badgeBounds();
        EXPECT_EQ (badge.getBottom(), 32.0f);
        EXPECT_NEAR (badge.getCentreX(), 60.0f, 0.5f);

        const auto image = testing::paintComponent (view);
        int black = 0, ink = 0;
        // The scan keeps one row and two columns inside the badge, so blended pixels on its rim
        // don't count as black or ink.
        for (int y = static_cast<int> (badge.getY()) + 1; y < 31; ++y)
            for (int x = static_cast<int> (badge.getX()) + 2; x < static_cast<int> (badge.getRight()) - 2; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                black += testing::coloursNear (pixel, juce::Colours::black, 4) ? 1 : 0;
                // Faint antialiased pixels are left out by the alpha limit, and the wide tolerance
                // of 40 allows for text blended with what lies behind it.
                ink += (pixel.getAlpha() > 200 && testing::coloursNear (pixel, ParameterMapView::badgeColour(), 40)) ? 1 : 0;
            }
        EXPECT_GT (ink, 0);
        EXPECT_EQ (black > 0, slider);
        // Near the left edge at half height the image stays transparent, so the view doesn't paint
        // over the control beneath it.
        EXPECT_EQ (image.getPixelAt (2, 16).getAlpha(), 0);
    }
    EXPECT_GT (ParameterMapView::badgeColour().getBrightness(), Theme::globalAccent().getBrightness());
}

TEST (ParameterMapView, ControlLetterMapsOnlyTheSelectedParameter)
{
    auto parameter = std::make_shared<FloatValue>();
    ParameterMapView view (parameter, false, true, false);
    EXPECT_FALSE (view.handleShortcut (control ('l')));
    EXPECT_FALSE (parameter->map().has_value());

    view.setSelected (true);
    EXPECT_TRUE (view.handleShortcut (control ('l')));
    ASSERT_TRUE (parameter->map().has_value());
    EXPECT_EQ (parameter->map()->source, ParameterSource::lfo);
    EXPECT_EQ (parameter->map()->channel, 0);
    EXPECT_NE (parameter->lfo(), nullptr) << "mapping to the LFO makes one";
    EXPECT_EQ (view.shownBadge(), "LFO");

    // A second shortcut replaces the map; the parameter needs no unmapping first.
    EXPECT_TRUE (view.handleShortcut (control ('s')));
    EXPECT_EQ (parameter->map()->source, ParameterSource::sequencer);
    EXPECT_NE (parameter->sequencer(), nullptr);

    struct Case
    {
        char letter;
        ParameterSource expected;
    };
    const Case cases[] = {
        { 'f', ParameterSource::fader }, { 'c', ParameterSource::color },   { 'k', ParameterSource::quorvelaListener },
        { 'b', ParameterSource::audioLow }, { 'h', ParameterSource::audioHigh }, { 'q', ParameterSource::mod1 },
        { 'w', ParameterSource::mod2 },  { 'e', ParameterSource::mod3 },    { 'g', ParameterSource::global },
    };
    // The same parameter runs through all the letters, so each one has to replace the map before
    // it. The last is 'g', which leaves global as the value that the refused keys below must not
    // change.
    for (const auto& each : cases)
    {
        EXPECT_TRUE (view.handleShortcut (control (each.letter))) << each.letter;
        EXPECT_EQ (parameter->map()->source, each.expected) << each.letter;
    }

    // Letters without a source, and letters without Control, map nothing.
    EXPECT_FALSE (view.handleShortcut (control ('z')));
    EXPECT_FALSE (view.handleShortcut (juce::KeyPress ('L', juce::ModifierKeys(), 'l')));
    EXPECT_EQ (parameter->map()->source, ParameterSource::global);

    view.setSelected (false);
    EXPECT_FALSE (view.handleShortcut (control ('f')));
    EXPECT_EQ (parameter->map()->source, ParameterSource::global);

    // Selected but not mappable: selection alone isn't enough.
    ParameterMapView unmappable (parameter, true, false, false);
    EXPECT_FALSE (unmappable.handleShortcut (control ('f')));
}

TEST (ParameterMapView, ShortcutsListenAtTheTopLevelOnlyWhileSelected)
{
    auto parameter = std::make_shared<FloatValue>();
    juce::Component window;
    juce::Component row;
    window.setSize (200, 100);
    window.addAndMakeVisible (row);
    // Created already selected, so the missing parent is the only reason for the null target that
    // follows.
    ParameterMapView view (parameter, true, true, true);
    EXPECT_EQ (view.shortcutTarget(), nullptr) << "alone it has no window to listen at";

    row.addAndMakeVisible (view);
    // The target is the outermost component, not the row that directly holds the view.
    EXPECT_EQ (view.shortcutTarget(), &window);
    view.setSelected (false);
    EXPECT_EQ (view.shortcutTarget(), nullptr);
    view.setSelected (true);
    EXPECT_EQ (view.shortcutTarget(), &window);
    row.removeChildComponent (&view);
    // The view is still selected here; losing its parent is enough to end the listening.
    EXPECT_EQ (view.shortcutTarget(), nullptr);
}

} // namespace
} // namespace qv
