#pragma once

#include "platform/coding/Json.h"
#include "platform/dispatch/MainQueue.h"
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "ui/controls/StyledButton.h"
#include "ui/root/QuorvelaRootView.h"
#include "ui/root/UnsavedChangesPrompt.h"

#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/TestPaths.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace qv::test::prompts {

// JUCE's message machinery and the display, once for the whole program.
inline const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new WindowTestEnvironment());

// Runs JUCE's message loop and the main queue until the condition holds or the time is up;
// whether it held.
inline bool runUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds (20))
{
    return qv::testing::runMessagesUntil (condition, timeout);
}

inline void runFor (std::chrono::milliseconds time)
{
    runUntil ([] { return false; }, time);
}

// Opens the shipped example in the processor's instance and puts an editor of it on the desktop,
// as a host shows the plug-in's window.
inline std::unique_ptr<QuorvelaEditor> showExampleInEditor (QuorvelaAudioProcessor& processor)
{
    const auto example = GlobalState::url (GlobalState::Example::base);
    EXPECT_TRUE (example.has_value());
    if (example.has_value())
    {
        EXPECT_TRUE (processor.instance().openPackage (*example));
    }
    auto editor = std::make_unique<QuorvelaEditor> (processor);
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    return editor;
}

// The showing button with that text somewhere inside the component; null when there is none.
inline juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text && button->isShowing())
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// Clicks the button as the mouse does and lets the click's work run.
inline void click (juce::Button& button)
{
    button.triggerClick();
    runFor (std::chrono::milliseconds (30));
}

// Clicks the root view's button with that text; fails the test when it shows none.
inline void clickButton (QuorvelaRootView& root, const juce::String& text)
{
    auto* button = findButton (root, text);
    ASSERT_NE (button, nullptr) << "no button \"" << text << "\" shows";
    click (*button);
}

inline void answer (UnsavedChangesPrompt& prompt, UnsavedChangesPrompt::Choice choice)
{
    click (prompt.button (choice));
}

inline std::string readText (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText (const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary | std::ios::trunc) << text;
}

// The project record inside a package.
inline Json packageRecord (const std::filesystem::path& package)
{
    return parseJson (readText (package / "project"));
}

// The name of the package's first track as stored; empty when the package holds none.
inline std::string storedFirstTrackName (const std::filesystem::path& package)
{
    const auto record = packageRecord (package);
    if (! record.contains ("tracks") || record["tracks"].empty())
        return {};
    return record["tracks"][0].value ("name", std::string());
}

// A copy of the shipped example as the person's own project, Documents/Set.qvl: it opens with a
// save location, unlike the shipped package itself.
inline std::filesystem::path ownCopyOfTheExample (const testing::TemporaryHome& home, const std::string& name = "Set")
{
    const auto example = GlobalState::url (GlobalState::Example::base);
    EXPECT_TRUE (example.has_value()) << "the example project ships with the program";
    const auto copy = home.documents() / (name + ".qvl");
    std::filesystem::create_directories (home.documents());
    std::filesystem::copy (example.value_or (std::filesystem::path()), copy, std::filesystem::copy_options::recursive);
    return copy;
}

} // namespace qv::test::prompts
