/*
 * Builds shader programs from source on the GL thread and checks both outcomes: a program GL
 * accepts for use, or an error that names the failing stage and carries a log. The failures are
 * data: each BadProgram pairs one defect with the stage and log text expected of it, and a single
 * parameterised test runs them. Each case keeps one good source, so the defect lies in the other.
 */
#include "GLTestThread.h"

#include "platform/gl/GLProgramBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qv {
namespace {

using test::onGLThread;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::IsEmpty;

constexpr const char* goodVertex = R"(#version 330 core
layout (location = 0) in vec2 position;
out vec2 uv;
void main() { uv = position * 0.5 + 0.5; gl_Position = vec4 (position, 0.0, 1.0); })";

constexpr const char* goodFragment = R"(#version 330 core
in vec2 uv;
out vec4 colour;
void main() { colour = vec4 (uv, 0.0, 1.0); })";

TEST (GLProgramBuilder, BuildsAUsableProgram)
{
    const bool usable = onGLThread ([]
    {
        auto result = buildGLProgram (goodVertex, goodFragment);
        if (! result)
            return false;
        glUseProgram (result->get());
        const bool ok = glGetError() == GL_NO_ERROR;
        // GL only marks a program for deletion while it is in use, so it is unbound before result
        // goes out of scope.
        glUseProgram (0);
        return ok && *result;
    });
    EXPECT_TRUE (usable);
}

struct BadProgram
{
    const char* name;
    std::string vertex;
    std::string fragment;
    GLShaderStage stage;
    const char* logMentions;

    // GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of
    // the struct.
    friend void PrintTo (const BadProgram& bad, std::ostream* out) { *out << bad.name; }
};

class GLProgramBuilderErrors : public ::testing::TestWithParam<BadProgram>
{
};

TEST_P (GLProgramBuilderErrors, GiveTheFailingStageAndTheDriversLog)
{
    const auto& bad = GetParam();
    const auto result = onGLThread ([&bad] { return buildGLProgram (bad.vertex, bad.fragment); });

    ASSERT_FALSE (result);
    const auto& error = result.error();
    EXPECT_EQ (error.stage, bad.stage);
    EXPECT_THAT (error.log, Not (IsEmpty()));
    EXPECT_THAT (error.log, HasSubstr (bad.logMentions));
    EXPECT_THAT (error.message(), HasSubstr (std::string (describe (bad.stage))));
}

// The overlong source is one character past maxShaderSourceLength and must be reported as a vertex
// failure. The lambda turns name into the test's suffix, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P (Cases, GLProgramBuilderErrors, ::testing::Values (
    BadProgram { "VertexSyntax", "#version 330 core\nvoid main() { gl_Position = vec4 (1.0) }", goodFragment,
                 GLShaderStage::vertex, "error" },
    BadProgram { "FragmentUndeclaredName", goodVertex,
                 "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4 (missingValue); }",
                 GLShaderStage::fragment, "missingValue" },
    // Each stage compiles; the two disagree on the type of the value passed between them.
    BadProgram { "LinkTypeMismatch", goodVertex,
                 "#version 330 core\nin vec3 uv;\nout vec4 colour;\nvoid main() { colour = vec4 (uv, 1.0); }",
                 GLShaderStage::link, "uv" },
    BadProgram { "OverlongSource", std::string (maxShaderSourceLength + 1, ' '), goodFragment,
                 GLShaderStage::vertex, "allowed" }),
    [] (const auto& caseInfo) { return std::string (caseInfo.param.name); });

} // namespace
} // namespace qv
