#pragma once

#include <memory>

namespace qv {
class ChainPreview;
}

namespace qv::test {

// A chain preset of one item over the Quadrants shader (red top left, blue top right, green
// bottom left, white bottom right), and its shader folder, for a chain preview to show. Kept apart from the window
// tests, whose JUCE GL header and the engine's GL header cannot meet in one file. Main thread.
class ScreensPreviewPreset
{
public:
    ScreensPreviewPreset();
    ~ScreensPreviewPreset();

    ScreensPreviewPreset (const ScreensPreviewPreset&) = delete;
    ScreensPreviewPreset& operator= (const ScreensPreviewPreset&) = delete;

    // Shows the preset in the preview: its main track takes a copy of the chain, whose shader
    // files are written again into the preset's own folder.
    void showIn (ChainPreview& preview) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
};

} // namespace qv::test
