#include "render/mix/MixerMask.h"

#include <atomic>
#include <utility>

namespace qv {

namespace {

// Process-wide: the mask layer's decoder, the one link from this layer up to masks.
std::atomic<MixerMask::Decoder> maskDecoder { nullptr };

// A record read while no mask layer was there to understand it.
class KeptMaskRecord final : public MixerMask
{
public:
    explicit KeptMaskRecord (Json storedRecord) : record (std::move (storedRecord)) {}

    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> upper, const RenderProject&, int, int) override
    {
        return upper;
    }

    Json encode() const override { return record; }

private:
    Json record;
};

} // namespace

void MixerMask::installDecoder (Decoder decoder) noexcept
{
    maskDecoder.store (decoder, std::memory_order_release);
}

MixerMask::Decoder MixerMask::installedDecoder() noexcept
{
    return maskDecoder.load (std::memory_order_acquire);
}

std::shared_ptr<MixerMask> MixerMask::decode (const Json& record, const CodingPath& path)
{
    requireObject (record, path);
    if (const auto decoder = installedDecoder())
    {
        auto mask = decoder (record, path);
        if (mask == nullptr)
            throw DecodingError::dataCorrupted (path, "The mask record gave no mask.");
        return mask;
    }
    return std::make_shared<KeptMaskRecord> (record);
}

} // namespace qv
