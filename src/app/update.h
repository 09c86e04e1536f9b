// --update: the newest edition of the catalogue, downloaded, checked and
// installed into the data folder, where later runs find it.
#pragma once

#include <string>

class Output;

// Downloads from `url` (empty: the library's address the build names), installs, and reports on standard output the
// edition the program had and the one installed; a failure is one line on
// standard error and changes nothing.  Returns the exit status.
int run_update(const std::string& url, Output& out);

// How long a download may wait for its next byte: VELMORA_TIMEOUT seconds
// when set, else 30.
long download_stall_seconds();
