#pragma once

// The one include for OpenGL declarations in engine code. Entry points come straight from
// libglvnd's libOpenGL, so no loader is needed; JUCE's own loader stays inside JUCE's views.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
