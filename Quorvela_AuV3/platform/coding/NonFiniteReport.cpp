/*
 * Collects, per thread, the names of fields whose non-finite numbers were replaced, and prints
 * them as one line when the count of open scopes falls back to zero.
 */
#include "platform/coding/NonFiniteReport.h"

#include "platform/Console.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::NonFiniteReport {

namespace {

// The open scopes of the thread's encode and the fields they replaced, each named once.
struct PendingReport
{
    int openScopes = 0;
    std::vector<std::string> fields;
};

thread_local PendingReport pending;

void print (const std::vector<std::string>& fields)
{
    std::string line = "Wrote the default in place of a number that is not finite:";
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i == 0 ? " " : ", ") + fields[i];
    consoleLine (line);
}

} // namespace

Scope::Scope() noexcept
{
    ++pending.openScopes;
}

Scope::~Scope()
{
    // With two nested scopes the inner end leaves 1 and returns; the outer reaches 0 and prints,
    // unless nothing was noted.
    if (--pending.openScopes > 0 || pending.fields.empty())
        return;
    const auto fields = std::move (pending.fields);
    // A moved-from vector has unspecified contents, so clearing it guarantees the thread's next
    // encode an empty list.
    pending.fields.clear();
    print (fields);
}

void note (std::string_view field)
{
    if (pending.openScopes == 0)
    {
        print ({ std::string (field) });
        return;
    }
    if (std::find (pending.fields.begin(), pending.fields.end(), field) == pending.fields.end())
        pending.fields.emplace_back (field);
}

} // namespace qv::NonFiniteReport
