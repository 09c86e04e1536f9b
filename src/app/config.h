// Options a reader always wants, kept in a file of their own and read
// before the command line's, which come after them and so win.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

// The config file to read: the one VELMORA_CONFIG names (`velmora_config`;
// set but empty: none), else "config" in `folder` (platform::config_folder(),
// empty: none).  Null: not set.
std::string config_file(const char* velmora_config, const std::string& folder);

// The options of a config file's text as arguments: one option a line
// ("--loose", "--format=json" or "--format json"), blank lines and lines
// that start with # left out.  False on a line that is no option the file
// may hold (an unknown option, a keyword, one that acts instead of
// searching, --no-config): `error` is then "NAME:LINE: why".
bool parse_config(const std::string& text, const std::string& name, std::vector<std::string>& args, std::string& error);

// The options of a run from its command line (`args`) and, unless it asks
// for none (--no-config) or for the help, the config file: `path` becomes
// the file read (empty: none).  A file that is named but cannot be read,
// and one with a wrong line, make a usage error naming it.
Options options_and_config(const std::vector<std::string>& args, const char* velmora_config, const std::string& folder,
                           std::string& path);
