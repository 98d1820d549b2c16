/*
 * Turns frame output on and off by creating or dropping a frame server held in an atomic shared
 * pointer. The setter replaces that pointer while the render thread loads it afresh for each
 * frame. Decoded settings go through the same setter.
 */
#include "render/loop/SyphonSettings.h"

#include "platform/coding/JsonSchema.h"
#include "platform/frameshare/FrameShareError.h"

namespace qv {

namespace {

struct SyphonSettingsCoding
{
    static constexpr std::string_view mismatchDescription = "Wrong type for SyphonSettings";
};

} // namespace

std::shared_ptr<FrameShareServer> SyphonSettings::makeDefaultServer()
{
    return std::make_shared<FrameShareServer> ("Quorvela");
}

SyphonSettings::SyphonSettings (ServerFactory factory) : makeServer (std::move (factory)) {}

void SyphonSettings::setOutputEnabled (bool on)
{
    // The old server goes first, so its replacement can take the same name.
    server.store (nullptr, std::memory_order_release);

    std::optional<std::string> failure;
    if (on)
    {
        try
        {
            auto started = makeServer();
            // A null from the factory becomes an exception, so both kinds of failure end in the
            // handler below.
            if (started == nullptr)
                throw FrameShareError ("The frame server did not start");
            server.store (std::move (started), std::memory_order_release);
        }
        catch (const std::exception& reason)
        {
            failure = std::string ("Frame output could not start: ") + reason.what();
            on = false;
        }
    }
    // Stored before the switch, so code reacting to the switch finds the matching reason; without
    // a failure this clears the old one.
    error.set (std::move (failure));
    enabled.set (on);
}

bool SyphonSettings::publishFrame (std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                   RowOrder order) const
{
    // This local reference keeps the server alive until publish returns, even if output is
    // switched off meanwhile.
    const auto running = syphonServer();
    if (running == nullptr)
        return false;
    running->publish (width, height, pixels, order);
    return true;
}

Json JsonCoder<SyphonSettings>::encode (const SyphonSettings& settings)
{
    Json object = Json::object();
    object["output_enabled"] = settings.outputEnabled().get();
    return object;
}

void JsonCoder<SyphonSettings>::decodeInto (SyphonSettings& settings, const Json& json, const CodingPath& path)
{
    const bool on = decodeGuarded<SyphonSettingsCoding> (path, [&] {
        return decodeMemberIfPresent<bool> (json, "output_enabled", path).value_or (false);
    });
    // Reached only once decoding succeeded; a missing key gives false and stops a running server.
    settings.setOutputEnabled (on);
}

} // namespace qv
