#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace qv::testing {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        for (const auto& [name, old] : saved)
        {
            if (old)
                ::setenv (name.c_str(), old->c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
    }

    // Sets the variable; an empty optional unsets it.
    void set (const std::string& name, const std::optional<std::string>& value)
    {
        if (! saved.contains (name))
        {
            const char* old = std::getenv (name.c_str());
            saved[name] = old ? std::optional<std::string> (old) : std::nullopt;
        }
        if (value)
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

} // namespace qv::testing
