#pragma once

#include "platform/dispatch/Published.h"
#include "values/BeatSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ableton {
class Link;
}

namespace qv {

// The Ableton Link session of one plug-in instance: shares tempo, beat and play state with the
// other Link applications on the network, and is the main renderer's beat source. The session
// starts disabled; the project turns it on when it is shown, as the "ABLLinkEnabledKey"
// preference allows. Published fields belong to the main thread: Link's callbacks reach them as
// main-queue tasks that hold the manager weakly, so none runs into a manager that is gone. The
// beat and tempo may be read on any thread (the render thread reads them every frame).
class LinkManager final : public BeatSource, public std::enable_shared_from_this<LinkManager>
{
public:
    static constexpr double initialTempo = 120.0;
    static constexpr double minimumTempo = 20.0;
    static constexpr double maximumTempo = 300.0;
    static constexpr double rendererQuantum = 4.0;

    // The user-default keys of the Link settings; both read false when absent.
    static constexpr const char* enabledKey = "ABLLinkEnabledKey";
    static constexpr const char* startStopSyncEnabledKey = "ABLLinkStartStopSyncEnabledKey";

    static std::shared_ptr<LinkManager> create();
    // Disables the session and stops its callbacks before the Link instance goes.
    ~LinkManager() override;

    // The session tempo in BPM as the callbacks last told it.
    const Published<double>& tempoValue() const noexcept { return sessionTempo; }
    const Published<bool>& isPlaying() const noexcept { return playing; }
    const Published<bool>& isEnabled() const noexcept { return enabled; }

    void setEnabled (bool on);
    void setStartStopSyncEnabled (bool on);
    // Turns the session on or off as the preference says (off when it was never set).
    void applyEnabledPreference();
    // Stores the preference, then applies it.
    void setEnabledPreference (bool on);

    // Commits a new session tempo at the current time, kept within 20 to 300 BPM.
    void setTempo (double bpm);
    // Starts or stops the session's transport now.
    void setPlaying (bool play);
    std::size_t numPeers() const;

    // BeatSource: host time in nanoseconds of the steady clock.
    double beatAtTime (std::uint64_t hostTime, double quantum) const override;
    double tempo() const override;

    struct PassKey
    {
    };
    explicit LinkManager (PassKey);

private:
    void installCallbacks();

    std::unique_ptr<ableton::Link> link;
    Published<double> sessionTempo { initialTempo };
    Published<bool> playing { false };
    Published<bool> enabled { false };
};

} // namespace qv
