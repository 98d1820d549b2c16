#pragma once

// The processor as a host makes it, with its editor on the desktop, for the end-to-end tests of
// the project editor.
#include "plugin/host/QuorvelaAudioProcessor.h"
#include "plugin/host/QuorvelaEditor.h"
#include "plugin/instance/PluginInstance.h"
#include "plugin/state/GlobalState.h"
#include "project/Project.h"
#include "render/loop/RenderSettings.h"
#include "ui/root/QuorvelaRootView.h"

#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace qv::test {

// JUCE's message machinery and the display, once for the whole program.
inline const auto* const windowEnvironment = ::testing::AddGlobalTestEnvironment (new WindowTestEnvironment());

// Runs JUCE's message loop and the main queue until the condition holds or a generous time is up.
inline bool runUntil (const std::function<bool()>& condition)
{
    return qv::testing::runMessagesUntil (condition, std::chrono::seconds (60));
}

// The processor as a host makes it, in a temporary home, with small frames.
class ProjectEditorApp : public ::testing::Test
{
protected:
    ProjectEditorApp()
    {
        processor = std::make_unique<QuorvelaAudioProcessor>();
        instance = &processor->instance();
        instance->globalState()->renderSettings().setRenderSize (
            RenderSize (RenderSize::Size::p80x45, RenderSize::AspectRatio::r16x9));
    }

    ~ProjectEditorApp() override
    {
        editor.reset();
        processor.reset();
        runUntil ([] { return true; });
    }

    // The user's copy of the example, made once; a test may change it before it opens it.
    const std::filesystem::path& copyOfTheExample()
    {
        if (package.empty())
        {
            package = home / "Mine.qvl";
            std::filesystem::copy (*GlobalState::url (GlobalState::Example::base), package, std::filesystem::copy_options::recursive);
        }
        return package;
    }

    // The user's copy of the example, open.
    std::shared_ptr<Project> openExample()
    {
        copyOfTheExample();
        EXPECT_TRUE (instance->openPackage (package));
        EXPECT_TRUE (runUntil ([this] { return instance->project() != nullptr && instance->project()->tracks().get().size() == 2; }));
        return instance->project();
    }

    // The editor as a host shows it: on the desktop, visible.
    QuorvelaRootView& showEditor()
    {
        editor = std::make_unique<QuorvelaEditor> (*processor);
        editor->setSize (1100, 700);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        EXPECT_TRUE (runUntil ([this] { return editor->rootView().isShowing(); }));
        return editor->rootView();
    }

    AUParameter& hostParameter (const char* identifier)
    {
        return *processor->audioUnit().parameterTree()->parameterWithIdentifier (identifier);
    }

    // A value from the host for one of its parameters, delivered as the host's thread hands it on.
    void hostSets (const char* identifier, float value)
    {
        hostParameter (identifier).hostSetValue (value);
        processor->audioUnit().parameterTree()->deliverHostChanges();
    }

    // A press, vertical moves and a release through the window, as the mouse gives them; what the
    // test looks at while the button is still down runs before the release.
    void dragThroughTheWindow (juce::Component& target, juce::Point<int> start, const std::vector<int>& steps,
                               const std::function<void()>& beforeRelease = {})
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto send = [peer] (juce::Point<int> at, juce::ModifierKeys modifiers)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), modifiers,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        auto at = editor->getLocalPoint (&target, start);
        send (at, juce::ModifierKeys());
        send (at, juce::ModifierKeys::leftButtonModifier);
        for (const auto step : steps)
        {
            at.y += step;
            send (at, juce::ModifierKeys::leftButtonModifier);
        }
        if (beforeRelease)
            beforeRelease();
        send (at, juce::ModifierKeys());
        runUntil ([] { return true; });
    }

    testing::TemporaryHome home;
    std::unique_ptr<QuorvelaAudioProcessor> processor;
    PluginInstance* instance = nullptr;
    std::unique_ptr<QuorvelaEditor> editor;
    std::filesystem::path package;
};

} // namespace qv::test
