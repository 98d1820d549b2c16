/*
 * Turns a frame read back from GL into a small PNG as text: upright flips the rows, thumbnail
 * averages them down to a square, and pngBase64 encodes the result. Each step returns a new value
 * and shares no state with the others.
 */
#include "render/view/Screenshot.h"

#include "platform/coding/Base64.h"
#include "platform/image/PNGEncoder.h"

#include <algorithm>
#include <cstring>

namespace qv {

// bottomFirst must hold at least width × height × 4 bytes without row padding, since its length is
// not checked. Of three rows, row 0 lands in row 2 and row 1 stays.
ScreenshotPixels Screenshot::upright (std::span<const std::uint8_t> bottomFirst, int width, int height)
{
    ScreenshotPixels picture;
    picture.width = width;
    picture.height = height;
    const auto rowBytes = static_cast<std::size_t> (width) * 4;
    const auto rows = static_cast<std::size_t> (height);
    picture.rgba.resize (rowBytes * rows);
    for (std::size_t row = 0; row < rows; ++row)
        std::memcpy (picture.rgba.data() + (rows - 1 - row) * rowBytes, bottomFirst.data() + row * rowBytes, rowBytes);
    return picture;
}

// Both axes are scaled on their own, so a source that is not square comes out stretched or
// squeezed.
ScreenshotPixels Screenshot::thumbnail (const ScreenshotPixels& source, int size)
{
    ScreenshotPixels small;
    small.width = size;
    small.height = size;
    // Zero filled, so an empty source gives a fully transparent square.
    small.rgba.assign (static_cast<std::size_t> (size) * static_cast<std::size_t> (size) * 4, 0);
    if (source.width < 1 || source.height < 1 || size < 1)
        return small;

    // The source columns [first, last) under one target column; at least one.
    const auto span = [size] (int target, int sourceLength)
    {
        // Neighbouring spans share their boundary, so shrinking neither skips nor repeats a
        // column: 5 columns into 2 give [0, 2) and [2, 5). The product is taken in long long to
        // keep it from overflowing.
        const int first = static_cast<int> (static_cast<long long> (target) * sourceLength / size);
        const int last = static_cast<int> (static_cast<long long> (target + 1) * sourceLength / size);
        // When enlarging 2 columns to 4, target 0 would get the empty span [0, 0); widened to [0,
        // 1), it keeps the count below from being zero.
        return std::pair { first, std::max (last, first + 1) };
    };

    for (int y = 0; y < size; ++y)
    {
        const auto [top, bottom] = span (y, source.height);
        for (int x = 0; x < size; ++x)
        {
            const auto [left, right] = span (x, source.width);
            unsigned long long sum[4] {};
            for (int sy = top; sy < bottom; ++sy)
                for (int sx = left; sx < right; ++sx)
                {
                    const auto* pixel = source.rgba.data() + (static_cast<std::size_t> (sy) * static_cast<std::size_t> (source.width) + static_cast<std::size_t> (sx)) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
                }
            const auto count = static_cast<unsigned long long> (bottom - top) * static_cast<unsigned long long> (right - left);
            auto* out = small.rgba.data() + (static_cast<std::size_t> (y) * static_cast<std::size_t> (size) + static_cast<std::size_t> (x)) * 4;
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3. Alpha is
            // averaged like the colours and does not weight them.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<std::uint8_t> ((sum[c] + count / 2) / count);
        }
    }
    return small;
}

std::optional<std::string> Screenshot::pngBase64 (const ScreenshotPixels& picture)
{
    if (picture.width < 1 || picture.height < 1)
        return std::nullopt;

    const auto png = encodePNG ({ picture.rgba, picture.width, picture.height, 0 });
    if (! png || png->empty())
        return std::nullopt;
    return base64Encode (std::span<const std::uint8_t> (*png));
}

} // namespace qv
