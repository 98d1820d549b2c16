#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "sources/generated/TextSelectValue.h"
#include "values/RenderSize.h"

#include <memory>
#include <string>

namespace qv {

class FrameBuffer;
class ISFLayerTransform;
class RenderProject;
class TrackModulation;

// The text source of a chain item: one line of white text at a time, from a list of text items,
// in one font, placed by the source's layer transform. The label, the font setting and the list
// belong to the main thread; the render thread reads the font's render-side copy, which follows
// the setting one render-queue hop later. Held by std::shared_ptr (use create).
class TextRenderer final : public TextSelectValueDelegate, public std::enable_shared_from_this<TextRenderer>
{
public:
    static constexpr std::string_view defaultText = "Quorvela";
    static constexpr std::string_view defaultFont = "Helvetica";

    // A source whose list holds one item, "Quorvela", in "Helvetica".
    static std::shared_ptr<TextRenderer> create();

    // Use create; public for reading records (std::make_shared, then decodeInto).
    TextRenderer();
    ~TextRenderer() override;

    TextRenderer (const TextRenderer&) = delete;
    TextRenderer& operator= (const TextRenderer&) = delete;

    const Uuid& id() const noexcept { return identity; }

    //==============================================================================
    // Main thread.

    // The selected item's text, as the chain item's name shows it.
    const std::string& text() const noexcept { return label; }
    void setLabel (const std::string& newLabel) override { label = newLabel; }

    const Published<std::string>& fontName() const noexcept { return font; }
    void setFontName (std::string newFont);

    TextSelectValue& textValue() const noexcept { return *list; }
    const std::shared_ptr<ISFLayerTransform>& layerTransform() const noexcept { return transform; }

    //==============================================================================
    // Render thread.

    // The current item's picture placed by the layer transform at the size. The input unchanged
    // without a track, without a current item, and while the item has no picture; none when the
    // layer transform gives none. Steps the list's player first.
    std::shared_ptr<FrameBuffer> render (std::shared_ptr<FrameBuffer> input, const TrackModulation* track,
                                         const RenderProject& project, const RenderSize& size);

    const std::string& threadFontName() const noexcept { return renderFont; }

private:
    friend struct JsonCoder<TextRenderer>;

    Uuid identity = Uuid::random();
    std::string label { defaultText };
    Published<std::string> font { std::string (defaultFont) };
    std::shared_ptr<TextSelectValue> list;
    std::shared_ptr<ISFLayerTransform> transform;

    // Render side.
    std::string renderFont { defaultFont };
};

// {"text", "font_name", "text_value", "layer_transform"}. "text" and "font_name" are required,
// "layer_transform" is read when present (a new one otherwise); a "text_value" that is absent or
// unreadable becomes a list of one item holding "text". A failure prints "Errror <error>" and
// throws typeMismatch "Wrong type for TextContent"; a value that is no object fails as it is.
// Main thread.
template <>
struct JsonCoder<TextRenderer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for TextContent";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const TextRenderer& source);
    static void decodeInto (TextRenderer& source, const Json& json, const CodingPath& path);
};

} // namespace qv
