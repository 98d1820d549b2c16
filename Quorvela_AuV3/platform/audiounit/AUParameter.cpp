/*
 * Implements the parameter tree between the host, the unit's implementor and the observers. A set
 * value goes through store(), which keeps a local copy and hands it to the tree's implementor
 * callback; what differs between the setters is who hears of it afterwards. Values from the host
 * only raise flags, which deliverHostChanges later turns into observer calls. Parameters reach the
 * callbacks through a back pointer that the tree sets when it is built.
 */
#include "platform/audiounit/AUParameter.h"

#include <cmath>
#include <cstdio>

namespace qv {

AUParameterNode::AUParameterNode (std::string identifier, std::string displayName)
    : nodeIdentifier (std::move (identifier)), nodeDisplayName (std::move (displayName))
{
}

std::string AUParameterNode::description() const
{
    return "AUParameterNode " + nodeIdentifier + " \"" + nodeDisplayName + "\"";
}

//==============================================================================
AUParameter::AUParameter (std::string identifier, std::string displayName, AUParameterAttributes parameterAttributes)
    : AUParameterNode (std::move (identifier), std::move (displayName)), attributes (std::move (parameterAttributes))
{
}

AUValue AUParameter::value() const
{
    // With a provider installed, the implementor's value wins and the local copy is not read.
    if (tree != nullptr && tree->implementorValueProvider)
        return tree->implementorValueProvider (*this);
    return storedValue.load (std::memory_order_relaxed);
}

void AUParameter::store (AUValue newValue)
{
    // Relaxed order is enough here, as this atomic publishes no other data; hostSetValue adds the
    // ordering it needs through its flags.
    storedValue.store (newValue, std::memory_order_relaxed);
    if (tree != nullptr && tree->implementorValueObserver)
        tree->implementorValueObserver (*this, newValue);
}

void AUParameter::setValue (AUValue newValue)
{
    store (newValue);
    notifyObservers (newValue, 0);
}

void AUParameter::setValue (AUValue newValue, AUParameterObserverToken originator, std::uint64_t,
                            AUParameterAutomationEventType eventType)
{
    store (newValue);
    // Skipping the originator keeps a control from hearing its own change. Token 0 skips nobody,
    // because issued tokens start at 1.
    notifyObservers (newValue, originator);
    if (tree != nullptr && tree->hostAutomationSink)
        tree->hostAutomationSink (*this, newValue, eventType);
}

void AUParameter::hostSetValue (AUValue newValue) noexcept
{
    store (newValue);
    // The order matters: value, then this flag, then the tree's flag. The release store on the
    // tree's flag pairs with the acquire in deliverHostChanges, so a delivery that sees it also
    // finds this parameter marked and its value stored.
    hostChangePending.store (true, std::memory_order_release);
    if (tree != nullptr)
        tree->anyHostChangePending.store (true, std::memory_order_release);
}

void AUParameter::restoreValue (AUValue newValue)
{
    store (newValue);
}

std::string AUParameter::stringFromValue (const AUValue* valueOrCurrent) const
{
    // The pointer is passed on as it came, so the callback must handle null as a request for the
    // current value.
    if (tree != nullptr && tree->implementorStringFromValue)
        return tree->implementorStringFromValue (*this, valueOrCurrent);

    char text[64];
    std::snprintf (text, sizeof (text), "%g", static_cast<double> (valueOrCurrent != nullptr ? *valueOrCurrent : value()));
    return text;
}

AUParameterObserverToken AUParameter::addObserver (AUParameterObserver observer)
{
    const std::lock_guard lock (observersMutex);
    // The increment comes first, so the first token is 1 and 0 stays free to mean none. Shared
    // ownership keeps a function alive while notifyObservers is calling it, even if it is removed
    // meanwhile.
    observers.emplace_back (++lastToken, std::make_shared<AUParameterObserver> (std::move (observer)));
    return lastToken;
}

void AUParameter::removeObserver (AUParameterObserverToken token)
{
    const std::lock_guard lock (observersMutex);
    std::erase_if (observers, [token] (const auto& entry) { return entry.first == token; });
}

void AUParameter::notifyObservers (AUValue newValue, AUParameterObserverToken except)
{
    // Works on a copy of the list, so an observer removed after the copy was taken may still be
    // called once.
    std::vector<std::shared_ptr<AUParameterObserver>> receivers;
    {
        const std::lock_guard lock (observersMutex);
        for (const auto& [token, observer] : observers)
            if (token != except)
                receivers.push_back (observer);
    }
    // Called outside the lock: an observer may add or remove observers.
    for (const auto& observer : receivers)
        (*observer) (attributes.address, newValue);
}

std::string AUParameter::description() const
{
    return "AUParameter " + identifier() + " \"" + displayName() + "\" address " + std::to_string (attributes.address);
}

//==============================================================================
AUParameterGroup::AUParameterGroup (std::string identifier, std::string displayName,
                                    std::vector<std::unique_ptr<AUParameterNode>> children)
    : AUParameterNode (std::move (identifier), std::move (displayName)), nodeChildren (std::move (children))
{
}

std::vector<AUParameter*> AUParameterGroup::allParameters() const
{
    // Groups are expanded in place: children A, a group of B and C, then D give A, B, C, D.
    std::vector<AUParameter*> result;
    for (const auto& child : nodeChildren)
    {
        if (auto* parameter = dynamic_cast<AUParameter*> (child.get()))
            result.push_back (parameter);
        else if (const auto* group = dynamic_cast<const AUParameterGroup*> (child.get()))
        {
            const auto below = group->allParameters();
            result.insert (result.end(), below.begin(), below.end());
        }
    }
    return result;
}

std::string AUParameterGroup::description() const
{
    return "AUParameterGroup " + identifier() + " \"" + displayName() + "\" with "
         + std::to_string (nodeChildren.size()) + " children";
}

//==============================================================================
AUParameterTree::AUParameterTree (std::vector<std::unique_ptr<AUParameterNode>> children)
    : AUParameterGroup ("", "", std::move (children)), flattened (allParameters())
{
    // From here on a parameter uses the tree's callbacks. The raw pointers in both directions hold
    // because the tree owns its nodes and cannot be copied.
    for (auto* parameter : flattened)
        parameter->tree = this;
}

AUParameter* AUParameterTree::parameterWithAddress (AUParameterAddress address) const noexcept
{
    // A linear search in tree order: the first match wins if an address occurs twice.
    for (auto* parameter : flattened)
        if (parameter->address() == address)
            return parameter;
    return nullptr;
}

AUParameter* AUParameterTree::parameterWithIdentifier (const std::string& identifier) const noexcept
{
    for (auto* parameter : flattened)
        if (parameter->identifier() == identifier)
            return parameter;
    return nullptr;
}

void AUParameterTree::deliverHostChanges()
{
    // The tree's flag is cleared before the scan, so a host value arriving during it raises the
    // flag again and is not lost. With nothing pending, the call ends without touching the
    // parameters.
    if (! anyHostChangePending.exchange (false, std::memory_order_acquire))
        return;
    // The value is read at delivery, so several host changes between two calls merge: 0.2 followed
    // by 0.7 gives one notification, with the current value.
    for (auto* parameter : flattened)
        if (parameter->takePendingHostChange())
            parameter->notifyObservers (parameter->value(), 0);
}

} // namespace qv
