/*
 * Keeps a list of entries, each shared between the center, its token and any post in progress. Two
 * locks split the work: the center's mutex guards the list, and an entry's callMutex guards its
 * active flag and its call. Posting releases the list mutex before it calls anyone, so an observer
 * may add, remove or post from inside its call.
 */
#include "platform/dispatch/NotificationCenter.h"

#include <algorithm>

namespace qv {

struct NotificationCenter::Token::Entry
{
    std::string name;
    Observer observer;
    // Held while the observer runs, so removal waits for a running call to end; recursive so
    // an observer may remove itself.
    std::recursive_mutex callMutex;
    bool active = true;
};

NotificationCenter::Token::Token (std::weak_ptr<NotificationCenter*> owner, std::shared_ptr<Entry> observerEntry)
    : center (std::move (owner)), entry (std::move (observerEntry))
{
}

NotificationCenter::Token& NotificationCenter::Token::operator= (Token&& other) noexcept
{
    if (this != &other)
    {
        reset();
        center = std::move (other.center);
        entry = std::move (other.entry);
    }
    return *this;
}

NotificationCenter::Token::~Token()
{
    reset();
}

void NotificationCenter::Token::reset()
{
    if (entry == nullptr)
        return;

    {
        // A post may already have copied this entry; clearing the flag under callMutex makes it
        // skip the observer when its turn comes.
        const std::lock_guard lock (entry->callMutex);
        entry->active = false;
    }
    // Empty once the center is destroyed, so a token that outlives it just drops its entry.
    if (auto owner = center.lock())
        (*owner)->remove (entry);
    entry.reset();
    center.reset();
}

NotificationCenter::NotificationCenter()
    : alive (std::make_shared<NotificationCenter*> (this))
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver (std::string_view name, Observer observer)
{
    auto entry = std::make_shared<Token::Entry>();
    entry->name = std::string (name);
    entry->observer = std::move (observer);
    {
        const std::lock_guard lock (mutex);
        entries.push_back (entry);
    }
    return Token (alive, entry);
}

void NotificationCenter::post (std::string_view name, const std::any& object)
{
    // Shared copies keep an entry alive if its token goes mid-call; an observer added meanwhile
    // first hears the next post.
    std::vector<std::shared_ptr<Token::Entry>> receivers;
    {
        const std::lock_guard lock (mutex);
        for (const auto& entry : entries)
            if (entry->name == name)
                receivers.push_back (entry);
    }

    for (const auto& entry : receivers)
    {
        const std::lock_guard lock (entry->callMutex);
        if (entry->active)
            entry->observer (object);
    }
}

void NotificationCenter::remove (const std::shared_ptr<Token::Entry>& entry)
{
    const std::lock_guard lock (mutex);
    std::erase (entries, entry);
}

} // namespace qv
