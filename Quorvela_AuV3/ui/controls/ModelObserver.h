#pragma once

#include "platform/dispatch/Published.h"
#include "platform/dispatch/PublishedSnapshot.h"
#include "platform/dispatch/Signal.h"
#include "ui/controls/Binding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <concepts>
#include <functional>
#include <utility>
#include <vector>

namespace qv {

// A model object that announces changes through subscribe(slot).
template <class Source>
concept ObservableModel = requires (const Source& source, std::function<void()> slot) {
    { source.subscribe (slot) } -> std::same_as<Subscription>;
};

// The subscriptions of one component to the models it shows: each change runs the component's
// reaction (by default a repaint) on the message thread, right when the model announces it, and
// never after the component is gone. A member of the component; main thread.
class ModelObserver
{
public:
    explicit ModelObserver (juce::Component& owner) : component (&owner) {}

    ModelObserver (const ModelObserver&) = delete;
    ModelObserver& operator= (const ModelObserver&) = delete;

    // Repaints the component after every change of the source.
    template <class Source>
    void repaintOn (const Source& source)
    {
        observe (source, [this] { component->repaint(); });
    }

    template <class T>
    void observe (const Published<T>& value, std::function<void()> reaction)
    {
        subscriptions.push_back (value.subscribe ([slot = guarded (std::move (reaction))] (const T&) { slot(); }));
    }

    template <class T>
    void observe (const PublishedSnapshot<T>& value, std::function<void()> reaction)
    {
        subscriptions.push_back (value.subscribe ([slot = guarded (std::move (reaction))] (const T&) { slot(); }));
    }

    template <ObservableModel Source>
    void observe (const Source& source, std::function<void()> reaction)
    {
        subscriptions.push_back (source.subscribe ([slot = guarded (std::move (reaction))] (auto&&...) { slot(); }));
    }

    template <class T>
    void observe (const Binding<T>& binding, std::function<void()> reaction)
    {
        if (auto subscription = binding.subscribe (guarded (std::move (reaction))))
            subscriptions.push_back (std::move (subscription));
    }

    // Drops every subscription (the component shows other models from now on).
    void reset() { subscriptions.clear(); }

private:
    // A reaction that does nothing once the component is being destroyed.
    std::function<void()> guarded (std::function<void()> reaction)
    {
        return [safe = juce::Component::SafePointer<juce::Component> (component), reaction = std::move (reaction)] (auto&&...)
        {
            if (safe != nullptr)
                reaction();
        };
    }

    juce::Component* component;
    std::vector<Subscription> subscriptions;
};

} // namespace qv
