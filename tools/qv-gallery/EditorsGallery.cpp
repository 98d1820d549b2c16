/*
 * Builds the gallery's toggles, threshold editors, range editors and parameter rows on working
 * models. Each section holds its values as members, which are initialised before the constructor
 * body binds controls to them. Plain floats go through a getter and setter pair, while parameters,
 * envelopes and app state are passed as shared pointers. Some controls in a section share one
 * model, so a change made through one reaches the value behind the other.
 */
#include "GalleryFlow.h"
#include "GallerySections.h"

#include "plugin/appstate/AppState.h"
#include "project/Chain.h"
#include "project/Project.h"
#include "project/Track.h"
#include "ui/controls/BoolParameterView.h"
#include "ui/controls/BoolView.h"
#include "ui/controls/ParameterView.h"
#include "ui/controls/RangeAdjustValueView.h"
#include "ui/controls/RangeValueView.h"
#include "ui/controls/SmallBoolParameterView.h"
#include "ui/controls/TresholdSliderView.h"
#include "ui/controls/TresholdView.h"
#include "values/BoolValue.h"
#include "values/EnvelopeGenerator.h"
#include "values/MinMaxValue.h"
#include "values/Parameter.h"
#include "values/ParameterValue.h"

#include <array>
#include <memory>
#include <vector>

