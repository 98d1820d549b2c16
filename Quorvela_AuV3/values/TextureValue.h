#pragma once

#include "platform/coding/EnumCoding.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "values/FrameBuffer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

namespace qv {

// Told when a texture value's selection changes; the 3-D point cloud rebuilds its points.
// Called on the thread that changed the selection (the main thread).
class TextureValueDelegate
{
public:
    virtual ~TextureValueDelegate() = default;

    virtual void textureSourceDidChange() = 0;
};

// The parameter that picks an image: the chain's input texture or another track's last frame.
// The selection and the delegate belong to the main thread; its render-side copy is written only
// on the render queue. Held by std::shared_ptr.
class TextureValue : public std::enable_shared_from_this<TextureValue>
{
public:
    // The buffer the caller passes in: the chain's input texture.
    struct InputTexture : NoPayload
    {
        friend constexpr bool operator== (const InputTexture&, const InputTexture&) noexcept { return true; }
    };

    // Either the input texture or the UUID of the track whose last frame is wanted.
    using TextureSource = std::variant<InputTexture, Uuid>;

    explicit TextureValue (TextureSource source = InputTexture {});

    TextureValue (const TextureValue&) = delete;
    TextureValue& operator= (const TextureValue&) = delete;

    // Identity; new at every construction and decoding, never saved.
    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    const Published<TextureSource>& selectedSource() const noexcept { return selection; }
    // Every assignment, even of the same source, tells the delegate and sends the render side a copy.
    void setSelectedSource (TextureSource source);

    void setDelegate (std::weak_ptr<TextureValueDelegate> newDelegate) { delegate = std::move (newDelegate); }

    //==============================================================================
    // Render thread.

    // The image the selection stands for this frame: the input itself, or the store's last frame
    // of the chosen track (null when the store has none).
    std::shared_ptr<FrameBuffer> resolveTexture (const std::shared_ptr<FrameBuffer>& input) const;

    // The render side's copy of the selection; it follows one render-queue hop behind.
    const TextureSource& threadSource() const noexcept { return renderSelection; }

    //==============================================================================
    // Texture values are equal when their identities are.
    std::size_t hashValue() const noexcept;
    friend bool operator== (const TextureValue& a, const TextureValue& b) noexcept { return a.identity == b.identity; }

private:
    Uuid identity = Uuid::random();
    std::weak_ptr<TextureValueDelegate> delegate;
    Published<TextureSource> selection;
    TextureSource renderSelection;
};

// "inputTexture" or "track(<UUID>)", as the console shows a source.
std::string describe (const TextureValue::TextureSource& source);

// {"inputTexture": {}} or {"track": {"_0": "<UUID>"}}.
template <>
struct JsonTaggedCases<TextureValue::TextureSource>
{
    static constexpr std::array<std::string_view, 2> names { "inputTexture", "track" };
};

// {"selected_source": <source>}. A failure inside prints "se" and the error and throws the texture
// value's type mismatch; a value that is no object fails as it is. Stateless; the main thread decodes.
template <>
struct JsonCoder<TextureValue>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for TextureValue";
    static constexpr std::string_view consoleTag = "se";

    static Json encode (const TextureValue& value);
    static void decodeInto (TextureValue& value, const Json& json, const CodingPath& path);
};

} // namespace qv
