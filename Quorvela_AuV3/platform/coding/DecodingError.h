#pragma once

#include "platform/coding/CodingPath.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Why a value could not be decoded, where in the document, and the error it grew out of.
// A value type; thrown on the decoding thread and safe to keep or read on any other.
class DecodingError : public std::exception
{
public:
    enum class Kind
    {
        typeMismatch,  // the value has another JSON type, or a type's own decoding failed inside
        valueNotFound, // null where a value is required
        keyNotFound,   // a required key is absent; the path is the object holding it
        dataCorrupted  // the value has the right type but cannot be used (range, syntax, unknown name)
    };

    DecodingError (Kind kind, std::vector<CodingKey> codingPath, std::string description,
                   std::shared_ptr<const DecodingError> underlying = nullptr);

    static DecodingError typeMismatch (const CodingPath& path, std::string description);
    static DecodingError valueNotFound (const CodingPath& path, std::string description);
    static DecodingError keyNotFound (const CodingPath& path, std::string_view key);
    static DecodingError dataCorrupted (const CodingPath& path, std::string description);

    Kind kind() const noexcept { return errorKind; }
    const std::vector<CodingKey>& codingPath() const noexcept { return path; }
    std::string pathString() const;
    const std::string& description() const noexcept { return text; }
    // The error this one wraps, or null.
    const DecodingError* underlying() const noexcept { return cause.get(); }

    const char* what() const noexcept override { return text.c_str(); }

    // One line: kind, path and description, then each underlying error in turn.
    std::string describe() const;

    // The typeMismatch that the reader of a record throws for a failure inside it, marked as
    // reported (the reader prints its console line for an inner failure that is not). Its cause
    // is the inner failure, or, when that one only passes on the failure of a record nested
    // deeper, that record's failure: however deep the failure, the error names the record read,
    // the innermost record that failed and why, not every level in between.
    static DecodingError recordFailure (const CodingPath& path, std::string description, const DecodingError& inner);

    // Whether a record reader has printed the console line for this failure; readers of the
    // records around it print none of their own.
    bool isReported() const noexcept { return reported; }
    DecodingError& markReported() noexcept
    {
        reported = true;
        return *this;
    }

private:
    Kind errorKind;
    std::vector<CodingKey> path;
    std::string text;
    std::shared_ptr<const DecodingError> cause;
    bool reported = false;
};

std::string_view toString (DecodingError::Kind kind) noexcept;

} // namespace qv
