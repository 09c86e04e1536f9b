// --update: the newest edition of the catalogue, downloaded, checked and
// installed into the data folder, where later runs find it.
#pragma once

#include <string>

class Output;

// Downloads from `url` (empty: the library's address the build names), installs, and reports on standard output the
// edition the program had and the one installed; a failure is one line on
// standard error and changes nothing.  The extended list comes too, from
// `extended_url`, or without it from the library's address when `url` is
// empty; either list failing leaves both as they were.  Returns the exit
// status.
int run_update(const std::string& url, const std::string& extended_url, Output& out);
