#pragma once

#include "platform/audiounit/AudioTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class AUParameterTree;

enum class AUParameterUnit : std::uint32_t
{
    generic = 0,
    indexed = 1,
    boolean = 2,
    percent = 3,
    seconds = 4,
};

namespace AUParameterFlags {
inline constexpr std::uint32_t isReadable = 0x40000000u;
inline constexpr std::uint32_t isWritable = 0x80000000u;
} // namespace AUParameterFlags

enum class AUParameterAutomationEventType : std::uint8_t
{
    value = 0,
    touch = 1,
    release = 2,
};

// Names one observer of a parameter; 0 names none.
using AUParameterObserverToken = std::uint64_t;
using AUParameterObserver = std::function<void (AUParameterAddress address, AUValue value)>;

// A node of a host parameter tree: a parameter or a group. Immutable after creation but for
// the parameter values.
class AUParameterNode
{
public:
    AUParameterNode (std::string identifier, std::string displayName);
    virtual ~AUParameterNode() = default;

    AUParameterNode (const AUParameterNode&) = delete;
    AUParameterNode& operator= (const AUParameterNode&) = delete;

    const std::string& identifier() const noexcept { return nodeIdentifier; }
    const std::string& displayName() const noexcept { return nodeDisplayName; }

    // A one-line description for messages: kind, identifier and name.
    virtual std::string description() const;

private:
    std::string nodeIdentifier;
    std::string nodeDisplayName;
};

// The attributes of a parameter, fixed when it is made.
struct AUParameterAttributes
{
    AUParameterAddress address = 0;
    AUValue minValue = 0.0f;
    AUValue maxValue = 1.0f;
    AUParameterUnit unit = AUParameterUnit::generic;
    std::optional<std::string> unitName;
    std::uint32_t flags = AUParameterFlags::isReadable | AUParameterFlags::isWritable;
    std::optional<std::vector<std::string>> valueStrings;
    std::optional<std::vector<AUParameterAddress>> dependentParameters;
};

// One host parameter. Its value lives with the implementor (the unit's kernel) once the
// parameter belongs to a tree with value callbacks. Thread-safe: the host may set it from any
// thread, the audio thread included (hostSetValue); observers are called on the thread that
// sets the value, or on the message thread for host values (AUParameterTree::deliverHostChanges).
class AUParameter final : public AUParameterNode
{
public:
    AUParameter (std::string identifier, std::string displayName, AUParameterAttributes attributes);

    AUParameterAddress address() const noexcept { return attributes.address; }
    AUValue minValue() const noexcept { return attributes.minValue; }
    AUValue maxValue() const noexcept { return attributes.maxValue; }
    AUParameterUnit unit() const noexcept { return attributes.unit; }
    const std::optional<std::string>& unitName() const noexcept { return attributes.unitName; }
    std::uint32_t flags() const noexcept { return attributes.flags; }
    const std::optional<std::vector<std::string>>& valueStrings() const noexcept { return attributes.valueStrings; }
    const std::optional<std::vector<AUParameterAddress>>& dependentParameters() const noexcept { return attributes.dependentParameters; }

    // The current value, read through the implementor's value provider when there is one.
    AUValue value() const;

    // Sets the value: the implementor stores it, then every observer hears of it.
    void setValue (AUValue newValue);

    // Sets the value as an automation event: the implementor stores it, every observer but the
    // originator hears of it, and the host receives the event (touch, value or release).
    void setValue (AUValue newValue, AUParameterObserverToken originator, std::uint64_t hostTime,
                   AUParameterAutomationEventType eventType);

    // A value from the host, on any thread: the implementor stores it at once; observers hear
    // of it at the tree's next deliverHostChanges. Never allocates, locks or blocks.
    void hostSetValue (AUValue newValue) noexcept;

    // Stores a restored value in the implementor without telling anyone; the unit announces
    // all restored values together afterwards.
    void restoreValue (AUValue newValue);

    // The value as text, through the implementor's callback; the current value when none is given.
    std::string stringFromValue (const AUValue* valueOrCurrent = nullptr) const;

    [[nodiscard]] AUParameterObserverToken addObserver (AUParameterObserver observer);
    void removeObserver (AUParameterObserverToken token);

    std::string description() const override;

private:
    friend class AUParameterTree;

    void store (AUValue newValue);
    void notifyObservers (AUValue newValue, AUParameterObserverToken except);
    bool takePendingHostChange() noexcept { return hostChangePending.exchange (false); }

    AUParameterAttributes attributes;
    AUParameterTree* tree = nullptr;
    std::atomic<AUValue> storedValue { 0.0f };
    std::atomic<bool> hostChangePending { false };

    std::mutex observersMutex;
    std::vector<std::pair<AUParameterObserverToken, std::shared_ptr<AUParameterObserver>>> observers;
    AUParameterObserverToken lastToken = 0;
};

// A named group of parameters and groups, in order.
class AUParameterGroup : public AUParameterNode
{
public:
    AUParameterGroup (std::string identifier, std::string displayName,
                      std::vector<std::unique_ptr<AUParameterNode>> children);

    const std::vector<std::unique_ptr<AUParameterNode>>& children() const noexcept { return nodeChildren; }

    // Every parameter below this group, depth first, in the children's order.
    std::vector<AUParameter*> allParameters() const;

    std::string description() const override;

private:
    std::vector<std::unique_ptr<AUParameterNode>> nodeChildren;
};

// The root of a unit's parameters, with the implementor's callbacks that store, provide and
// format values, and the link that sends automation events to the host. Install the callbacks
// before the tree is shared with other threads.
class AUParameterTree final : public AUParameterGroup
{
public:
    using ValueObserver = std::function<void (const AUParameter&, AUValue)>;
    using ValueProvider = std::function<AUValue (const AUParameter&)>;
    using StringFromValue = std::function<std::string (const AUParameter&, const AUValue*)>;
    using HostAutomationSink = std::function<void (const AUParameter&, AUValue, AUParameterAutomationEventType)>;

    explicit AUParameterTree (std::vector<std::unique_ptr<AUParameterNode>> children);

    void setImplementorValueObserver (ValueObserver observer) { implementorValueObserver = std::move (observer); }
    void setImplementorValueProvider (ValueProvider provider) { implementorValueProvider = std::move (provider); }
    void setImplementorStringFromValueCallback (StringFromValue callback) { implementorStringFromValue = std::move (callback); }
    void setHostAutomationSink (HostAutomationSink sink) { hostAutomationSink = std::move (sink); }

    // The parameters in tree order, gathered once.
    const std::vector<AUParameter*>& parameters() const noexcept { return flattened; }

    AUParameter* parameterWithAddress (AUParameterAddress address) const noexcept;
    AUParameter* parameterWithIdentifier (const std::string& identifier) const noexcept;

    // Announces to their observers the values that the host set since the last call.
    // Call on the message thread.
    void deliverHostChanges();

private:
    friend class AUParameter;

    ValueObserver implementorValueObserver;
    ValueProvider implementorValueProvider;
    StringFromValue implementorStringFromValue;
    HostAutomationSink hostAutomationSink;
    std::vector<AUParameter*> flattened;
    std::atomic<bool> anyHostChangePending { false };
};

} // namespace qv
