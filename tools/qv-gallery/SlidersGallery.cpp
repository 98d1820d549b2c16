/*
 * Builds the gallery's value bars, sliders, knobs and basic sliders. The bars and the first five
 * knobs draw from fixed Look structs, while the other controls are bound to values that their
 * section holds as members. valueAt prepares the parameter values, with or without a source, and
 * the section template turns each flow into a titled factory.
 */
#include "GalleryFlow.h"
#include "GallerySections.h"

#include "plugin/appstate/AppState.h"
#include "ui/controls/BasicCustomSlider.h"
#include "ui/controls/FloatKnobView.h"
#include "ui/controls/FloatParameterView.h"
#include "ui/controls/FloatSliderView.h"
#include "ui/controls/FloatValueSliderView.h"
#include "ui/controls/KnobStaticView.h"
#include "ui/controls/StaticSliderView.h"
#include "values/FloatValue.h"

#include <array>

namespace qv::gallery {
namespace {

// Makes a FloatValue at the given level. setMap is called when a source is given; otherwise the
// value stays as make() returned it.
std::shared_ptr<FloatValue> valueAt (float value, std::optional<ParameterSource> source = std::nullopt)
{
    auto made = FloatValue::make (value);
    if (source.has_value())
        made->setMap (ParameterSourceData (*source, 0));
    return made;
}

// The bare bar in each colour and size.
class BarsSection final : public GalleryFlow
{
public:
    BarsSection()
    {
        struct Shown
        {
            const char* caption;
            StaticSliderView::Look look;
        };
        // Each Look is filled by position, and three bools stand side by side, so swapping two
        // fields in the struct would still compile and change what these rows show. The small
        // entries set the last two bools together; the final entry sets just the first of those
        // two.
        const std::array<Shown, 8> shown { {
            { "active", { 0.6f, "Opacity", true, false, false, std::nullopt } },
            { "inactive", { 0.6f, "Opacity", false, false, false, std::nullopt } },
            { "red track, active", { 0.4f, "Fader", true, false, false, TrackColor::red } },
            { "red track, inactive", { 0.4f, "Fader", false, false, false, TrackColor::red } },
            { "blue track, inactive", { 0.8f, "Fader", false, false, false, TrackColor::blue } },
            { "small, active", { 0.3f, "Mix", true, true, true, std::nullopt } },
            { "small, inactive", { 0.3f, "Mix", false, true, true, std::nullopt } },
            { "wide label margin", { 1.0f, "A long label that does not fit", true, true, false, std::nullopt } },
        } };
        for (const auto& entry : shown)
        {
            auto bar = std::make_unique<StaticSliderView> (entry.look);
            // Fixes the width and keeps the height the bar gave itself.
            bar->setSize (140, bar->getHeight());
            add (entry.caption, std::move (bar));
        }
    }
};

// Value sliders on plain floats and on parameters.
class SlidersSection final : public GalleryFlow
{
public:
    SlidersSection()
    {
        ControlEnvironment environment { appState, nullptr };
        // Both plain sliders are bound to the same level, so moving one changes the value behind
        // the other.
        add ("plain float", sized (std::make_unique<FloatSliderView> ("Level", bindPublished (level), false, environment)));
        add ("plain float, small, inactive",
             sized (std::make_unique<FloatSliderView> ("Level", bindPublished (level), true, environment, false)));

        add ("parameter", sized (slider (plain, environment, std::nullopt, false, false, "Opacity", false, true)));
        // Selection is passed as a flag here, while KnobsSection makes its selection through the
        // app state.
        add ("selected", sized (slider (selected, environment, std::nullopt, false, true, "Opacity", false, true)));
        add ("mapped to the LFO", sized (slider (mapped, environment, std::nullopt, false, false, "Speed", false, true)));
        add ("mapped to the sequencer, small",
             sized (slider (sequenced, environment, std::nullopt, false, false, "Speed", true, true)));
        add ("red track fader", sized (slider (fader, environment, TrackColor::red, true, false, "Fader", false, true)));
        // Uses the same value as the LFO row, so the model is identical and the difference comes
        // from the last argument, mappable, being false.
        add ("not mappable, mapped", sized (slider (mapped, environment, std::nullopt, false, false, "Depth", false, false)));
    }

private:
    // Forwards to the view's constructor with a fixed nullptr between the colour and the padding.
    // The calls above are positional: after the colour come padding, selected, text, small and
    // mappable.
    static std::unique_ptr<FloatValueSliderView> slider (std::shared_ptr<FloatValue> value, ControlEnvironment environment,
                                                         std::optional<TrackColor> colour, bool padding, bool isSelected,
                                                         std::string text, bool small, bool mappable)
    {
        return std::make_unique<FloatValueSliderView> (std::move (value), std::move (environment), colour, nullptr, padding,
                                                       isSelected, std::move (text), small, mappable);
    }

