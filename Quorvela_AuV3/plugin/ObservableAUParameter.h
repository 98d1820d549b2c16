#pragma once

#include "platform/audiounit/AUParameter.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "values/HostParameters.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class ObservableAUParameter;
class ObservableAUParameterGroup;

// A node of the observable mirror of the host parameter tree. Children are looked up by
// identifier; asking for one that the tree lacks is a programming error and throws
// std::logic_error. Lives on the message thread.
class ObservableAUParameterNode
{
public:
    virtual ~ObservableAUParameterNode() = default;

    virtual std::string description() const = 0;

    // The child of a group; any other node cannot be asked.
    virtual std::shared_ptr<ObservableAUParameterNode> child (std::string_view identifier) const;

    // The child as a parameter; a group of that name cannot be converted.
    std::shared_ptr<ObservableAUParameter> parameter (std::string_view identifier) const;
    std::shared_ptr<ObservableAUParameterGroup> group (std::string_view identifier) const;
};

// A group of the mirror: its children by identifier.
class ObservableAUParameterGroup final : public ObservableAUParameterNode
{
public:
    // Mirrors a platform group; the platform nodes are held weakly through their owner.
    static std::shared_ptr<ObservableAUParameterGroup> create (std::shared_ptr<const AUParameterGroup> group,
                                                               MainQueue& mainQueue = MainQueue::shared());

    const std::map<std::string, std::shared_ptr<ObservableAUParameterNode>>& children() const noexcept { return nodes; }

    std::shared_ptr<ObservableAUParameterNode> child (std::string_view identifier) const override;
    std::string description() const override;

private:
    std::string identifier;
    std::map<std::string, std::shared_ptr<ObservableAUParameterNode>> nodes;
};

// One host parameter as the views and the model see it: a published value that follows the
// host on the message thread and, when the program changes it, goes back to the host with the
// right automation gesture, never echoing the host's own values back. Message thread only.
class ObservableAUParameter final : public ObservableAUParameterNode,
                                    public HostParameter,
                                    public std::enable_shared_from_this<ObservableAUParameter>
{
public:
    using EditingState = HostParameter::EditingState;

    // Wraps the parameter (held weakly) and observes it; host values arrive through the queue.
    static std::shared_ptr<ObservableAUParameter> create (std::shared_ptr<AUParameter> parameter,
                                                          MainQueue& mainQueue = MainQueue::shared());
    ~ObservableAUParameter() override;

    float value() const noexcept override { return publishedValue.get(); }

    // Sets the value and sends it to the host as the editing state says: a touch after began,
    // a release after ended, a plain value otherwise; nothing during a host update.
    void setValue (float newValue) override;

    [[nodiscard]] Subscription subscribe (std::function<void (const float&)> onChange)
    {
        return publishedValue.subscribe (std::move (onChange));
    }

    EditingState editingState() const noexcept override { return state; }
    void setEditingState (EditingState newState) noexcept override { state = newState; }

    float min() const noexcept { return minimum; }
    float max() const noexcept { return maximum; }
    const std::string& displayName() const noexcept { return name; }
    // Not taken from the parameter: 0.
    float defaultValue() const noexcept { return 0.0f; }
    AUParameterUnit unit() const noexcept { return parameterUnit; }

    // The wrapped parameter, while it exists.
    std::shared_ptr<AUParameter> platformParameter() const { return wrapped.lock(); }

    std::string description() const override;

private:
    // Only create() makes wrappers: it must register the observer once the wrapper is shared.
    struct ConstructionKey
    {
        explicit ConstructionKey() = default;
    };

public:
    ObservableAUParameter (ConstructionKey, std::shared_ptr<AUParameter> parameter, MainQueue& mainQueue);

private:
    void receiveHostValue (float hostValue);

    std::weak_ptr<AUParameter> wrapped;
    MainQueue& queue;
    AUParameterObserverToken observerToken = 0;
    EditingState state = EditingState::inactive;
    float minimum;
    float maximum;
    std::string name;
    AUParameterUnit parameterUnit;
    Published<float> publishedValue;
};

} // namespace qv
