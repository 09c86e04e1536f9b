// --update: the newest edition of the catalogue, downloaded, checked and
// installed into the data folder, where later runs find it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/download.h"

class Output;

// Downloads from `url` (empty: the library's address the build names), installs, and reports on standard output the
// edition the program had and the one installed; a failure is one line on
// standard error and changes nothing.  Returns the exit status.
int run_update(const std::string& url, Output& out);

// A download's limits: no byte for VELMORA_TIMEOUT seconds (else 30), or
// twenty times that for the whole, and at most `max_bytes`.
platform::DownloadLimits download_limits(size_t max_bytes);
