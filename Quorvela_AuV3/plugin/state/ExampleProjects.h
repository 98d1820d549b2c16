#pragma once

#include "platform/coding/EnumCoding.h"
#include "plugin/state/GlobalState.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// An example is written as its raw value; a name outside the twelve does not decode.
template <>
struct qv::JsonEnumCases<qv::GlobalState::Example>
{
    static constexpr std::string_view typeName = "Example";
    static constexpr auto cases = [] {
        std::array<EnumCase<GlobalState::Example>, GlobalState::examples.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = { GlobalState::examples[i].example, GlobalState::examples[i].rawValue };
        return rows;
    }();
};

namespace qv {

// Where the example projects shipped with the program are found: the "example-projects" folder
// of the installed plug-in (beside the binary, or in a bundle's Resources folder), then that of
// the source tree it was built from, as the shipped shaders are. Nothing is cached; any thread.
namespace ExampleProjects {

inline constexpr std::string_view folderName = "example-projects";
inline constexpr std::string_view fileExtension = ".qvl";

// The folders searched, in order.
std::vector<std::filesystem::path> searchFolders();

// The first regular file "<title>.qvl" in the folders, or none.
std::optional<std::filesystem::path> find (std::string_view title, std::span<const std::filesystem::path> folders);

} // namespace ExampleProjects

} // namespace qv
