#pragma once

namespace qv {

// Lets JUCE's message loop drain the process's main queue. Held through a
// juce::SharedResourcePointer by every plug-in instance: the first installs the waker, the
// last removes it. Message thread.
class MainQueueBridge
{
public:
    MainQueueBridge();
    ~MainQueueBridge();

    MainQueueBridge (const MainQueueBridge&) = delete;
    MainQueueBridge& operator= (const MainQueueBridge&) = delete;
};

} // namespace qv
