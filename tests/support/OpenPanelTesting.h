#pragma once

#include "support/ComponentTesting.h"
#include "support/MessageLoop.h"
#include "ui/filepanel/OpenProjectWindow.h"
#include "ui/filepanel/PackageBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <string>
#include <vector>

namespace qv::testing {

// The open panel's window showing on the desktop; null when none is.
inline OpenProjectWindow* showingOpenPanel()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int index = 0; index < desktop.getNumComponents(); ++index)
        if (auto* window = dynamic_cast<OpenProjectWindow*> (desktop.getComponent (index));
            window != nullptr && window->isVisible())
            return window;
    return nullptr;
}

inline juce::DirectoryContentsList& listing (PackageBrowser& browser)
{
    return browser.getDisplayComponent()->directoryContentsList;
}

inline juce::ListBox& fileList (PackageBrowser& browser)
{
    return dynamic_cast<juce::ListBox&> (*browser.getDisplayComponent());
}

// Waits until the browser has read the folder and shows its items. The folder is read on a
// thread, and the rows follow the change messages the list posts; the last of them may still be
// on its way, so it is delivered here at once. The caller then acts on the rows without running
// the message loop in between, so no new reading (JUCE re-reads when the program becomes active)
// can start under it.
inline bool waitForListing (PackageBrowser& browser, const juce::File& folder)
{
    auto& contents = listing (browser);
    const auto read = runMessagesUntil ([&]
    {
        return browser.getRoot() == folder && contents.getDirectory() == folder && ! contents.isStillLoading();
    }, std::chrono::seconds (10));
    if (read)
        contents.sendSynchronousChangeMessage();
    return read;
}

// The names of the items the browser lists, in its order.
inline std::vector<std::string> listedNames (PackageBrowser& browser)
{
    std::vector<std::string> names;
    const auto& contents = listing (browser);
    for (int index = 0; index < contents.getNumFiles(); ++index)
        names.push_back (contents.getFile (index).getFileName().toStdString());
    return names;
}

// The row showing the named item; null when it is not listed.
inline juce::Component* rowOf (PackageBrowser& browser, const std::string& name)
{
    const auto& contents = listing (browser);
    for (int index = 0; index < contents.getNumFiles(); ++index)
    {
        if (contents.getFile (index).getFileName().toStdString() != name)
            continue;
        auto& list = fileList (browser);
        list.scrollToEnsureRowIsOnscreen (index);
        return list.getComponentForRowNumber (index);
    }
    return nullptr;
}

// A press and release of the left button on the row (or any component), delivered at once.
inline void clickRow (juce::Component& row)
{
    const auto centre = row.getLocalBounds().getCentre().toFloat();
    row.mouseDown (mouseEventAt (row, centre, 1, juce::ModifierKeys::leftButtonModifier, centre));
    row.mouseUp (mouseEventAt (row, centre, 1, juce::ModifierKeys(), centre));
}

// The events of a double-click on the row.
inline void doubleClickRow (juce::Component& row)
{
    clickRow (row);
    const auto centre = row.getLocalBounds().getCentre().toFloat();
    row.mouseDown (mouseEventAt (row, centre, 2, juce::ModifierKeys::leftButtonModifier, centre));
    row.mouseDoubleClick (mouseEventAt (row, centre, 2, juce::ModifierKeys::leftButtonModifier, centre));
}

// A click of the left button on the button, delivered at once.
inline void clickButton (juce::Button& button)
{
    clickRow (button);
}

// The recent-project button with the name; null when none is listed.
inline juce::Button* recentEntry (OpenProjectView& view, const std::string& name)
{
    for (auto* entry : view.recentProjects().entries())
        if (entry->getButtonText().toStdString() == name)
            return entry;
    return nullptr;
}

inline std::vector<std::string> recentNames (OpenProjectView& view)
{
    std::vector<std::string> names;
    for (auto* entry : view.recentProjects().entries())
        names.push_back (entry->getButtonText().toStdString());
    return names;
}

} // namespace qv::testing
