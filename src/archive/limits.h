// How large what comes from outside may be: a catalogue file, an archive,
// a download, a line.  The library's text is a few megabytes and its
// archive about one, so the caps leave wide margins and still stop a bomb
// or an endless file long before it costs the machine.  The embedded
// archive, which the build made, is not held to them.
#pragma once

#include <cstddef>
#include <string>

struct Limits {
    size_t text;     // a catalogue's text, inflated or bare
    size_t archive;  // an archive, a file read or a download
    size_t line;     // one line of a catalogue or the history
};

constexpr Limits kLimits{size_t(64) << 20, size_t(32) << 20, size_t(64) << 10};

// The setting that raises them all: a whole factor (VELMORA_LIMITS=100
// for a catalogue a hundred times the library's).
constexpr char kLimitsVariable[] = "VELMORA_LIMITS";

// kLimits times `factor` (the variable's value; null, anything but a whole
// number above 1, or garbage: the caps as they are).
Limits limits_scaled(const char* factor);
// The caps in force for this run.
Limits outside_limits();

// "64 MiB", "64 KiB": a cap as messages give it.
std::string size_text(size_t bytes);
