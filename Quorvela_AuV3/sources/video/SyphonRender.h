#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "platform/dispatch/Published.h"
#include "render/chain/LayerSource.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class FrameShareClient;
class GPUBuffer;

// A frame server another program (or another instance) publishes, as a layer chooses it: the
// publishing application's name and the server's own, which is how a stored choice finds the
// server again. The frame-share directory names each server once, so its name is the
// application's and a server without a name of its own has none. A value; any thread.
struct SyphonServer
{
    Uuid id = Uuid::random();
    std::string app;
    std::optional<std::string> server;
    // The directory's id of the live server; empty in a record read from a project.
    std::string serverId;

    bool operator== (const SyphonServer& other) const noexcept { return id == other.id; }
    // Same application and server names (two absent names agree).
    bool sameNames (const SyphonServer& other) const noexcept { return app == other.app && server == other.server; }
};

// The source of a frame-share input layer: the frames another program publishes through a frame
// server, matched by name, placed by its layer transform at the global render size. The choice
// and the server list belong to the main thread; the client is made, read and released on the
// render thread alone, which takes the server to connect to through an atomic copy. Held by
// std::shared_ptr.
class SyphonRender final : public LayerSource
{
public:
    SyphonRender();
    ~SyphonRender() override;

    //==============================================================================
    // Main thread.

    const Published<std::optional<SyphonServer>>& selectedServer() const noexcept { return chosen; }
    // Stores the choice and connects to it.
    void setSelectedServer (std::optional<SyphonServer> server);
    const Published<std::vector<SyphonServer>>& availableServers() const noexcept { return servers; }
    // Lists the live servers of the frame-share directory.
    void refreshServers();
    // Refreshes the list and connects to the first live server with the chosen names (none when
    // nothing is chosen or nothing matches).
    void connectClient();

    //==============================================================================
    // LayerSource.
    RendererKind kind() const noexcept override { return RendererKind::syphon; }
    std::string name() const override { return "Syphon"; }
    std::size_t hashValue() const noexcept override;
    bool sameIdentity (const LayerSource& other) const noexcept override { return this == &other; }
    Json encode() const override;
    std::shared_ptr<ISFLayerTransform> layerTransform() const override { return transform; }

    // Render thread: the server's newest frame (the last one while no newer has come) through the
    // layer transform at the global render size; none without a connected server or a frame.
    std::shared_ptr<FrameBuffer> render (const TrackModulation* track, const RenderProject& project,
                                         const RenderSize& size) override;
    // Render thread: whether a client is connected.
    bool isConnected() const noexcept { return client != nullptr; }

private:
    friend struct JsonCoder<SyphonRender>;

    Uuid identity = Uuid::random();
    std::shared_ptr<ISFLayerTransform> transform;
    Published<std::optional<SyphonServer>> chosen;
    Published<std::vector<SyphonServer>> servers;
    // The id of the server to connect to; empty for none.
    std::atomic<std::shared_ptr<const std::string>> target;

    // Render side.
    std::unique_ptr<FrameShareClient> client;
    std::string connectedId;
    std::shared_ptr<GPUBuffer> lastBuffer;
    std::vector<std::uint8_t> upright;
};

// {"app", "server"}: "app" required, "server" read when it is a string. A failed "app" prints
// "Syphon Server Decode Error <error>" and throws typeMismatch "Wrong type SyphonServer".
template <>
struct JsonCoder<SyphonServer>
{
    static constexpr std::string_view mismatchDescription = "Wrong type SyphonServer";
    static constexpr std::string_view consoleTag = "Syphon Server Decode Error";

    static Json encode (const SyphonServer& server);
    static SyphonServer decode (const Json& json, const CodingPath& path);
};

// {"selected_server" (only when chosen), "layer_transform"}. An unreadable server reads as none
// chosen; a failed "layer_transform" prints "Syphon Layer Decode Error <error>" and throws
// typeMismatch "Wrong type SyphonRender". Reading connects to a live server of the stored names.
template <>
struct JsonCoder<SyphonRender>
{
    static constexpr std::string_view mismatchDescription = "Wrong type SyphonRender";
    static constexpr std::string_view consoleTag = "Syphon Layer Decode Error";

    static Json encode (const SyphonRender& renderer);
    static void decodeInto (SyphonRender& renderer, const Json& json, const CodingPath& path);
};

} // namespace qv