    // Sets the width to 150 and keeps the control's own height. It is a template so that the
    // concrete type reaches add, whichever slider is passed.
    template <class Control>
    static std::unique_ptr<Control> sized (std::unique_ptr<Control> control)
    {
        control->setSize (150, control->getHeight());
        return control;
    }

    // Every slider in this section gets this one app state through its environment.
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    Published<float> level { 0.45f };
    std::shared_ptr<FloatValue> plain = valueAt (0.3f);
    std::shared_ptr<FloatValue> selected = valueAt (0.7f);
    std::shared_ptr<FloatValue> mapped = valueAt (0.5f, ParameterSource::lfo);
    std::shared_ptr<FloatValue> sequenced = valueAt (0.9f, ParameterSource::sequencer);
    std::shared_ptr<FloatValue> fader = valueAt (0.8f);
};

// Knob drawings, labelled knobs and parameter knobs.
class KnobsSection final : public GalleryFlow
{
public:
    KnobsSection()
    {
        struct Shown
        {
            const char* caption;
            KnobStaticView::Look look;
        };
        // The five drawings differ in their value, the first field, and their source; the
        // remaining fields are the same throughout.
        const std::array<Shown, 5> shown { {
            { "at 0", { 0.0f, 0.0f, 1.0f, std::nullopt, false, 135.0f } },
            { "at 0.5", { 0.5f, 0.0f, 1.0f, std::nullopt, false, 135.0f } },
            { "at 1", { 1.0f, 0.0f, 1.0f, std::nullopt, false, 135.0f } },
            { "time source", { 0.7f, 0.0f, 1.0f, ParameterSource::time, false, 135.0f } },
            { "highs source", { 0.3f, 0.0f, 1.0f, ParameterSource::audioHigh, false, 135.0f } },
        } };
        for (const auto& entry : shown)
            add (entry.caption, std::make_unique<KnobStaticView> (entry.look));

        ControlEnvironment environment { appState, nullptr };
        add ("float knob", std::make_unique<FloatKnobView> ("Gain", bindPublished (gain), environment));
        add ("parameter", std::make_unique<FloatParameterView> ("Speed", plain, false, 1.0f, environment));
        add ("selected", std::make_unique<FloatParameterView> ("Zoom", chosen, false, 1.0f, environment));
        add ("mapped to the sequencer", std::make_unique<FloatParameterView> ("Steps", sequenced, false, 1.0f, environment));
        add ("mapped to the bass", std::make_unique<FloatParameterView> ("Kick", bass, false, 1.0f, environment));
        add ("group master, unnamed", std::make_unique<FloatParameterView> (std::nullopt, master, true, 1.0f, environment));
        // Selects the value behind the "selected" knob by passing the same shared pointer and the
        // name "Zoom". This runs after the knobs are built, so the selection reaches them through
        // appState and not through a constructor argument.
        appState->selectParameter (SelectedParameter::atTap (SelectedParameter::Float { chosen }, "Zoom", {}, 1000.0));
    }

private:
    std::shared_ptr<AppState> appState = std::make_shared<AppState>();
    Published<float> gain { 0.6f };
    std::shared_ptr<FloatValue> plain = valueAt (0.25f);
    std::shared_ptr<FloatValue> chosen = valueAt (0.5f);
    std::shared_ptr<FloatValue> sequenced = valueAt (0.75f, ParameterSource::sequencer);
    std::shared_ptr<FloatValue> bass = valueAt (0.9f, ParameterSource::audioLow);
    std::shared_ptr<FloatValue> master = valueAt (1.0f);
};

// The plain pointing slider at its ends and between them.
class BasicSliderSection final : public GalleryFlow
{
public:
    BasicSliderSection()
    {
        // Loops over pointers, so each slider is bound to the member itself and not to a copy made
        // for the loop.
        for (auto* value : { &low, &middle, &high })
        {
            auto slider = std::make_unique<BasicCustomSlider> (bindPublished (*value), 2.0f);
            slider->setSize (160, slider->getHeight());
            // The number is formatted with one decimal, so the middle slider reads "value 1.0 of
            // 2". The 2 matches the 2.0f passed to the slider above and has to be changed with it.
            add ("value " + juce::String (value->get(), 1).toStdString() + " of 2", std::move (slider));
        }
    }

private:
    Published<float> low { 0.0f };
    Published<float> middle { 1.0f };
    Published<float> high { 2.0f };
};

// Stands in the unnamed namespace, so it does not clash with the template of the same name in
// EditorsGallery.cpp. The section type must be default constructible, because the factory passes
// no arguments.
template <class Section>
GallerySection section (std::string title)
{
    return { std::move (title), [] { return std::make_unique<Section>(); } };
}

} // namespace

// The knobs and sliders get fresh models each time a factory runs, so two galleries would not
// share values.
std::vector<GallerySection> sliderSections()
{
    return {
        section<BarsSection> ("Value bars"),
        section<SlidersSection> ("Value sliders"),
        section<KnobsSection> ("Knobs"),
        section<BasicSliderSection> ("Basic slider"),
    };
}

} // namespace qv::gallery
