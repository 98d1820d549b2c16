/*
 * Checks the geometry and the painted pixels of a section group in its plain and shaded styles.
 * The first test compares integer bounds after a resize, taking the label height from the headline
 * font; the others paint a group into an image and probe the label's ink, the background and the
 * outline. Each test builds its own groups, so no state passes between them.
 */
#include "ui/controls/SectionGroup.h"
#include "ui/controls/Theme.h"

#include "CardTestPixels.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using testing::coloursNear;

TEST (SectionGroup, StylesInsetTheLabelAndTheContent)
{
    const auto labelHeight = static_cast<int> (std::ceil (Theme::font (TextStyle::headline).getHeight()));
    struct Case
    {
        bool shaded;
        int inset;
    };
    for (const auto& c : { Case { false, 10 }, Case { true, 8 } })
    {
        auto group = c.shaded ? std::unique_ptr<SectionGroup> (std::make_unique<SectionGroupShaded> ("Audio", nullptr))
                              : std::make_unique<SectionGroup> ("Audio", nullptr);
        group->setSize (200, group->heightForContent (40));
        // From top to bottom come inset, label, a gap of 4, the content's 40 and the inset again,
        // so the plain group is labelHeight + 64 high and the shaded one labelHeight + 60.
        EXPECT_EQ (group->getHeight(), 2 * c.inset + labelHeight + 4 + 40);
        EXPECT_EQ (group->labelBounds(), juce::Rectangle<int> (c.inset, c.inset, 200 - 2 * c.inset, labelHeight));
        EXPECT_EQ (group->content().getBounds(),
                   juce::Rectangle<int> (c.inset, c.inset + labelHeight + 4, 200 - 2 * c.inset, 40));
    }
}

TEST (SectionGroup, LabelIsInTheHeadlineFont)
{
    SectionGroup group ("Wwwwww", nullptr);
    group.setSize (200, 80);
    const auto image = testing::paintComponent (group);

    // The label's ink reaches about as wide as the headline font makes the text.
    const auto font = Theme::font (TextStyle::headline);
    EXPECT_TRUE (font.isBold());
    const auto expectedRight = 10 + juce::roundToInt (font.getStringWidthFloat ("Wwwwww"));
    // The scan keeps the last column with ink. It stays 0 when no label is drawn, so a missing
    // label fails the check below.
    int right = 0;
    for (int x = 0; x < 200; ++x)
        if (testing::brightPixels (image, { x, 10, 1, group.labelBounds().getHeight() }, 120) > 0)
            right = x;
    EXPECT_NEAR (right, expectedRight, 3);
}

TEST (SectionGroup, BackgroundsDifferByStyle)
{
    SectionGroup plain ("A", nullptr);
    SectionGroupShaded shaded ("A", nullptr);
    for (auto* group : { static_cast<SectionGroup*> (&plain), static_cast<SectionGroup*> (&shaded) })
        group->setSize (100, 80);

    const auto plainImage = testing::paintComponent (plain);
    const auto shadedImage = testing::paintComponent (shaded);
    EXPECT_TRUE (coloursNear (plainImage.getPixelAt (50, 60), Theme::named (NamedColour::bg)));
    const auto material = shadedImage.getPixelAt (50, 60);
    EXPECT_GT (material.getAlpha(), 0);
    EXPECT_LT (material.getAlpha(), 255);
    // Clipped to the rounded shape: the very corner stays clear; the outline is faint.
    EXPECT_EQ (plainImage.getPixelAt (0, 0).getAlpha(), 0);
    // The outline is held between two bounds: brighter than the background, yet below 0.35.
    EXPECT_LT (plainImage.getPixelAt (50, 0).getBrightness(), 0.35f);
    EXPECT_GT (plainImage.getPixelAt (50, 0).getBrightness(), Theme::named (NamedColour::bg).getBrightness());
}

} // namespace
} // namespace qv
