#include "RendererTestSupport.h"

#include "render/chain/RendererKind.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace qv::test {
namespace {

Json fixture (const std::string& name)
{
    return parseJson (readWholeFile (test::sourcePath ("tests/render/renderer/fixtures") / name));
}

const Json& fixtureItems (const Json& project)
{
    return project.at ("tracks").at (0).at ("modules").at (0).at ("video_effects");
}

class ProjectRoundTripTest : public ::testing::Test
{
protected:
    ~ProjectRoundTripTest() override { settle(); }

    // Records that hold online shaders write their files into its home while they are read.
    ShaderLibrary shaders;
};

TEST_F (ProjectRoundTripTest, TheFixtureHoldsEveryRendererKind)
{
    const Json project = fixture ("EveryRenderer.json");
    std::set<std::string> kinds;
    for (const auto& item : fixtureItems (project))
        kinds.insert (item.at ("renderer").begin().key());
    EXPECT_EQ (kinds.size(), rendererKindNames.size());
    for (const auto name : rendererKindNames)
        EXPECT_TRUE (kinds.contains (std::string (name))) << name;
}

TEST_F (ProjectRoundTripTest, EveryRendererKindComesBackTheSame)
{
    const Json original = fixture ("EveryRenderer.json");
    const auto first = fromJson<std::shared_ptr<Project>> (original);
    const Json written = toJson (*first);
    const auto second = fromJson<std::shared_ptr<Project>> (parseJson (prettyJson (written)));
    const Json writtenAgain = toJson (*second);

    EXPECT_EQ (written, writtenAgain);

    // Every item in its place with its renderer as the file had it: the sources kept only as
    // records come back with every nested member.
    const auto& before = fixtureItems (original);
    const auto& after = fixtureItems (writtenAgain);
    ASSERT_EQ (after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        const auto kind = before[i].at ("renderer").begin().key();
        ASSERT_TRUE (after[i].at ("renderer").contains (kind)) << "item " << i << " is no longer " << kind;
        EXPECT_EQ (after[i].at ("id"), before[i].at ("id")) << kind;
        EXPECT_EQ (after[i].at ("renderer"), before[i].at ("renderer")) << kind;
    }
}

} // namespace
} // namespace qv::test