namespace qv::gallery {
namespace {

// Wraps a float in a binding that reads and writes it in place. The lambdas capture it by
// reference, so the float must stay alive at the same address while the binding is in use. The
// third field is left empty.
Binding<float> plainFloat (float& value)
{
    return { [&value] { return value; }, [&value] (float v) { value = v; }, {} };
}

// The switches and chips, on and off.
class TogglesSection final : public GalleryFlow
{
public:
    TogglesSection()
    {
        add ("switch, off", std::make_unique<BoolView> ("Smooth", bindPublished (off)));
        add ("switch, on", std::make_unique<BoolView> ("Invert Value", bindPublished (on)));
        // The parameter switch and the chip for the same state are given the same BoolValue, so
        // flipping one changes the value behind the other. The two plain switches above have flags
        // of their own.
        add ("parameter, off", std::make_unique<BoolParameterView> ("Blackout", offParameter));
        add ("parameter, on", std::make_unique<BoolParameterView> ("Blackout", onParameter));
        add ("chip, off", std::make_unique<SmallBoolParameterView> ("Loop", offParameter));
        add ("chip, on", std::make_unique<SmallBoolParameterView> ("Loop", onParameter));
    }

private:
    Published<bool> off { false };
    Published<bool> on { true };
    std::shared_ptr<BoolValue> offParameter = std::make_shared<BoolValue> (false);
    std::shared_ptr<BoolValue> onParameter = std::make_shared<BoolValue> (true);
};

// The threshold bar at a few levels and the whole editor in each style.
class TresholdSection final : public GalleryFlow
{
public:
    TresholdSection()
    {
        struct Shown
        {
            const char* caption;
            // An index into tresholds, not a level. The second bar has index 1, which gives 0.6,
            // so its input of 0.3 lies below the threshold.
            std::size_t treshold;
            float input;
        };
        const std::array<Shown, 3> bars { {
            { "level above the threshold", 0, 0.75f },
            { "level below the threshold", 1, 0.3f },
            { "threshold 1", 2, 0.5f },
        } };
        for (const auto& bar : bars)
        {
            // Each bar is bound to its own array element, so moving one threshold leaves the
            // others alone.
            auto view = std::make_unique<TresholdSliderView> (plainFloat (tresholds[bar.treshold]), bar.input);
            view->setSize (240, TresholdSliderView::height);
            add (bar.caption, std::move (view));
        }

        // The styles are set before the editors are built, so each editor starts on a generator
        // already in its style. The generator called average gets no such call and keeps its
        // default.
        peak->setEnvelopeStyle (EnvelopeStyle::moving);
        raw->setEnvelopeStyle (EnvelopeStyle::raw);
        // The second field, which carries the project in ParameterRowsSection, is null here.
        const ControlEnvironment environment { appState, nullptr };
        add ("peak, named", std::make_unique<TresholdView> (peak, "Bass", environment));
        add ("average", std::make_unique<TresholdView> (average, std::nullopt, environment));
        auto rawView = std::make_unique<TresholdView> (raw, std::nullopt, environment);
        // This editor gets an explicit size, while the two above keep the size they were
        // constructed with.
        rawView->setSize (480, 100);
        add ("raw: no sliders", std::move (rawView));
    }

private:
    // The bars table picks these by position without a bounds check, so reordering or shortening
    // the list means changing the indices there too.
    std::array<float, 3> tresholds { 0.25f, 0.6f, 1.0f };
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<EnvelopeGenerator> peak = std::make_shared<EnvelopeGenerator>();
    std::shared_ptr<EnvelopeGenerator> average = std::make_shared<EnvelopeGenerator>();
    std::shared_ptr<EnvelopeGenerator> raw = std::make_shared<EnvelopeGenerator>();
};

// Range bars in their odd cases and the whole editor in each mode.
class RangeSection final : public GalleryFlow
{
public:
    RangeSection()
    {
        struct Shown
        {
            const char* caption;
            // An index into ranges. The third entry picks { 0.5, 0.9 }, and its active value of
            // 0.2 is below that minimum; the fourth picks { 0.0, 0.5 }, and its 0.9 is above that
            // maximum.
            std::size_t pair;
            float input;
            float active;
        };
        const std::array<Shown, 4> shown { {
            { "ordinary, with input", 0, 0.6f, 0.5f },
            { "min above max", 1, 0.0f, 0.8f },
            { "live value below min", 2, 0.0f, 0.2f },
            { "live value above max", 3, 0.0f, 0.9f },
        } };
        for (const auto& entry : shown)
        {
            // The two ends are bound separately, so each can be written without touching the
            // other.
            auto bar = std::make_unique<RangeAdjustValueView> (plainFloat (ranges[entry.pair][0]), plainFloat (ranges[entry.pair][1]),
                                                               entry.input, entry.active, "Min/Max");
            bar->setSize (240, 32);
            add (entry.caption, std::move (bar));
        }

        const ControlEnvironment environment { appState, nullptr };
        struct Mode
        {
            const char* caption;
            RangeValueView::EditMode mode;
            std::shared_ptr<MinMaxValue> stage;
        };
        smoothed->setSmoothingActive (true);
        // The first two editors work on the same MinMaxValue in different modes, so an edit in one
        // changes the other's model. The third has its own, because smoothing is switched on for
        // it.
        for (const auto& mode : { Mode { "editor, min / max", RangeValueView::EditMode::minMax, plain },
                                  Mode { "editor, treshold", RangeValueView::EditMode::treshold, plain },
                                  Mode { "editor, utilities, smoothing on", RangeValueView::EditMode::utils, smoothed } })
        {
            auto editor = std::make_unique<RangeValueView> (mode.stage, std::nullopt, false, false, false, environment);
            // The constructor takes no mode, so it is set afterwards, before the editor joins the
            // flow.
            editor->setEditMode (mode.mode);
            add (mode.caption, std::move (editor));
        }
    }

private:
    // Each pair is { min, max }. The second is reversed, 0.75 over 0.25, for the bar whose minimum
    // lies above its maximum.
    std::array<std::array<float, 2>, 4> ranges { { { 0.25f, 0.75f }, { 0.75f, 0.25f }, { 0.5f, 0.9f }, { 0.0f, 0.5f } } };
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<MinMaxValue> plain = MinMaxValue::make();
    std::shared_ptr<MinMaxValue> smoothed = MinMaxValue::make();
};

// One row per kind of parameter value.
class ParameterRowsSection final : public GalleryFlow
{
public:
    ParameterRowsSection()
    {
        // The project gets its one named track before any row is built, so a row that looks at the
        // project finds the track there.
        auto drums = Track::make (Track::ChainList { std::make_shared<Chain>() }, false);
        drums->setName ("Drums");
        project->setTracks ({ drums });
        const ControlEnvironment environment { appState, project };

        // The type tag and the value class are written separately and have to agree, as float_
        // does with FloatValue. A new kind of row needs both.
        const std::vector<std::pair<const char*, std::shared_ptr<Parameter>>> parameters {
            { "float", std::make_shared<Parameter> ("Amount", ParameterType::float_, ParameterValue (FloatValue::make (0.4f))) },
            { "colour", std::make_shared<Parameter> ("Tint", ParameterType::color, ParameterValue (ColorValue::make (0.2f, 0.5f, 0.9f))) },
            { "select", std::make_shared<Parameter> ("Edge", ParameterType::select,
                                                     ParameterValue (std::make_shared<SelectValue> (std::vector<std::string> { "Soft", "Hard", "Wrap" }, 1))) },
            { "bool", std::make_shared<Parameter> ("Mirror", ParameterType::bool_, ParameterValue (std::make_shared<BoolValue> (true))) },
            { "texture", std::make_shared<Parameter> ("Image", ParameterType::texture, ParameterValue (std::make_shared<TextureValue>())) },
            { "text: empty", std::make_shared<Parameter> ("Note", ParameterType::text, ParameterValue (std::make_shared<TextValue>())) },
        };
        for (const auto& [caption, parameter] : parameters)
        {
            auto row = std::make_unique<ParameterView> (parameter, environment);
            // A row that comes without a width would take up a cell 0 wide in the flow, so it gets
            // 48 by 64. Rows that have a width keep their own size.
            if (row->getWidth() == 0)
                row->setSize (48, 64);
            add (caption, std::move (row));
        }
    }

private:
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    std::shared_ptr<Project> project = Project::make();
};

// Pairs a title with a factory for the given section type. The lambda captures nothing, and each
// call constructs a new section with its own models.
template <class Section>
GallerySection section (std::string title)
{
    return { std::move (title), [] { return std::make_unique<Section>(); } };
}

} // namespace

std::vector<GallerySection> editorSections()
{
    return {
        section<TogglesSection> ("Toggles"),
        section<TresholdSection> ("Threshold editor"),
        section<RangeSection> ("Range editor"),
        section<ParameterRowsSection> ("Parameter rows"),
    };
}

} // namespace qv::gallery
