#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/dispatch/Published.h"
#include "platform/frameshare/FrameShareServer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qv {

// The frame output switch and the frame server it runs. While output is on, a server named
// "Quorvela" (or the next free name, when another instance has that one) offers the main
// renderer's frames to other programs. The switch and the error belong to the message thread;
// the server is read and published to from the render thread.
class SyphonSettings
{
public:
    using ServerFactory = std::function<std::shared_ptr<FrameShareServer>()>;

    // A server named "Quorvela" in the user's frame-share folder.
    static std::shared_ptr<FrameShareServer> makeDefaultServer();

    explicit SyphonSettings (ServerFactory factory = makeDefaultServer);

    SyphonSettings (const SyphonSettings&) = delete;
    SyphonSettings& operator= (const SyphonSettings&) = delete;

    const Published<bool>& outputEnabled() const noexcept { return enabled; }

    // On: releases any earlier server and starts a new one. A server that cannot start leaves
    // output off and the reason in startError; the switch is announced once, with its final
    // state. Off: releases the server, which leaves the directory at once.
    void setOutputEnabled (bool on);

    // Why the last attempt to turn output on failed; empty after any other change.
    const Published<std::optional<std::string>>& startError() const noexcept { return error; }

    // The running server, or null. Any thread.
    std::shared_ptr<FrameShareServer> syphonServer() const { return server.load (std::memory_order_acquire); }

    // Publishes a frame to the running server, if any, and says whether there was one. Rows may
    // come bottom first, as read back from OpenGL. Called on the render thread only.
    bool publishFrame (std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                       RowOrder order = RowOrder::bottomFirst) const;

private:
    ServerFactory makeServer;
    Published<bool> enabled { false };
    Published<std::optional<std::string>> error;
    std::atomic<std::shared_ptr<FrameShareServer>> server;
};

// {"output_enabled": Bool}. Decoding assigns the switch, so a stored true starts the server.
template <>
struct JsonCoder<SyphonSettings>
{
    static Json encode (const SyphonSettings& settings);
    static void decodeInto (SyphonSettings& settings, const Json& json, const CodingPath& path);
};

} // namespace qv
