#pragma once

#include "platform/dispatch/Published.h"
#include "platform/dispatch/PublishedSnapshot.h"
#include "platform/dispatch/Signal.h"

#include <functional>
#include <memory>
#include <utility>

namespace qv {

// Read and write access to one value of a model, as a control edits it, with the means to hear of
// changes made elsewhere. Controls hold a binding for their life; the model objects it captures
// are held strongly. Main thread.
template <class T>
struct Binding
{
    std::function<T()> get;
    std::function<void (T)> set;
    // Connects a slot that runs after the value changed, whoever changed it; empty when the value
    // changes only through this binding.
    std::function<Subscription (std::function<void()>)> observe;

    T operator()() const { return get(); }

    // Subscribes the slot when the binding can be observed; an empty subscription otherwise.
    [[nodiscard]] Subscription subscribe (std::function<void()> slot) const
    {
        return observe ? observe (std::move (slot)) : Subscription {};
    }
};

// A binding to a published value of a model (a Published or a PublishedSnapshot): read from it,
// written through the model's setter. The owner is kept alive with the binding.
template <class T, class Owner, class Setter, template <class> class Source>
Binding<T> bindPublished (std::shared_ptr<Owner> owner, const Source<T>& (Owner::*getter)() const noexcept, Setter setter)
{
    return Binding<T> {
        [owner, getter] { return ((*owner).*getter)().get(); },
        [owner, setter] (T value) { ((*owner).*setter) (std::move (value)); },
        [owner, getter] (std::function<void()> slot)
        {
            return ((*owner).*getter)().subscribe ([slot = std::move (slot)] (const T&) { slot(); });
        }
    };
}

// A binding to a field of a model object that announces its changes through subscribe(slot).
template <class T, class Owner, class Getter, class Setter>
Binding<T> bindObserved (std::shared_ptr<Owner> owner, Getter getter, Setter setter)
{
    return Binding<T> {
        [owner, getter] { return static_cast<T> (((*owner).*getter)()); },
        [owner, setter] (T value) { ((*owner).*setter) (std::move (value)); },
        [owner] (std::function<void()> slot) { return owner->subscribe (std::move (slot)); }
    };
}

// A binding to a published value the caller owns and keeps alive (the gallery, tests, a view's
// own state); writes assign it.
template <class T>
Binding<T> bindPublished (Published<T>& value)
{
    return Binding<T> {
        [&value] { return value.get(); },
        [&value] (T newValue) { value.set (std::move (newValue)); },
        [&value] (std::function<void()> slot)
        {
            return value.subscribe ([slot = std::move (slot)] (const T&) { slot(); });
        }
    };
}

} // namespace qv
