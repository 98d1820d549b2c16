#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The layout of one frame server's shared segment. Another process writes it, so a reader copies
// the fields that fix the layout once, validates them against the file's real size and never
// reads them again; the fields that change per frame are read through atomics and checked again.
namespace qv::frameshare {

inline constexpr std::uint32_t segmentMagic = 0x51564653; // "QVFS"
inline constexpr std::uint32_t segmentVersion = 1;
inline constexpr std::uint32_t slotCount = 2;
inline constexpr std::uint32_t maxFrameSide = 8192;
inline constexpr std::uint64_t bytesPerPixel = 4;
inline constexpr std::uint64_t maxSlotBytes = std::uint64_t (maxFrameSide) * maxFrameSide * bytesPerPixel;
inline constexpr std::size_t nameCapacity = 128;
// The pixel slots start on their own page after the header.
inline constexpr std::uint64_t headerBytes = 4096;

// One of the two pixel buffers. The writer fills the one readers are not directed to, so a
// reader normally copies undisturbed; the sequence is a seqlock for the case where the writer
// comes round to the reader's slot again: odd while the slot is written, bumped twice per frame.
struct SlotHeader
{
    std::uint64_t sequence;
    std::uint64_t frameNumber;
    std::uint32_t width;
    std::uint32_t height;
};

struct SegmentHeader
{
    std::uint32_t magic;
    std::uint32_t version;
    std::uint64_t headerSize;
    std::uint64_t slotBytes;
    std::uint32_t slots;
    // Set once the server has moved to a larger segment at the same path.
    std::uint32_t retired;
    // The newest frame: its number times two plus its slot; 0 before the first frame.
    std::uint64_t latest;
    char name[nameCapacity];
    SlotHeader slot[slotCount];
};

static_assert (sizeof (SegmentHeader) <= headerBytes);
static_assert (std::atomic_ref<std::uint64_t>::is_always_lock_free && std::atomic_ref<std::uint32_t>::is_always_lock_free,
               "the segment is shared between processes, so its atomics must not need a lock");

// The layout a reader has checked and keeps.
struct SegmentLayout
{
    std::uint64_t slotBytes = 0;
    std::string name;

    std::uint64_t totalBytes() const noexcept { return headerBytes + slotCount * slotBytes; }
};

// Checks a header read from a file of fileSize bytes (at least sizeof (SegmentHeader)). Returns
// the layout, or throws FrameShareError saying what is wrong.
SegmentLayout validateHeader (const SegmentHeader& header, std::size_t fileSize);

// Whether width x height RGBA pixels are a frame a server may publish.
bool isValidFrameSize (std::uint64_t width, std::uint64_t height) noexcept;

// Whether a server name fits the segment: non-empty, no NUL, shorter than the name field.
bool isValidServerName (std::string_view name) noexcept;

template <class T>
std::atomic_ref<T> shared (T& field) noexcept
{
    return std::atomic_ref<T> (field);
}

} // namespace qv::frameshare
