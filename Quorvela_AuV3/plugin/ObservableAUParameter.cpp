/*
 * Mirrors a host parameter tree in objects that views can subscribe to, and carries values both
 * ways. Groups build their children recursively and answer lookups by identifier. A host change
 * arrives through the platform observer, is posted to the main queue and ends in receiveHostValue;
 * a program change enters at setValue, is published and then sent to the platform parameter. Both
 * paths share the editing state, which decides whether a host value is taken and which automation
 * event goes out.
 */
#include "plugin/ObservableAUParameter.h"

#include "platform/Console.h"

#include <stdexcept>

namespace qv {

std::shared_ptr<ObservableAUParameterNode> ObservableAUParameterNode::child (std::string_view) const
{
    throw std::logic_error ("Calling subscript is only supported on ObservableAUParameterGroups, you called it on "
                            + description());
}

namespace {

// The child of the node, as the kind the caller asked for.
template <class Kind>
std::shared_ptr<Kind> childOfKind (const ObservableAUParameterNode& node, std::string_view identifier)
{
    // A group's child() throws for an identifier it lacks, so a null result here means the node
    // exists but is of the other kind.
    auto found = std::dynamic_pointer_cast<Kind> (node.child (identifier));
    if (found == nullptr)
        throw std::logic_error ("Parameter node named " + std::string (identifier)
                                + " cannot be converted to the requested type");
    return found;
}

} // namespace

std::shared_ptr<ObservableAUParameter> ObservableAUParameterNode::parameter (std::string_view identifier) const
{
    return childOfKind<ObservableAUParameter> (*this, identifier);
}

std::shared_ptr<ObservableAUParameterGroup> ObservableAUParameterNode::group (std::string_view identifier) const
{
    return childOfKind<ObservableAUParameterGroup> (*this, identifier);
}

//==============================================================================
std::shared_ptr<ObservableAUParameterGroup> ObservableAUParameterGroup::create (std::shared_ptr<const AUParameterGroup> group,
                                                                                MainQueue& mainQueue)
{
    auto mirror = std::make_shared<ObservableAUParameterGroup>();
    mirror->identifier = group->identifier();

    // The map orders children by identifier, not by their place in the tree: color comes before
    // fader_1 although the table declares it later. Nested groups go through this same function
    // with the same queue.
    for (const auto& node : group->children())
    {
        std::shared_ptr<ObservableAUParameterNode> wrapper;
        // Children share their owner's lifetime, so a weak reference to a child expires with it.
        if (auto* platformParameter = dynamic_cast<AUParameter*> (node.get()))
            wrapper = ObservableAUParameter::create (std::shared_ptr<AUParameter> (group, platformParameter), mainQueue);
        else if (const auto* platformGroup = dynamic_cast<const AUParameterGroup*> (node.get()))
            wrapper = create (std::shared_ptr<const AUParameterGroup> (group, platformGroup), mainQueue);
        else
            throw std::logic_error ("Unexpected AUParameterNode subclass");

        // A later child with the same identifier replaces an earlier one.
        mirror->nodes[node->identifier()] = std::move (wrapper);
    }
    return mirror;
}

std::shared_ptr<ObservableAUParameterNode> ObservableAUParameterGroup::child (std::string_view childIdentifier) const
{
    if (nodes.empty())
        throw std::logic_error ("This group has no children");

    const auto found = nodes.find (std::string (childIdentifier));
    if (found != nodes.end())
        return found->second;

    std::string known;
    for (const auto& [name, node] : nodes)
        known += (known.empty() ? "" : "\n") + name;
    consoleLine ("Parameter Group " + description() + " doesn't have a child node named " + std::string (childIdentifier)
                 + ", did you mean one of: \n " + known);
    throw std::logic_error ("Parameter Group " + description() + " doesn't have a child node named "
                            + std::string (childIdentifier));
}

std::string ObservableAUParameterGroup::description() const
{
    return "ObservableAUParameterGroup \"" + identifier + "\"";
}

//==============================================================================
std::shared_ptr<ObservableAUParameter> ObservableAUParameter::create (std::shared_ptr<AUParameter> parameter, MainQueue& mainQueue)
{
    auto wrapper = std::make_shared<ObservableAUParameter> (ConstructionKey(), parameter, mainQueue);

    // The callback holds the wrapper weakly: a strong pointer kept by the platform parameter would
    // keep the wrapper alive, and its destructor, which removes the observer, would not run.
    wrapper->observerToken = parameter->addObserver ([weakWrapper = std::weak_ptr<ObservableAUParameter> (wrapper)]
                                                     (AUParameterAddress address, AUValue value)
    {
        // Runs on whatever thread changed the value; the wrapper is touched on the main queue only.
        const auto self = weakWrapper.lock();
        if (self == nullptr)
            return;
        const auto platform = self->wrapped.lock();
        if (platform == nullptr || platform->address() != address)
            return;

        // The queued task holds only the weak pointer too, so a wrapper destroyed before the queue
        // gets to it is skipped.
        self->queue.post ([weakWrapper, value]
        {
            if (const auto target = weakWrapper.lock())
                target->receiveHostValue (value);
        });
    });
    return wrapper;
}

// Range, name and unit are copied once, so they stay readable after the platform parameter is
// gone. The parameter must not be null, as it is read right here.
ObservableAUParameter::ObservableAUParameter (ConstructionKey, std::shared_ptr<AUParameter> parameter, MainQueue& mainQueue)
    : wrapped (parameter),
      queue (mainQueue),
      minimum (parameter->minValue()),
      maximum (parameter->maxValue()),
      name (parameter->displayName()),
      parameterUnit (parameter->unit()),
      publishedValue (parameter->value())
{
}

ObservableAUParameter::~ObservableAUParameter()
{
    if (const auto platform = wrapped.lock())
        platform->removeObserver (observerToken);
}

void ObservableAUParameter::receiveHostValue (float hostValue)
{
    // While the user edits, the user's gesture wins over the host.
    if (state != EditingState::inactive)
        return;
    // Marks the value as the host's, so that setValue publishes it and returns before the send. A
    // host value that arrives during an edit is dropped above, not kept for later.
    state = EditingState::hostUpdate;
    setValue (hostValue);
    state = EditingState::inactive;
}

void ObservableAUParameter::setValue (float newValue)
{
    publishedValue.set (newValue);

    if (state == EditingState::hostUpdate)
        return;

    // One gesture runs through began, active, ended and inactive. After began, setValue (30) sends
    // a touch and moves to active; setValue (40) then sends a plain value; after ended, setValue
    // (40) sends the release and returns to inactive. The release thus needs one more setValue
    // call after ended, and until it comes host values stay ignored.
    auto eventType = AUParameterAutomationEventType::value;
    if (state == EditingState::began)
    {
        eventType = AUParameterAutomationEventType::touch;
        state = EditingState::active;
    }
    else if (state == EditingState::ended)
    {
        eventType = AUParameterAutomationEventType::release;
        state = EditingState::inactive;
    }

    // This wrapper's own token as originator: its own observer does not hear the change.
    if (const auto platform = wrapped.lock())
        platform->setValue (newValue, observerToken, 0, eventType);
}

std::string ObservableAUParameter::description() const
{
    return "ObservableAUParameter \"" + name + "\"";
}

} // namespace qv
