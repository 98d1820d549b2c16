/*
 * Checks that ParameterView builds the row that fits its value's kind, and that the select,
 * colour, texture and float rows stay in step with the value they were given. The controls are
 * driven through their own methods, such as pick() and dragReport(), rather than through mouse
 * events. Edits are then read back from the value object, and changes made to the value or the
 * project from outside are looked for in the control. AppState carries the selection that a tap
 * makes, and Project supplies the tracks a texture row can choose from.
 */
#include "ui/controls/BoolParameterView.h"
#include "ui/controls/ColorParameterView.h"
#include "ui/controls/FloatParameterView.h"
#include "ui/controls/ParameterView.h"
#include "ui/controls/SelectParameterView.h"
#include "ui/controls/TextureParameterView.h"
#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "values/Parameter.h"
#include "values/ParameterValue.h"

#include "support/ComponentTesting.h"
#include "support/JuceEnvironment.h"
#include "support/RenderQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv {
namespace {

const auto* const juceEnvironment = ::testing::AddGlobalTestEnvironment (new testing::JuceEnvironment());

// Each call makes a fresh AppState and Project, so no selection carries over between cases. A test
// that wants to read the state afterwards has to keep the returned environment.
ControlEnvironment quietEnvironment()
{
    return testing::quietEnvironment (std::make_shared<AppState>(), Project::make());
}

TEST (ParameterView, BuildsTheRowOfTheValuesKind)
{
    using Row = ParameterView::Row;
    struct Case
    {
        const char* name;
        ParameterType type;
        // A factory instead of a value, so each case gets its own value at the moment its view is
        // built.
        std::function<ParameterValue()> value;
        Row row;
        std::function<bool (juce::Component*)> isRightControl;
    };
    // Turns a control type into a predicate. The null pointer passed in only lets the compiler
    // deduce Control and is never read; the cast of a missing control gives null, so such a row
    // fails the predicate.
    const auto is = [] <class Control> (Control*) {
        return std::function<bool (juce::Component*)> ([] (juce::Component* c) { return dynamic_cast<Control*> (c) != nullptr; });
    };
    const Case cases[] = {
        { "Amount", ParameterType::float_, [] { return ParameterValue (std::make_shared<FloatValue> (0.5f)); }, Row::floatKnob,
          is (static_cast<FloatParameterView*> (nullptr)) },
        { "Tint", ParameterType::color, [] { return ParameterValue (ColorValue::make (1.0f, 0.0f, 0.0f)); }, Row::color,
          is (static_cast<ColorParameterView*> (nullptr)) },
        { "Mode", ParameterType::select,
          [] { return ParameterValue (std::make_shared<SelectValue> (std::vector<std::string> { "A", "B" }, 0)); }, Row::select,
          is (static_cast<SelectParameterView*> (nullptr)) },
        { "Blackout", ParameterType::bool_, [] { return ParameterValue (std::make_shared<BoolValue>()); }, Row::toggle,
          is (static_cast<BoolParameterView*> (nullptr)) },
        { "Image", ParameterType::texture, [] { return ParameterValue (std::make_shared<TextureValue>()); }, Row::texture,
          is (static_cast<TextureParameterView*> (nullptr)) },
        { "Note", ParameterType::text, [] { return ParameterValue (std::make_shared<TextValue>()); }, Row::empty,
          [] (juce::Component* c) { return c == nullptr; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParameterView view (std::make_shared<Parameter> (c.name, c.type, c.value()), quietEnvironment());
        EXPECT_EQ (view.row(), c.row);
        EXPECT_TRUE (c.isRightControl (view.control()));
        // The text row has no control, so the cast gives null and the label checks are skipped for
        // it.
        if (auto* cell = dynamic_cast<ParameterWithLabel*> (view.control()))
        {
            EXPECT_EQ (cell->caption(), std::optional<std::string> (c.name));
            EXPECT_FALSE (cell->isSelected());
        }
    }
}

TEST (ParameterView, FloatRowsEditUpToOneAndOpenTheInspector)
{
    auto value = std::make_shared<FloatValue> (0.9f);
    const auto environment = quietEnvironment();
    // The environment is kept in a local because the selection is read from its appState below.
    ParameterView view (std::make_shared<Parameter> ("Amount", ParameterType::float_, ParameterValue (value)), environment);
    auto* knob = dynamic_cast<FloatParameterView*> (view.control());
    ASSERT_NE (knob, nullptr);
    // Reports are distances within one drag, starting at 0. The second carries 0.9 past the top of
    // the range, and the value stops at 1 instead of running over.
    knob->dragReport (0.0);
    knob->dragReport (300.0);
    knob->dragEnded();
    EXPECT_FLOAT_EQ (value->inputValue(), 1.0f);

    // Not a group's master: a single click opens the inspector on it.
    knob->tapped();
    // The inspector shows up here as the selected parameter in the shared AppState, and the row
    // marks itself from that same selection.
    EXPECT_NE (environment.appState->selectedParameter().get(), nullptr);
    EXPECT_TRUE (knob->isSelected());
}

//==============================================================================
TEST (SelectParameterView, ListsTheOptionsInOrderAndPickingWritesTheTag)
{
    auto value = std::make_shared<SelectValue> (std::vector<std::string> { "Soft", "Hard", "Wrap" }, 0);
    SelectParameterView view ("Edge", value);
    auto& picker = view.picker();
    ASSERT_EQ (picker.getNumItems(), 3);
    EXPECT_EQ (picker.getItemText (0), "Soft");
    EXPECT_EQ (picker.getItemText (2), "Wrap");
    EXPECT_EQ (picker.getSelectedItemIndex(), 0);
    EXPECT_LE (picker.getWidth(), SelectParameterView::maximumPickerWidth);

    // Picking takes the option's index, counted from 0, so 2 is "Wrap", and that same number is
    // stored in the value.
    view.pick (2);
    EXPECT_EQ (value->selected().get(), 2);

    // A selection made elsewhere moves the picker.
    value->setSelected (1);
    EXPECT_EQ (picker.getSelectedItemIndex(), 1);

    // A value without options must still give a usable view, with an empty picker.
    SelectParameterView none ("Empty", std::make_shared<SelectValue>());
    EXPECT_EQ (none.picker().getNumItems(), 0);
}

//==============================================================================
TEST (ColorParameterView, ShowsTheColourAndFollowsIt)
{
    auto colour = ColorValue::make (0.0f, 0.0f, 1.0f);
    ColorParameterView view ("Tint", colour);
    const auto swatch = view.swatchBounds();
    const auto before = testing::paintComponent (view).getPixelAt (swatch.getCentreX(), swatch.getCentreY());
    // The value was made blue, yet the swatch isn't blue yet: the view shows the cached colour,
    // which nothing has refreshed so far.
    EXPECT_LT (before.getBlue(), 30);

    // The colour reaches the views once the render side has refreshed it.
    test::settle();
    test::onRenderQueue ([&] { colour->updateCachedColor(); });
    // Lets the refreshed colour arrive at the view before it is painted again; painting at once
    // could still show the old one.
    test::settle();
    const auto shown = testing::paintComponent (view).getPixelAt (swatch.getCentreX(), swatch.getCentreY());
    EXPECT_EQ (shown, view.shownColour());
    EXPECT_GT (shown.getBlue(), 200);
    EXPECT_LT (shown.getRed(), 30);
}

//==============================================================================
TEST (TextureParameterView, ListsTheInputAndTheTracksAndWritesTheSource)
{
    auto project = Project::make();
    auto first = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    auto second = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
    first->setName ("Drums");
    second->setName ("Keys");
    // The order given here is the order of the picker's entries after "Input".
    project->setTracks ({ first, second });

    auto value = std::make_shared<TextureValue>();
    TextureParameterView view ("Image", value, project);
    auto& picker = view.picker();
    ASSERT_EQ (picker.getNumItems(), 3);
    EXPECT_EQ (picker.getItemText (0), "Input");
    EXPECT_EQ (picker.getItemText (1), "Drums");
    EXPECT_EQ (picker.getItemText (2), "Keys");
    EXPECT_EQ (picker.getSelectedItemIndex(), 0);

    // "Input" takes index 0, so a track sits one past its place in the project: index 2 is the
    // second track. What gets stored is the track's id, not the index.
    view.pick (2);
    EXPECT_EQ (value->selectedSource().get(), TextureValue::TextureSource (second->id()));
    // Index 0 isn't a track, so it stores the input texture instead of an id.
    view.pick (0);
    EXPECT_EQ (value->selectedSource().get(), TextureValue::TextureSource (TextureValue::InputTexture {}));

    // The list follows the project's tracks.
    project->setTracks ({ second });
    // "Input" stays and one track is left, so "Keys" moves from index 2 to index 1 without the
    // view being rebuilt.
    EXPECT_EQ (picker.getNumItems(), 2);
    EXPECT_EQ (picker.getItemText (1), "Keys");
}

} // namespace
} // namespace qv
