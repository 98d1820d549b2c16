// The standalone app's entry point. JUCE's standalone window places itself on the primary
// display, and without one it cannot start at all: the app says so and ends before JUCE starts.
#include "plugin/host/DisplayCheck.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Made by JUCE's standalone wrapper: its application object.
juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    if (const auto problem = qv::missingDisplay())
    {
        std::cerr << *problem << std::endl;
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
