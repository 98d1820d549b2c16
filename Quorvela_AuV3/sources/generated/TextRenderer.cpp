/*
 * Draws the current text item of a list in one font and places the picture with a layer transform.
 * On the render thread, render steps the list's player, loads the item the list last published,
 * asks it for a picture and passes that to the transform. A font change crosses over through the
 * render queue, so render reads its own copy without a lock. The list reports its selected text
 * back through setLabel, so a list put in here needs this object as its delegate.
 */
#include "sources/generated/TextRenderer.h"

#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/RenderQueue.h"
#include "render/gpu/RenderProject.h"
#include "render/passes/ISFLayerTransform.h"
#include "sources/generated/TextValueWrapper.h"
#include "values/GlobalTime.h"

#include <cmath>
#include <tuple>

namespace qv {

std::shared_ptr<TextRenderer> TextRenderer::create()
{
    auto source = std::make_shared<TextRenderer>();
    // The list takes a weak pointer to the source, which exists only once make_shared has
    // returned, so this cannot be done in the constructor.
    source->list->setDelegate (source);
    return source;
}

TextRenderer::TextRenderer()
    : list (TextSelectValue::create ({ std::make_shared<TextValueWrapper> (std::string (defaultText)) })),
      transform (std::make_shared<ISFLayerTransform>())
{
}

TextRenderer::~TextRenderer() = default;

void TextRenderer::setFontName (std::string newFont)
{
    font = newFont;
    // The render-side copy is written on the render queue, where render reads it. shared_from_this
    // needs the source to be held by a shared_ptr already.
    renderQueue().asyncWeak (shared_from_this(), [newFont = std::move (newFont)] (TextRenderer& source) {
        source.renderFont = newFont;
    });
}

std::shared_ptr<FrameBuffer> TextRenderer::render (std::shared_ptr<FrameBuffer> input, const TrackModulation* track,
                                                   const RenderProject& project, const RenderSize& size)
{
    if (track == nullptr)
        return input;

    auto& player = list->autoplay();
    player.faderTick (*track);
    if (player.isTimeActive())
        player.timeTick (project.clock().continousTime());

    const auto item = list->threadCurrentSource();
    if (item == nullptr)
        return input;

    // Whole pixels, so 1279.6 becomes 1280: the item compares its last drawing's size with these
    // integers to decide whether to draw again.
    const auto width = static_cast<int> (std::lround (size.width));
    const auto height = static_cast<int> (std::lround (size.height));
    auto picture = item->render (renderFont, width, height, project);
    if (picture == nullptr)
        return input;
    return transform->render (std::move (picture), track, project, size);
}

//==============================================================================
Json JsonCoder<TextRenderer>::encode (const TextRenderer& source)
{
    Json object = Json::object();
    object["text"] = source.label;
    object["font_name"] = source.font.get();
    object["text_value"] = JsonCoder<TextSelectValue>::encode (*source.list);
    try
    {
        object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*source.transform);
    }
    catch (const EncodingError& error)
    {
        throw error.within (std::string ("layer_transform"));
    }
    return object;
}

void JsonCoder<TextRenderer>::decodeInto (TextRenderer& source, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    // Everything is read into locals first, so a failure here leaves the source as it was.
    auto [text, font, transform] = decodeGuarded<JsonCoder<TextRenderer>> (path, [&] {
        return std::tuple { decodeMember<std::string> (json, "text", path), decodeMember<std::string> (json, "font_name", path),
                            decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path) };
    });

    std::shared_ptr<TextSelectValue> list;
    try
    {
        list = decodeMemberIfPresent<std::shared_ptr<TextSelectValue>> (json, "text_value", path).value_or (nullptr);
    }
    catch (const DecodingError&)
    {
        // An unreadable list gives way to one item holding the source's text.
    }
    if (list == nullptr)
        list = TextSelectValue::create ({ std::make_shared<TextValueWrapper> (text) });

    // A decoded list selected its item before it had this owner, so the label comes from "text"
    // and not from that selection.
    source.label = std::move (text);
    source.setFontName (std::move (font));
    if (transform.has_value())
        source.transform = std::move (*transform);
    source.list = std::move (list);
    source.list->setDelegate (source.weak_from_this());
}

} // namespace qv
