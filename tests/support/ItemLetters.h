#pragma once

#include "platform/coding/Json.h"
#include "render/chain/VideoEffect.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// Chain items named by letters, so a test writes a list as "abc": enabled effects over the empty
// renderer, made on first use.
struct ItemLetters
{
    using List = std::vector<std::shared_ptr<VideoEffect>>;

    std::shared_ptr<VideoEffect> operator[] (char letter)
    {
        auto& item = items[letter];
        if (item == nullptr)
            item = fromJson<std::shared_ptr<VideoEffect>> (Json { { "render_type", "effect" }, { "is_enabled", true },
                                                                  { "renderer", Json { { "empty", Json::object() } } } });
        return item;
    }

    List list (const std::string& letters)
    {
        List made;
        for (const char letter : letters)
            made.push_back ((*this)[letter]);
        return made;
    }

    // The letters of a list's items; "?" for an item no letter names.
    std::string spell (const List& list) const
    {
        std::string letters;
        for (const auto& item : list)
        {
            char found = '?';
            for (const auto& [letter, each] : items)
                if (each == item)
                    found = letter;
            letters.push_back (found);
        }
        return letters;
    }

    std::map<char, std::shared_ptr<VideoEffect>> items;
};

} // namespace qv::test
