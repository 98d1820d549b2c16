#pragma once

#include "render/isf/ISFError.h"
#include "render/isf/ISFExpression.h"
#include "values/ISFInputDescription.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A buffer that passes render into and later passes (or later frames) read by its name.
struct ISFTargetDescription
{
    std::string name;
    // Kept across frames (and double-buffered when a pass reads it while writing it).
    bool persistent = false;
    // Rendered as 32-bit floats per channel.
    bool floatTarget = false;
    // Size in pixels, evaluated once per frame over $WIDTH, $HEIGHT and the inputs.
    ISFExpression width;
    ISFExpression height;
};

// One execution of the shader's program, in header order.
struct ISFPassDescription
{
    // Index into ISFHeader::targets, or none when the pass renders to the output.
    std::optional<std::size_t> target;
    // FLOAT on a pass that renders to the output: the output is rendered at float precision.
    bool floatOutput = false;
};

// An image file the runtime loads once, read through the sampler of its name.
struct ISFImportedImage
{
    std::string name;
    // As written in the header: relative to the shader's folder.
    std::string path;
};

// The JSON header of an ISF shader, checked and with every default filled in: what a scene
// needs to build its program and to run its passes. Plain data; any thread.
struct ISFHeader
{
    // 1 for a file without ISFVSN, otherwise the major number of ISFVSN.
    int majorVersion = 1;
    std::string isfVersion;
    std::string fileVersion;
    std::string description;
    std::string credit;
    std::vector<std::string> categories;
    std::vector<ISFInputDescription> inputs;
    // Every named buffer: those passes target and those declared persistent that no pass targets.
    std::vector<ISFTargetDescription> targets;
    // Never empty: a header without passes has one that renders to the output.
    std::vector<ISFPassDescription> passes;
    std::vector<ISFImportedImage> imported;

    // The input of that name, or null.
    const ISFInputDescription* findInput (std::string_view name) const noexcept;
};

// A whole shader file: its header and the GLSL that follows it.
struct ISFShaderSource
{
    ISFHeader header;
    // Everything after the header comment's closing "*/".
    std::string code;
    // The line of the file on which code begins (1-based).
    int codeLine = 1;
};

// Bounds on what a header may declare; the text comes from outside.
struct ISFHeaderLimits
{
    static constexpr std::size_t maxFileBytes = 1024 * 1024;
    static constexpr std::size_t maxHeaderBytes = 256 * 1024;
    static constexpr std::size_t maxJsonDepth = 16;
    static constexpr std::size_t maxInputs = 128;
    static constexpr std::size_t maxPasses = 32;
    static constexpr std::size_t maxImported = 16;
    static constexpr std::size_t maxCategories = 64;
    static constexpr std::size_t maxChoices = 1024;
    static constexpr std::size_t maxTextLength = 16 * 1024;
    static constexpr std::size_t maxPathLength = 1024;
    static constexpr int maxAudioSamples = 16384;
};

// Splits a shader file into header and code and parses the header strictly: every failure is an
// error naming the problem, with the line of the file where one applies.
ISFResult<ISFShaderSource> parseISFShader (std::string_view fileText);

} // namespace qv
