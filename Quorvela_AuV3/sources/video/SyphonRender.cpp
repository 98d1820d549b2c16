/*
 * Draws the frames another program shares as a layer's picture. The main thread looks up the
 * chosen names in the live directory and leaves the resulting id in an atomic; the render thread
 * compares that id with the one it last acted on and swaps its client when they differ. Each
 * render then copies the newest frame upside down into a reused byte buffer, uploads it to a
 * pooled GPU buffer and runs it through the layer transform. A frame-share error is printed, not
 * passed on.
 */
#include "sources/video/SyphonRender.h"

#include "platform/Console.h"
#include "platform/coding/JsonSchema.h"
#include "platform/frameshare/FrameShareClient.h"
#include "platform/frameshare/FrameShareDirectory.h"
#include "platform/frameshare/FrameShareError.h"
#include "render/gpu/GPUBuffer.h"
#include "render/gpu/GPUBufferPool.h"
#include "render/gpu/ISFRenderKit.h"
#include "render/gpu/RenderProject.h"
#include "render/loop/SharedRenderSettings.h"
#include "render/passes/ISFLayerTransform.h"

#include <cstring>
#include <functional>

namespace qv {

SyphonRender::SyphonRender() : transform (std::make_shared<ISFLayerTransform>()) {}

SyphonRender::~SyphonRender() = default;

void SyphonRender::setSelectedServer (std::optional<SyphonServer> server)
{
    chosen = std::move (server);
    connectClient();
}

void SyphonRender::refreshServers()
{
    // The list is built aside and published once at the end. After an error it holds only what was
    // gathered before the error, so the earlier list does not survive a failed lookup.
    std::vector<SyphonServer> live;
    try
    {
        for (const auto& each : FrameShareDirectory().servers())
        {
            SyphonServer record;
            record.app = each.name;
            record.serverId = each.id;
            live.push_back (std::move (record));
        }
    }
    catch (const FrameShareError& error)
    {
        consoleLine (error.what());
    }
    servers = std::move (live);
}

void SyphonRender::connectClient()
{
    // Ids belong to live servers, so the list is read anew before the names are matched. Without a
    // match the id stays empty, which makes render drop its client.
    refreshServers();
    std::string id;
    if (chosen.get().has_value())
        for (const auto& each : servers.get())
            if (each.sameNames (*chosen.get()))
            {
                id = each.serverId;
                break;
            }
    // A fresh immutable string is swapped in whole, so the render thread can go on reading the one
    // it loaded.
    target.store (std::make_shared<const std::string> (std::move (id)));
}

std::size_t SyphonRender::hashValue() const noexcept
{
    // Hashes the address because sameIdentity compares addresses; the two must agree.
    return std::hash<const void*> {} (this);
}

Json SyphonRender::encode() const
{
    return JsonCoder<SyphonRender>::encode (*this);
}

std::shared_ptr<FrameBuffer> SyphonRender::render (const TrackModulation* track, const RenderProject& project,
                                                   const RenderSize&)
{
    // The client follows the chosen server here, so only this thread ever touches it.
    if (const auto wanted = target.load(); wanted != nullptr && *wanted != connectedId)
    {
        client.reset();
        // The old server's last picture goes too, or it would still be drawn while the new server
        // has no frame yet.
        lastBuffer.reset();
        // Set before the attempt, so a failed connection is not tried again on every frame; a
        // different id starts the next attempt.
        connectedId = *wanted;
        if (! connectedId.empty())
            try
            {
                client = std::make_unique<FrameShareClient> (connectedId);
            }
            catch (const FrameShareError& error)
            {
                consoleLine (error.what());
            }
    }
    if (client == nullptr)
        return nullptr;
    auto* pool = project.renderKit().bufferPool();
    if (pool == nullptr)
        return nullptr;

    try
    {
        // A look the server overwrote meanwhile is run again, so it only copies; the picture is
        // uploaded once the copy is known whole, never a copy of two frames mixed.
        std::uint32_t width = 0, height = 0;
        const bool whole = client->view ([&] (const SharedFrameView& frame) {
            const auto rowBytes = static_cast<std::size_t> (frame.width) * 4;
            // The member keeps its memory from frame to frame, so frames of one size allocate
            // once. With a height of 3, the loop below fills row 0 from source row 2, row 1 from
            // row 1 and row 2 from row 0.
            upright.resize (frame.pixels.size());
            // The server's rows come top first; GL takes the bottom one first.
            for (std::uint32_t row = 0; row < frame.height; ++row)
                std::memcpy (upright.data() + row * rowBytes, frame.pixels.data() + (frame.height - 1 - row) * rowBytes, rowBytes);
            width = frame.width;
            height = frame.height;
        });
        // Without a whole frame the previous buffer stays and is drawn again.
        if (whole)
        {
            auto buffer = pool->allocate (static_cast<int> (width), static_cast<int> (height), PixelFormat::rgba8);
            // The pixels go only into a buffer of exactly the frame's size; with another size the
            // previous picture stays.
            if (buffer->width() == static_cast<int> (width) && buffer->height() == static_cast<int> (height))
            {
                buffer->upload (upright);
                lastBuffer = std::move (buffer);
            }
        }
    }
    catch (const FrameShareError& error)
    {
        consoleLine (error.what());
        // Both are dropped, so the layer draws nothing from here on instead of freezing on the
        // last picture.
        client.reset();
        lastBuffer.reset();
    }
    if (lastBuffer == nullptr)
        return nullptr;
    return transform->render (lastBuffer, track, project, sharedRenderSize());
}

//==============================================================================
Json JsonCoder<SyphonServer>::encode (const SyphonServer& server)
{
    // The record's id and serverId are not written: the first is random for each record and the
    // second holds only for a live server.
    Json object = Json::object();
    object["app"] = server.app;
    if (server.server.has_value())
        object["server"] = *server.server;
    return object;
}

SyphonServer JsonCoder<SyphonServer>::decode (const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    return decodeGuarded<JsonCoder<SyphonServer>> (path, [&] {
        SyphonServer server;
        server.app = decodeMember<std::string> (json, "app", path);
        // A "server" of another type counts as absent rather than failing the record.
        if (const auto* found = detail::findMember (json.get_ref<const Json::object_t&>(), "server");
            found != nullptr && found->is_string())
            server.server = found->get<std::string>();
        return server;
    });
}

Json JsonCoder<SyphonRender>::encode (const SyphonRender& renderer)
{
    Json object = Json::object();
    if (renderer.chosen.get().has_value())
        object["selected_server"] = JsonCoder<SyphonServer>::encode (*renderer.chosen.get());
    object["layer_transform"] = JsonCoder<ISFLayerTransform>::encode (*renderer.transform);
    return object;
}

void JsonCoder<SyphonRender>::decodeInto (SyphonRender& renderer, const Json& json, const CodingPath& path)
{
    requireObject (json, path);
    std::optional<SyphonServer> server;
    try
    {
        server = decodeMemberIfPresent<SyphonServer> (json, "selected_server", path);
    }
    catch (const DecodingError&)
    {
        // An unreadable server leaves none chosen.
    }
    decodeGuarded<JsonCoder<SyphonRender>> (path, [&] {
        if (auto transform = decodeMemberIfPresent<std::shared_ptr<ISFLayerTransform>> (json, "layer_transform", path))
            renderer.transform = std::move (*transform);
    });
    // Assigned after the guarded part, so a failed transform throws before the stored choice
    // changes.
    renderer.chosen = std::move (server);
    renderer.connectClient();
}

} // namespace qv
