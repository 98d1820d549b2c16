#pragma once

#include "platform/coding/CodingPath.h"

#include <exception>
#include <string>
#include <vector>

namespace qv {

// A value that JSON cannot represent (a non-finite float, a missing reference), with its path.
// A value type; thrown on the encoding thread.
class EncodingError : public std::exception
{
public:
    explicit EncodingError (std::string description, std::vector<CodingKey> codingPath = {});

    // The same error seen from one level up: the container rethrows it with its own key in front.
    EncodingError within (CodingKey parentKey) const;

    const std::vector<CodingKey>& codingPath() const noexcept { return path; }
    const std::string& description() const noexcept { return text; }
    const char* what() const noexcept override { return text.c_str(); }
    // One line with the path and the description.
    std::string describe() const;

private:
    std::string text;
    std::vector<CodingKey> path;
};

} // namespace qv
