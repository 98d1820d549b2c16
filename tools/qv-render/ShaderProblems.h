#pragma once

#include <string>
#include <vector>

namespace qv {
class Project;
}

namespace qv::tools {

// One line per shader of the project's chains (and of the tracks' feedback) that did not load or
// whose last frame failed, naming the shader and why: a picture rendered without them is not
// the picture the project describes. Scenes not rendered yet say nothing. Main thread.
std::vector<std::string> shaderProblems (const Project& project);

} // namespace qv::tools
