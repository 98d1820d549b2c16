#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Signal.h"
#include "values/ModMacro.h"

#include <functional>
#include <memory>
#include <vector>

namespace qv {

// Which modulation sources a track uses, in this order: its three mod knobs, the colour macro,
// feedback and the eight global macros. A value type.
struct TrackMods
{
    bool mod1 = false;
    bool mod2 = false;
    bool mod3 = false;
    bool color = false;
    bool feedback = false;
    bool global1 = false;
    bool global2 = false;
    bool global3 = false;
    bool global4 = false;
    bool global5 = false;
    bool global6 = false;
    bool global7 = false;
    bool global8 = false;

    bool operator== (const TrackMods&) const = default;
};

// A project's macros: the colour macro, the global macros reached by channel, and a summary of
// the sources its tracks use. The macro objects are fixed once made or decoded, so the render
// thread reads them without a lock; hasMods belongs to the main thread.
class ManualModSources final
{
public:
    static constexpr int defaultGlobalCount = 8;

    // A colour macro named "Color" and eight globals named "Global 1" to "Global 8".
    ManualModSources();

    ManualModSources (const ManualModSources&) = delete;
    ManualModSources& operator= (const ManualModSources&) = delete;

    const ModMacro& color() const noexcept { return *colorMacro; }
    ModMacro& color() noexcept { return *colorMacro; }

    // Eight macros, unless a file held another number.
    const std::vector<std::shared_ptr<ModMacro>>& globals() const noexcept { return globalMacros; }

    const TrackMods& hasMods() const noexcept { return usedMods; }
    // Main thread; the project sets it whenever its tracks' use of sources changes.
    void setHasMods (const TrackMods& mods);

    // The slot runs on the main thread after hasMods was set.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const;

private:
    friend struct JsonCoder<ManualModSources>;

    std::shared_ptr<ModMacro> colorMacro;
    std::vector<std::shared_ptr<ModMacro>> globalMacros;
    TrackMods usedMods;

    mutable Signal<> changed;
};

} // namespace qv

// "global1" to "global8" (as many as there are macros), then the list "globals". The colour
// macro and hasMods are not stored. Decoding takes "globals" when the whole list decodes, else
// rebuilds eight macros from the numbered keys, a new unnamed macro for each one that fails.
template <>
struct qv::JsonCoder<qv::ManualModSources>
{
    static Json encode (const ManualModSources& sources);
    static void decodeInto (ManualModSources& sources, const Json& json, const CodingPath& path);
};
