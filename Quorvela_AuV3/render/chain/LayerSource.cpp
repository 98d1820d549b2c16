/*
 * Keeps one process-wide table of decoders, indexed by the kind's enum value and guarded by a
 * mutex; installing a second decoder for a kind replaces the first.
 */
#include "render/chain/LayerSource.h"

#include "platform/NoDestructor.h"

#include <array>
#include <mutex>

namespace qv {

namespace {

struct DecoderTable
{
    std::mutex lock;
    std::array<LayerSourceDecoder, rendererKindNames.size()> decoders;
};

DecoderTable& decoderTable()
{
    // Never destroyed: a project may still be read while the process winds down.
    static NoDestructor<DecoderTable> table ([] { return DecoderTable {}; });
    return table.get();
}

} // namespace

void installLayerSourceDecoder (RendererKind kind, LayerSourceDecoder decoder)
{
    auto& table = decoderTable();
    const std::lock_guard guard (table.lock);
    table.decoders[static_cast<std::size_t> (kind)] = std::move (decoder);
}

// Returns a copy made under the lock, so the caller runs the decoder with the lock already
// released.
LayerSourceDecoder layerSourceDecoder (RendererKind kind)
{
    auto& table = decoderTable();
    const std::lock_guard guard (table.lock);
    return table.decoders[static_cast<std::size_t> (kind)];
}

} // namespace qv
