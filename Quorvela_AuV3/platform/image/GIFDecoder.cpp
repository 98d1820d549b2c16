/*
 * Turns GIF bytes held in memory into a list of full-size pictures. giflib pulls its input through
 * readBytes, which walks the Reader handed over when the file is opened. decodeGIF then takes
 * record after record: a graphics control extension fills in the control settings, and the next
 * image record uses them to draw its pixels onto one canvas kept across frames. A copy of that
 * canvas becomes the output frame, and the disposal mode then prepares the canvas for the
 * following one. Size and memory limits are tested before the buffers they govern are allocated.
 */
#include "platform/image/GIFDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace qv {

namespace {

struct Reader
{
    std::span<const std::uint8_t> bytes;
    // Never passes bytes.size(), as readBytes advances it only by what was available, so the
    // subtraction there cannot wrap.
    std::size_t position = 0;
};

// giflib's input callback. Near the end it hands over fewer bytes than asked, for example 10 when
// 255 are wanted and 10 remain, and giflib takes the short count as a read failure.
int readBytes (GifFileType* file, GifByteType* into, int count)
{
    auto& reader = *static_cast<Reader*> (file->UserData);
    const auto available = reader.bytes.size() - reader.position;
    // A negative count would become a huge unsigned number in the cast, so it is raised to 0
    // first.
    const auto taken = std::min (available, static_cast<std::size_t> (std::max (count, 0)));
    std::memcpy (into, reader.bytes.data() + reader.position, taken);
    reader.position += taken;
    return static_cast<int> (taken);
}

// Lets the unique_ptr close the giflib handle on every return of decodeGIF; the close's own error
// code is dropped, as the result is settled by then.
struct GifCloser
{
    void operator() (GifFileType* file) const noexcept
    {
        int ignored = 0;
        DGifCloseFile (file, &ignored);
    }
};

ImageError gifError (const std::string& what, int code)
{
    // giflib returns null for a code it has no text for; the message is then just the caller's
    // words.
    const char* reason = GifErrorString (code);
    return { what + (reason != nullptr ? std::string (": ") + reason : std::string()) };
}

} // namespace

