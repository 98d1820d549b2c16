#include "platform/media/HapFrame.h"

#include "platform/media/SliceWorkers.h"

#include <snappy-c.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace qv {

namespace {

// The second-stage compressors of a texture section (the high half of its type) and of a chunk.
constexpr std::uint8_t uncompressed = 0x0A;
constexpr std::uint8_t snappy = 0x0B;
constexpr std::uint8_t chunked = 0x0C;

constexpr std::uint8_t multipleImages = 0x0D;
constexpr std::uint8_t decodeInstructions = 0x01;
constexpr std::uint8_t chunkCompressorTable = 0x02;
constexpr std::uint8_t chunkSizeTable = 0x03;
constexpr std::uint8_t chunkOffsetTable = 0x04;

// More chunks than a frame of the largest picture could sensibly be split into.
constexpr std::size_t maxChunks = 1 << 16;

struct Section
{
    std::uint8_t type = 0;
    std::span<const std::uint8_t> data;
};

MediaError damaged (const std::string& what)
{
    return MediaError { "A Hap frame is damaged: " + what };
}

std::uint32_t readLittleEndian (const std::uint8_t* bytes, int count) noexcept
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// The section at the start of `bytes`, and the rest after it.
MediaResult<Section> readSection (std::span<const std::uint8_t>& bytes)
{
    if (bytes.size() < 4)
        return failure (damaged ("a section header is cut off"));
    std::size_t headerSize = 4;
    std::size_t size = readLittleEndian (bytes.data(), 3);
    if (size == 0)
    {
        if (bytes.size() < 8)
            return failure (damaged ("a section header is cut off"));
        headerSize = 8;
        size = readLittleEndian (bytes.data() + 4, 4);
    }
    if (size > bytes.size() - headerSize)
        return failure (damaged ("a section is larger than the frame"));
    Section section { bytes[3], bytes.subspan (headerSize, size) };
    bytes = bytes.subspan (headerSize + size);
    return section;
}

std::optional<HapTextureFormat> textureFormatOf (std::uint8_t type) noexcept
{
    switch (type & 0x0F)
    {
        case 0x0B: return HapTextureFormat::rgbDXT1;
        case 0x0E: return HapTextureFormat::rgbaDXT5;
        case 0x0F: return HapTextureFormat::scaledYCoCgDXT5;
        case 0x01: return HapTextureFormat::alphaRGTC1;
        default: return std::nullopt;
    }
}

// One stored piece of a texture (the whole of it, or one chunk) and where its bytes go.
struct Piece
{
    std::span<const std::uint8_t> stored;
    std::uint8_t compressor = uncompressed;
    std::size_t offset = 0; // in the texture's decompressed bytes
    std::size_t length = 0;
};

// Places the piece after those before it, with its decompressed length read from its header, so
// that the pieces together must fill exactly `expected` bytes.
MediaResult<void> place (Piece& piece, std::size_t& filled, std::size_t expected)
{
    const auto room = expected - filled;
    if (piece.compressor == uncompressed)
    {
        if (piece.stored.size() > room)
            return failure (damaged ("its texture data is larger than the picture"));
        piece.length = piece.stored.size();
    }
    else if (piece.compressor == snappy)
    {
        std::size_t length = 0;
        if (snappy_uncompressed_length (reinterpret_cast<const char*> (piece.stored.data()), piece.stored.size(), &length)
                != SNAPPY_OK
            || length > room)
            return failure (damaged ("a Snappy block does not fit the picture"));
        piece.length = length;
    }
    else
        return failure (damaged ("unknown second-stage compressor " + std::to_string (piece.compressor)));
    piece.offset = filled;
    filled += piece.length;
    return {};
}

// Decompresses a placed piece straight into its place in the texture.
bool unpack (const Piece& piece, std::uint8_t* texture) noexcept
{
    auto* target = texture + piece.offset;
    if (piece.compressor == uncompressed)
    {
        if (piece.length > 0)
            std::memcpy (target, piece.stored.data(), piece.length);
        return true;
    }
    std::size_t written = piece.length;
    return snappy_uncompress (reinterpret_cast<const char*> (piece.stored.data()), piece.stored.size(),
                              reinterpret_cast<char*> (target), &written)
            == SNAPPY_OK
        && written == piece.length;
}

struct ChunkTables
{
    std::span<const std::uint8_t> compressors;
    std::span<const std::uint8_t> sizes;
    std::span<const std::uint8_t> offsets;
};

MediaResult<void> readChunks (std::span<const std::uint8_t> content, std::size_t expected, std::vector<Piece>& pieces,
                              std::size_t& filled)
{
    auto instructions = readSection (content);
    if (! instructions)
        return failure (instructions.error());
    if (instructions->type != decodeInstructions)
        return failure (damaged ("chunked texture data without decode instructions"));

    ChunkTables tables;
    for (auto rest = instructions->data; ! rest.empty();)
    {
        auto table = readSection (rest);
        if (! table)
            return failure (table.error());
        if (table->type == chunkCompressorTable)
            tables.compressors = table->data;
        else if (table->type == chunkSizeTable)
            tables.sizes = table->data;
        else if (table->type == chunkOffsetTable)
            tables.offsets = table->data;
        // Sections of other types are skipped, as the format asks of decoders.
    }

    const auto count = tables.compressors.size();
    if (count == 0 || count > maxChunks || tables.sizes.size() != count * 4
        || (! tables.offsets.empty() && tables.offsets.size() != count * 4))
        return failure (damaged ("its chunk tables do not agree"));

    // The frame data follows the instructions; offsets count from its start.
    const auto frameData = content;
    std::size_t nextOffset = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::size_t size = readLittleEndian (tables.sizes.data() + i * 4, 4);
        const std::size_t offset = tables.offsets.empty() ? nextOffset : readLittleEndian (tables.offsets.data() + i * 4, 4);
        if (offset > frameData.size() || size > frameData.size() - offset)
            return failure (damaged ("a chunk lies outside the frame"));
        Piece piece { frameData.subspan (offset, size), tables.compressors[i] };
        if (auto placed = place (piece, filled, expected); ! placed)
            return placed;
        pieces.push_back (piece);
        nextOffset = offset + size;
    }
    return {};
}

