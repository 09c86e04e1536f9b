// --update: the newest edition of the catalogue, downloaded, checked and
// installed into the data folder, where later runs find it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/platform.h"

class Output;

// Downloads from `url` (empty: the library's address the build names), installs, and reports on standard output the
// edition the program had and the one installed; a failure is one line on
// standard error and changes nothing.  The extended list comes too, from
// `extended_url`, or without it from the library's address when `url` is
// empty; either list failing leaves both as they were.  Returns the exit
// status.
int run_update(const std::string& url, const std::string& extended_url, Output& out);

// `url` downloaded into a file staged beside folder/name (within
// VELMORA_TIMEOUT's stalls and deadline) and read back into `body`, at most
// `most` bytes: the staged file, to be committed once what came is checked,
// or null with why not (what was staged then goes).
std::unique_ptr<platform::StagedFile> fetch_staged(const std::string& folder, const char* name, const std::string& url,
                                                   size_t most, std::string& body, std::string& why);
