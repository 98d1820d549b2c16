#pragma once

namespace qv {

// Message thread, before the engine first uses OpenGL: when JUCE has an X display, makes the
// engine's shared context a GLX context on it (so the render views' contexts share its
// textures) and creates the GL platform on it. Without a display, or once the platform already
// stands on another context, nothing changes and the engine stays on headless EGL. Returns
// whether the platform runs on the windowed context; calling it again gives the same answer.
bool installWindowedGLIfPossible();

} // namespace qv
