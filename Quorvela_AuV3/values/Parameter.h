#pragma once

#include "platform/coding/JsonCoder.h"
#include "platform/coding/Uuid.h"
#include "values/ISFInputDescription.h"
#include "values/ParameterType.h"
#include "values/ParameterValue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One named input of an effect's shader with the value object that drives it. The name, type and
// value object are fixed once made; the value object changes inside. Made on the main thread;
// the render thread reads the value when it pushes parameters into the shader. Held by
// std::shared_ptr.
class Parameter final
{
public:
    // The state decoding starts from: a new id, an unnamed Boolean.
    Parameter();
    Parameter (std::string name, ParameterType type, ParameterValue value);

    Parameter (const Parameter&) = delete;
    Parameter& operator= (const Parameter&) = delete;

    // New whenever a parameter is made or decoded; never saved.
    const Uuid& id() const noexcept { return identity; }
    // The shader input's name, under which the value is pushed.
    const std::string& name() const noexcept { return inputName; }
    ParameterType type() const noexcept { return kind; }
    const ParameterValue& value() const noexcept { return payload; }
    // False for every parameter made or decoded here; never saved.
    std::optional<bool> hidden() const noexcept { return isHidden; }

    // The VALUES a long input sends for its labels, by index; none when the input gives none (the
    // shader then receives the index). Taken from the input; not saved, so whoever loads the shader
    // sets it again from the shader's inputs.
    const std::optional<std::vector<std::int64_t>>& isfValues() const noexcept { return longValues; }
    void setIsfValues (std::optional<std::vector<std::int64_t>> values) { longValues = std::move (values); }

    // The parameter of one shader input, or none for an input that gets no control (events,
    // points, audio, the main "inputImage", a long without labels).
    static std::shared_ptr<Parameter> fromISFAttrib (const ISFInputDescription& input);
    // One parameter per usable input, in the inputs' order.
    static std::vector<std::shared_ptr<Parameter>> parameters (std::span<const ISFInputDescription> inputs);
    static std::shared_ptr<Parameter> boolParameter (std::string name, bool isOn);

    // Parameters are the same parameter when their ids are; the hash is that of the value alone.
    bool operator== (const Parameter& other) const noexcept { return identity == other.identity; }
    std::size_t hashValue() const noexcept;

private:
    friend struct JsonCoder<Parameter>;

    Uuid identity = Uuid::random();
    std::string inputName;
    ParameterType kind = ParameterType::bool_;
    ParameterValue payload;
    std::optional<bool> isHidden = false;
    std::optional<std::vector<std::int64_t>> longValues;
};

// {"name", "type", "value"}, all required. A failure inside prints "Errror <error>" and throws
// "Wrong type for Param"; a value that is no object fails as it is. Main thread.
template <>
struct JsonCoder<Parameter>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for Param";
    static constexpr std::string_view consoleTag = "Errror";

    static Json encode (const Parameter& parameter);
    static void decodeInto (Parameter& parameter, const Json& json, const CodingPath& path);
};

} // namespace qv
