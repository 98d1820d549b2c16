#pragma once

namespace qv::test {

// Makes the window-manager atoms JUCE sets on every window, which a bare X server (xvfb-run,
// no window manager) lacks and answers with an error that ends the process; keeps its own
// connection open so the server does not reset and forget them. Nothing without a display.
class BareServerAtoms
{
public:
    BareServerAtoms();
    ~BareServerAtoms();

    BareServerAtoms (const BareServerAtoms&) = delete;
    BareServerAtoms& operator= (const BareServerAtoms&) = delete;

private:
    void* display = nullptr;
};

} // namespace qv::test
