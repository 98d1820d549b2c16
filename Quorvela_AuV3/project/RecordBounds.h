#pragma once

#include <cstddef>

namespace qv {

// How long the lists of project, track and chain records may be when read. A document's size
// bounds its bytes, not the objects built from them: a project file well under its byte limit
// can hold tens of thousands of tracks that take minutes and gigabytes to build. Each bound is
// far above what a person builds and low enough that reading and rendering stay quick. A list
// past its bound fails before any of its elements is read (dataCorrupted, saying the bound); the
// tracks of a project fail as that error itself rather than the project's plain mismatch, so
// whoever opens the file is told why.
namespace recordBounds {

// Tracks in a project ("tracks").
inline constexpr std::size_t tracksPerProject = 256;
// Chains in a track ("modules").
inline constexpr std::size_t chainsPerTrack = 64;
// Items in each list of a chain ("video_effects", "post_feedback") and in each of a track's
// locked effect lists ("locked_effects", "locked_pre_effects").
inline constexpr std::size_t itemsPerList = 256;

} // namespace recordBounds

} // namespace qv
