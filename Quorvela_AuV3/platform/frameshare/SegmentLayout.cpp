/*
 * Checks a segment header that another process wrote before its sizes and name are used, and sets
 * the limits for frame sizes and server names. validateHeader() either returns a layout made from
 * checked values or throws through invalid().
 */
#include "platform/frameshare/SegmentLayout.h"

#include "platform/frameshare/FrameShareError.h"

#include <cstring>

namespace qv::frameshare {

namespace {

[[noreturn]] void invalid (const std::string& reason)
{
    throw FrameShareError ("Invalid frame segment: " + reason);
}

} // namespace

SegmentLayout validateHeader (const SegmentHeader& source, std::size_t fileSize)
{
    // One copy of the fixed fields, so a writer changing them meanwhile cannot pass one check
    // with one value and be used with another.
    SegmentHeader header;
    std::memcpy (&header, &source, sizeof (header));

    if (header.magic != segmentMagic)
        invalid ("not a frame segment");
    if (header.version != segmentVersion)
        invalid ("unknown version " + std::to_string (header.version));
    if (header.headerSize != headerBytes)
        invalid ("header size " + std::to_string (header.headerSize));
    if (header.slots != slotCount)
        invalid ("slot count " + std::to_string (header.slots));
    // Bounded before totalBytes() calculates with it. Slots must hold whole RGBA8 pixels, so 10
    // bytes is refused and 12 passes; 0 passes too, as in a server's first segment.
    if (header.slotBytes > maxSlotBytes || header.slotBytes % bytesPerPixel != 0)
        invalid ("slot size " + std::to_string (header.slotBytes));

    SegmentLayout layout;
    layout.slotBytes = header.slotBytes;
    if (layout.totalBytes() > fileSize)
        invalid ("slots end past the end of the file");

    // strnlen returns the full capacity when it finds no terminator, so it never reads past the
    // field.
    const auto nameLength = ::strnlen (header.name, nameCapacity);
    if (nameLength == 0 || nameLength == nameCapacity)
        invalid ("server name missing or unterminated");
    layout.name.assign (header.name, nameLength);
    return layout;
}

bool isValidFrameSize (std::uint64_t width, std::uint64_t height) noexcept
{
    return width >= 1 && height >= 1 && width <= maxFrameSide && height <= maxFrameSide;
}

bool isValidServerName (std::string_view name) noexcept
{
    // The strict limit leaves room for the terminator, and a zero inside the name would cut it
    // short for readers.
    return ! name.empty() && name.size() < nameCapacity && name.find ('\0') == std::string_view::npos;
}

} // namespace qv::frameshare
