#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace qv {

// What produces the frames of a chain item. The name of each kind is also its JSON key.
enum class RendererKind
{
    effect,
    gif,
    externalVideo,
    isf,
    image,
    feedback,
    text,
    mask,
    textureSampler,
    textureResizer,
    scn3d,
    camera,
    syphon,
    empty
};

inline constexpr std::array<std::string_view, 14> rendererKindNames {
    "effect", "gif", "externalVideo", "isf", "image", "feedback", "text",
    "mask", "textureSampler", "textureResizer", "scn3d", "camera", "syphon", "empty"
};

constexpr std::string_view nameOf (RendererKind kind) noexcept
{
    return rendererKindNames[static_cast<std::size_t> (kind)];
}

// The kinds whose payload is a media or generated source, placed by its own layer transform.
constexpr bool isSourceKind (RendererKind kind) noexcept
{
    switch (kind)
    {
        case RendererKind::gif:
        case RendererKind::externalVideo:
        case RendererKind::image:
        case RendererKind::text:
        case RendererKind::mask:
        case RendererKind::scn3d:
        case RendererKind::camera:
        case RendererKind::syphon:
            return true;
        default:
            return false;
    }
}

} // namespace qv
