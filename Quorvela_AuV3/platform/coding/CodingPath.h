#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// One step of a coding path: a member key or an array index.
using CodingKey = std::variant<std::string, std::size_t>;

// Prints keys the way a reader finds the value: tracks[2].fader; the root prints as "<root>".
std::string formatCodingPath (const std::vector<CodingKey>& keys);

// The position of the value being decoded, as a chain of steps that live on the decoder's stack.
// Owned by the decoding thread; a child refers to its parent and key text and must not outlive them.
class CodingPath
{
public:
    CodingPath() noexcept = default; // the root

    CodingPath child (std::string_view key) const noexcept;
    CodingPath child (std::size_t index) const noexcept;

    // How many steps on the way here are the member key, without copying the chain.
    std::size_t countOf (std::string_view memberKey) const noexcept;

    // Copies the chain out, root first, so an error can keep it after decoding unwinds.
    std::vector<CodingKey> keys() const;
    std::string toString() const;

private:
    CodingPath (const CodingPath* parentPath, std::string_view keyText, std::size_t indexValue, bool isIndexStep) noexcept;

    const CodingPath* parent = nullptr;
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
};

} // namespace qv