ImageResult<std::vector<DecodedImage>> decodeGIF (std::span<const std::uint8_t> bytes, const GIFBounds& bounds)
{
    // Six bytes are the signature and version together; only the first three are compared, so the
    // version is not judged here.
    if (bytes.size() < 6 || std::memcmp (bytes.data(), "GIF", 3) != 0)
        return failure (ImageError { "The data is not a GIF image" });

    // Declared before the handle, so it is destroyed after it: giflib keeps a pointer to it for as
    // long as the file is open.
    Reader reader { bytes };
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> file (DGifOpen (&reader, readBytes, &error));
    if (file == nullptr)
        return failure (gifError ("The GIF image cannot be opened", error));

    const int width = file->SWidth;
    const int height = file->SHeight;
    if (auto fits = checkImageBounds ({ ImageFormat::png, width, height }, bounds.picture); ! fits || width <= 0 || height <= 0)
        return failure (ImageError { "The GIF image's size of " + std::to_string (width) + " x " + std::to_string (height)
                                     + " is outside what a layer takes" });
    // Bytes of one full RGBA frame. At 4096 x 4096 that is 64 MiB, so the default budget of 512
    // MiB admits eight such frames and refuses the ninth.
    const auto frameBytes = static_cast<std::size_t> (width) * static_cast<std::size_t> (height) * 4;

    std::vector<DecodedImage> frames;
    std::vector<std::uint8_t> canvas (frameBytes, 0);
    std::vector<std::uint8_t> saved;
    std::vector<GifPixelType> raster;
    // Holds the settings for the next image only; it starts out with no disposal and no
    // transparent index.
    GraphicsControlBlock control { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };

    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType (file.get(), &type) != GIF_OK)
        {
            // A file cut short still gives the frames read before the cut.
            if (! frames.empty())
                break;
            return failure (gifError ("The GIF image cannot be decoded", file->Error));
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;

        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension (file.get(), &code, &extension) != GIF_OK)
                return failure (gifError ("The GIF image cannot be decoded", file->Error));
            // The block's first byte is its length, and the four bytes of graphics control data
            // must follow it before they are parsed.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr && extension[0] >= 4)
                DGifExtensionToGCB (extension[0], extension + 1, &control);
            // Sub-blocks have to be read through to the terminator, which giflib reports as null,
            // before the next record can be asked for.
            while (extension != nullptr)
                if (DGifGetExtensionNext (file.get(), &extension) != GIF_OK)
                    return failure (gifError ("The GIF image cannot be decoded", file->Error));
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc (file.get()) != GIF_OK)
            return failure (gifError ("The GIF image cannot be decoded", file->Error));
        const auto& desc = file->Image;
        // A frame's size is independent of the screen's, so it is bounded on its own before the
        // raster is sized from it; the 64-bit product keeps large sides from overflowing.
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > bounds.picture.maxSide || desc.Height > bounds.picture.maxSide
            || static_cast<std::int64_t> (desc.Width) * desc.Height > bounds.picture.maxPixels)
            return failure (ImageError { "A frame of the GIF image claims " + std::to_string (desc.Width) + " x "
                                         + std::to_string (desc.Height) + " pixels" });
        if ((frames.size() + 1) * frameBytes > bounds.maxDecodedBytes)
            return failure (ImageError { "The GIF image holds more frames than a layer takes" });

        // Clears indices left from the previous frame, since the buffer is reused.
        raster.assign (static_cast<std::size_t> (desc.Width) * static_cast<std::size_t> (desc.Height), 0);
        const auto readRow = [&] (int row) {
            return DGifGetLine (file.get(), raster.data() + static_cast<std::size_t> (row) * static_cast<std::size_t> (desc.Width),
                                desc.Width) == GIF_OK;
        };
        bool complete = true;
        if (desc.Interlace)
        {
            // Interlaced rows arrive in four passes. With 10 rows the order is 0, 8, then 4, then
            // 2, 6, then 1, 3, 5, 7, 9.
            constexpr int offsets[] = { 0, 4, 2, 1 };
            constexpr int steps[] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4 && complete; ++pass)
                for (int row = offsets[pass]; row < desc.Height && complete; row += steps[pass])
                    complete = readRow (row);
        }
        else
            for (int row = 0; row < desc.Height && complete; ++row)
                complete = readRow (row);
        if (! complete && frames.empty())
            return failure (gifError ("The GIF image cannot be decoded", file->Error));

        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : file->SColorMap;
        if (colours == nullptr)
            return failure (ImageError { "A frame of the GIF image has no colour table" });

        // Must be copied before drawing, because restoring means going back to the canvas without
        // this frame.
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            saved = canvas;

        // The frame over the canvas, clipped to it; the transparent index leaves what is below.
        for (int y = 0; y < desc.Height; ++y)
        {
            const int canvasY = desc.Top + y;
            if (canvasY < 0 || canvasY >= height)
                continue;
            for (int x = 0; x < desc.Width; ++x)
            {
                const int canvasX = desc.Left + x;
                if (canvasX < 0 || canvasX >= width)
                    continue;
                const int index = raster[static_cast<std::size_t> (y) * static_cast<std::size_t> (desc.Width) + static_cast<std::size_t> (x)];
                // Without transparency the control value is -1, which no index equals. An index
                // past the colour table is skipped too, so the table is not read beyond its end.
                if (index == control.TransparentColor || index >= colours->ColorCount)
                    continue;
                const auto& colour = colours->Colors[index];
                auto* pixel = canvas.data() + (static_cast<std::size_t> (canvasY) * static_cast<std::size_t> (width) + static_cast<std::size_t> (canvasX)) * 4;
                pixel[0] = colour.Red;
                pixel[1] = colour.Green;
                pixel[2] = colour.Blue;
                pixel[3] = 255;
            }
        }
        frames.push_back ({ width, height, canvas });

        // What the next frame is drawn over.
        if (control.DisposalMode == DISPOSE_BACKGROUND)
        {
            // Only the frame's rectangle, clipped to the canvas, goes back to transparent black.
            for (int y = std::max (desc.Top, 0); y < std::min (desc.Top + desc.Height, height); ++y)
                for (int x = std::max (desc.Left, 0); x < std::min (desc.Left + desc.Width, width); ++x)
                    std::memset (canvas.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4, 0, 4);
        }
        else if (control.DisposalMode == DISPOSE_PREVIOUS && ! saved.empty())
            canvas = saved;
        // Reset so that a frame without its own control extension does not inherit this one's
        // transparency or disposal.
        control = { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };
        // A later frame that broke off has been added with the rows it got, but nothing after it
        // can be read.
        if (! complete)
            break;
    }

    if (frames.empty())
        return failure (ImageError { "The GIF image holds no frame" });
    return frames;
}

} // namespace qv
