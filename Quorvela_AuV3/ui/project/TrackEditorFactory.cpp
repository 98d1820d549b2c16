/*
 * Puts together the card maker and mixer strip that the program's track editors use, and wraps
 * such parts with an environment into a function that makes one editor for each track it is given.
 */
#include "ui/project/TrackEditorFactory.h"

#include "project/Track.h"
#include "render/mix/ISFMixer.h"
#include "ui/project/EffectCardView.h"
#include "ui/project/TrackBottomView.h"

namespace qv {

EditTrackParts programTrackEditorParts (ControlEnvironment environment)
{
    EditTrackParts parts;
    parts.makeCard = EffectCardView::maker (environment);
    parts.makeMixerStrip = [] (const std::shared_ptr<Track>& track) -> std::unique_ptr<juce::Component>
    {
        // This shared pointer points at the mixer but counts the track, so holding the mixer keeps
        // its track alive.
        return std::make_unique<TrackBottomView> (std::shared_ptr<ISFMixer> (track, &track->mixer()), track);
    };
    return parts;
}

std::function<std::unique_ptr<juce::Component> (const std::shared_ptr<Track>&)> trackEditorFactory (ControlEnvironment environment,
                                                                                                     EditTrackParts parts)
{
    return [environment = std::move (environment), parts = std::move (parts), madeBefore = std::make_shared<bool> (false)] (
               const std::shared_ptr<Track>& track) -> std::unique_ptr<juce::Component>
    {
        auto editor = std::make_unique<EditTrackView> (track, environment, parts);
        // The exchange yields the old value: false on the first call, true afterwards. Copies of
        // the function share the one flag.
        if (std::exchange (*madeBefore, true))
            editor->currentTrackChanged (track);
        return editor;
    };
}

} // namespace qv
