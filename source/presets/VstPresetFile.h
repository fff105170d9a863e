#pragma once

// The VST3 preset file (.vstpreset), as hosts read and write it. All
// integers little-endian:
//
//   0   "VST3"
//   4   format version (int32, 1)
//   8   the component's class ID, 32 ASCII hex digits
//   40  offset of the chunk list (int64)
//   48  the chunks' data
//   ... the chunk list: "List", the number of entries (int32), then per
//       entry its ID (4 characters), offset and size (int64 each)
//
// "Comp" holds the component state (what the plug-in's component saves),
// "Cont" the edit controller's own state.
//
// Plain C++, for the build-time writer and for the command-line host's
// reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vst_preset_file
{
using Bytes = std::vector<uint8_t>;

struct Contents
{
    std::string classId; // 32 hex digits, as the file holds them
    Bytes componentState;
    std::optional<Bytes> controllerState;
};

/** A preset file holding a component state and a controller state. */
Bytes write (const Contents& contents);

/** What a preset file holds, or else why it is not a usable one: a short
    clause (such as "its chunk list lies outside the file"). */
struct ReadResult
{
    std::optional<Contents> contents;
    std::string problem;
};

ReadResult read (const Bytes& file);

/** True for 32 hex digits. */
bool isClassId (const std::string& text);
} // namespace vst_preset_file
