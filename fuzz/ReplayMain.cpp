// Runs a fuzz harness on files rather than under libFuzzer: every regular file of the folders and
// files named on the command line, in name order, once each. A crash or a sanitizer report stops
// the run as it would stop the fuzzer; a run that finds no input at all fails, so a missing or
// empty corpus is not taken for a clean one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files a command-line argument names: itself, or every regular file below the folder.
bool collectInputs (const fs::path& argument, std::vector<fs::path>& inputs)
{
    std::error_code error;
    if (fs::is_regular_file (argument, error))
    {
        inputs.push_back (argument);
        return true;
    }
    if (! fs::is_directory (argument, error))
    {
        std::cerr << "replay: " << argument.string() << " is neither a file nor a folder\n";
        return false;
    }
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator (argument, error))
        if (entry.is_regular_file())
            found.push_back (entry.path());
    if (error)
    {
        std::cerr << "replay: cannot list " << argument.string() << ": " << error.message() << "\n";
        return false;
    }
    std::sort (found.begin(), found.end());
    inputs.insert (inputs.end(), found.begin(), found.end());
    return true;
}

bool readInput (const fs::path& file, std::vector<std::uint8_t>& bytes)
{
    std::ifstream stream (file, std::ios::binary);
    bytes.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
    return ! stream.bad();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " FILE_OR_FOLDER...\n";
        return 2;
    }

    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
        if (! collectInputs (argv[i], inputs))
            return 1;
    if (inputs.empty())
    {
        std::cerr << "replay: no input files found\n";
        return 1;
    }

    std::vector<std::uint8_t> bytes;
    for (const auto& input : inputs)
    {
        if (! readInput (input, bytes))
        {
            std::cerr << "replay: cannot read " << input.string() << "\n";
            return 1;
        }
        std::cerr << "replay: " << input.string() << " (" << bytes.size() << " bytes)\n";
        // libFuzzer hands over a heap block of exactly the input's size (never null, even when
        // empty); so does the replay, so that a read past the end is caught here too.
        const auto exact = std::make_unique<std::uint8_t[]> (bytes.size());
        std::copy (bytes.begin(), bytes.end(), exact.get());
        LLVMFuzzerTestOneInput (exact.get(), bytes.size());
    }
    std::cout << inputs.size() << " inputs replayed\n";
    return 0;
}
