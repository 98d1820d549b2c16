#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace qv {

// The packages saved and opened lately, newest first: a small JSON list of paths in the
// application-support folder ("recentDocuments.json"). Main thread.
namespace RecentDocuments {

// The longest the list gets; the oldest entry goes first.
inline constexpr std::size_t maximumCount = 10;

std::filesystem::path file();

// The list as stored; empty when there is none or it cannot be read.
std::vector<std::filesystem::path> list();

// The stored packages that are still there (a folder at the path), newest first: what a person
// can open from the list.
std::vector<std::filesystem::path> existing();

// Puts the package first, dropping any entry naming the same item, and writes the list
// atomically. A list that cannot be read is kept as a backup copy and started afresh. A
// failure is printed; the caller goes on.
void add (const std::filesystem::path& package);

} // namespace RecentDocuments

} // namespace qv
