#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"

#include <cstddef>
#include <memory>

namespace qv {

class TextureValue;

// A chain item that samples a picture: another track's last frame, or the chain's own input.
// The selection is a texture value with its own thread rules; the id is set at construction.
// Held by std::shared_ptr.
class TextureRenderer
{
public:
    // Samples the chain's input.
    TextureRenderer();
    explicit TextureRenderer (std::shared_ptr<TextureValue> parameter);

    TextureRenderer (const TextureRenderer&) = delete;
    TextureRenderer& operator= (const TextureRenderer&) = delete;

    // New at every construction and decoding; equality and hashing are by it alone.
    const Uuid& id() const noexcept { return identity; }
    TextureValue& parameter() const noexcept { return *selection; }

    std::size_t hashValue() const noexcept { return std::hash<Uuid> {} (identity); }
    bool operator== (const TextureRenderer& other) const noexcept { return identity == other.identity; }

private:
    friend struct JsonCoder<TextureRenderer>;

    Uuid identity = Uuid::random();
    std::shared_ptr<TextureValue> selection;
};

// {"parameter": <texture value>}. A missing or unreadable "parameter" samples the chain's input;
// a value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<TextureRenderer>
{
    static Json encode (const TextureRenderer& sampler);
    static void decodeInto (TextureRenderer& sampler, const Json& json, const CodingPath& path);
};

} // namespace qv