MediaResult<void> readTexture (const Section& section, std::size_t blocks, HapTexture& into, SliceWorkers* workers)
{
    const auto format = textureFormatOf (section.type);
    if (! format)
        return failure (MediaError { "A Hap frame holds a texture format the player does not take (section type "
                                     + std::to_string (section.type) + ")" });
    into.format = *format;
    const auto expected = blocks * hapBlockBytes (*format);

    // Every piece is placed and checked against the picture before a byte is written.
    std::vector<Piece> pieces;
    std::size_t filled = 0;
    const std::uint8_t compressor = section.type >> 4;
    if (compressor == chunked)
    {
        if (auto read = readChunks (section.data, expected, pieces, filled); ! read)
            return read;
    }
    else
    {
        Piece whole { section.data, compressor };
        if (auto placed = place (whole, filled, expected); ! placed)
            return placed;
        pieces.push_back (whole);
    }
    if (filled != expected)
        return failure (damaged ("its texture holds " + std::to_string (filled) + " bytes where the picture needs "
                                 + std::to_string (expected)));

    // The storage of the last frame is kept: a frame of the same size writes over it in place.
    into.blocks.resize (expected);
    bool unpacked = true;
    if (workers != nullptr && pieces.size() > 1)
    {
        // Chunks lie apart in the texture: each decompresses on its own thread.
        std::vector<char> done (pieces.size(), 0);
        workers->run (static_cast<int> (pieces.size()), [&] (int chunk) {
            const auto i = static_cast<std::size_t> (chunk);
            done[i] = unpack (pieces[i], into.blocks.data()) ? 1 : 0;
        });
        unpacked = std::all_of (done.begin(), done.end(), [] (char each) { return each != 0; });
    }
    else
        for (const auto& piece : pieces)
            unpacked = unpacked && unpack (piece, into.blocks.data());
    if (! unpacked)
        return failure (damaged ("a Snappy block does not decompress"));
    return {};
}

} // namespace

std::size_t hapBlockBytes (HapTextureFormat format) noexcept
{
    return format == HapTextureFormat::rgbDXT1 || format == HapTextureFormat::alphaRGTC1 ? 8 : 16;
}

MediaResult<void> readHapFrame (std::span<const std::uint8_t> packet, int width, int height, HapPicture& into,
                                SliceWorkers* workers)
{
    into.count = 0;
    if (width <= 0 || height <= 0)
        return failure (damaged ("the picture has no size"));
    const auto blocks = static_cast<std::size_t> ((width + 3) / 4) * static_cast<std::size_t> ((height + 3) / 4);

    auto rest = packet;
    auto top = readSection (rest);
    if (! top)
        return failure (top.error());

    if (top->type != multipleImages)
    {
        if (auto read = readTexture (*top, blocks, into.textures[0], workers); ! read)
            return read;
        into.count = 1;
        return {};
    }

    // Hap Q Alpha: a scaled YCoCg image and an alpha image, in either order; kept in that order.
    std::size_t count = 0;
    for (auto images = top->data; ! images.empty();)
    {
        auto image = readSection (images);
        if (! image)
            return failure (image.error());
        if (count == into.textures.size())
            return failure (damaged ("it holds more than two images"));
        if (auto texture = readTexture (*image, blocks, into.textures[count], workers); ! texture)
            return texture;
        ++count;
    }
    auto& first = into.textures[0];
    auto& second = into.textures[1];
    if (count == 2 && first.format == HapTextureFormat::alphaRGTC1)
        std::swap (first, second);
    const bool colourAndAlpha = count == 2 && first.format == HapTextureFormat::scaledYCoCgDXT5
                             && second.format == HapTextureFormat::alphaRGTC1;
    if (count != 1 && ! colourAndAlpha)
        return failure (damaged ("its images are not scaled YCoCg with alpha"));
    into.count = count;
    return {};
}

} // namespace qv
