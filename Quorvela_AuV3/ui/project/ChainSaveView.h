#pragma once

#include "platform/Result.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class Chain;
class ChainPreset;
class ModalSheet;
class SavedChainsManager;
class StyledButton;

// The "Save Chain" sheet: the chain's name in a field that renames the chain as it is typed, a
// "Layer?" switch, the note that saved chains load from the add modal, "Cancel" and "Save Chain".
// Save writes a copy of the chain as a preset into the chains folder and reloads the saved-chains
// library; a write that fails keeps the sheet open with the reason. Cancel (also Escape) puts back
// the name the chain had when the sheet opened. Return saves. Made each time the sheet opens;
// message thread.
class ChainSaveView final
{
public:
    // Writes the preset under a new file; where it went, or why not.
    using Writer = std::function<Result<std::filesystem::path, std::string> (const ChainPreset&)>;

    static constexpr const char* title = "Save Chain";
    static constexpr double height = 200.0;
    static constexpr const char* note = "Load it from the Add modal";

    // onClose runs when the sheet asks to be closed (saved or cancelled). The library may be null.
    ChainSaveView (std::shared_ptr<Chain> chain, std::shared_ptr<SavedChainsManager> library, std::function<void()> onClose,
                   Writer writer = defaultWriter());
    ~ChainSaveView();

    ChainSaveView (const ChainSaveView&) = delete;
    ChainSaveView& operator= (const ChainSaveView&) = delete;

    // The preset files of the chains folder (ChainPresetFiles::writeChainPreset).
    static Writer defaultWriter();

    void save();
    void cancel();

    ModalSheet& sheet() noexcept { return *modal; }
    juce::TextEditor& nameField() noexcept { return *name; }
    juce::ToggleButton& layerSwitch() noexcept { return *layer; }
    StyledButton& cancelButton() noexcept { return *cancelling; }
    StyledButton& saveButton() noexcept { return *saving; }
    // The reason the last save failed; empty while none did.
    std::string errorText() const;
    const std::string& oldName() const noexcept { return nameBefore; }

private:
    std::shared_ptr<Chain> chain;
    std::shared_ptr<SavedChainsManager> library;
    std::function<void()> onClose;
    Writer writer;
    std::string nameBefore;
    juce::TextEditor* name = nullptr;
    juce::ToggleButton* layer = nullptr;
    juce::Label* error = nullptr;
    StyledButton* cancelling = nullptr;
    StyledButton* saving = nullptr;
    std::unique_ptr<ModalSheet> modal;
};

} // namespace qv
