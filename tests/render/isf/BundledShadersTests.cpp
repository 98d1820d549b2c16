/*
 * Checks how a shader name becomes a path: shipped names lead to regular files, names with path
 * parts, an extension or an embedded null lead nowhere, and a `shaders` folder beside the binary
 * is searched first.
 */
#include "render/isf/BundledShaders.h"

#include "render/mix/BlendMode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace qv::test {

TEST (BundledShaders, FindsEveryShippedShaderByName)
{
    std::vector<std::string> names { "Resize", "Feedback", "Transform", "Mask" };
    for (const auto& row : blendModeTable)
        names.emplace_back (row.rawValue);

    for (const auto& name : names)
    {
        const auto path = BundledShaders::pathFor (name);
        ASSERT_TRUE (path.has_value()) << name;
        EXPECT_EQ (path->filename(), name + ".fs");
        EXPECT_TRUE (std::filesystem::is_regular_file (*path));
    }
}

TEST (BundledShaders, NamesThatAreNoPlainFileNameFindNothing)
{
    for (const std::string_view name : { "", ".", "..", "../shaders/max", "shaders/max", "/etc/passwd", "max\\x",
                                          "NoSuchShader", "max.fs" })
        EXPECT_FALSE (BundledShaders::pathFor (name).has_value()) << name;
    // The explicit length keeps the null and the `x` after it in the view; a plain literal would
    // end at `max`.
    EXPECT_FALSE (BundledShaders::pathFor (std::string_view ("max\0x", 5)).has_value());
}

TEST (BundledShaders, TheFolderBesideTheBinaryComesFirst)
{
    const auto binaryFolder = std::filesystem::canonical ("/proc/self/exe").parent_path();
    const auto folder = binaryFolder / "shaders";
    const bool madeFolder = std::filesystem::create_directory (folder);
    const auto file = folder / "Resize.fs";
    // Stops before the stream below could overwrite a file that is already there.
    ASSERT_FALSE (std::filesystem::exists (file));
    std::ofstream (file) << "/*{}*/\n";

    const auto found = BundledShaders::pathFor ("Resize");
    // Cleaned up before the checks, so a failure leaves no file that would shadow the shipped
    // Resize.
    std::filesystem::remove (file);
    if (madeFolder)
        std::filesystem::remove (folder);

    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (*found, file);
}

} // namespace qv::test
