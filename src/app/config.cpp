/*
 * Turns the config file's lines into arguments and puts them before the command line's, so that
 * parse_options alone decides what is valid in both. The command line is first parsed by itself,
 * to learn whether the file is wanted; each line of the file is then parsed by itself, so that an
 * error can carry its number. The joined list is parsed last, and that result is the run's
 * options. No state is kept between calls.
 */
#include "app/config.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "text/chars.h"
#include "text/messages.h"

namespace {

std::string trimmed(const std::string& line) {
    size_t first = 0, last = line.size();
    while (first < last && ascii::is_space(line[first])) ++first;
    while (last > first && ascii::is_space(line[last - 1])) --last;
    return line.substr(first, last - first);
}

// A line's option as arguments: the value of a long option that needs one
// may follow a blank instead of "=", as it may follow as the next argument.
std::vector<std::string> line_arguments(const std::string& line) {
    // An "=" before the first blank means the value is already attached, so "--log=my file" stays
    // one argument, blank included. With no "=", find gives npos, which is never less than blank.
    const size_t blank = line.find_first_of(ascii::kBlanks);
    if (line.compare(0, 2, "--") != 0 || blank == std::string::npos || line.find('=') < blank) return {line};
    const std::string name = line.substr(0, blank);
    // The name is tried alone: "--format" fails for lack of a value, so "--format json" is split
    // in two. An unknown name fails as well and is split, and parse_config then reports it.
    if (parse_options({name}).action != Options::Action::usage_error)
        return {line};  // "--loose --brief": refused whole
    return {name, trimmed(line.substr(blank))};
}

}  // namespace

std::string config_file(const char* velmora_config, const std::string& folder) {
    if (velmora_config) return velmora_config;
    return folder.empty() ? "" : platform::path_in(folder, "config");
}

bool parse_config(const std::string& text, const std::string& name, std::vector<std::string>& args,
                  std::string& error) {
    size_t number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(at, end - at));
        at = end + 1;
        // Counted before blank lines and comments are skipped, so the number in a message is the
        // line's place in the file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> these = line_arguments(line);
        const Options o = parse_options(these);
        std::string why;
        // "--" is refused by name because it parses without error and leaves no keyword, yet at
        // the head of the joined list it would turn the command line's options into keywords.
        if (o.action == Options::Action::usage_error)
            why = o.error;
        else if (line[0] != '-' || line == "--" || !o.keywords.empty())
            why = "'" + msg::one_line(line) + "' is not an option (one option a line)";
        else if (o.action != Options::Action::dialogue || !o.config)
            why = "'" + msg::one_line(line) + "' is for the command line, not the config file";
        if (!why.empty()) {
            error = msg::one_line(name + ":" + std::to_string(number) + ": " + why);
            return false;
        }
        args.insert(args.end(), these.begin(), these.end());
    }
    return true;
}

Options options_and_config(const std::vector<std::string>& args, const char* velmora_config, const std::string& folder,
                           std::string& path) {
    path.clear();
    const Options given = parse_options(args);
    if (given.action == Options::Action::usage_error || given.action == Options::Action::help || !given.config)
        return given;
    const std::string file = config_file(velmora_config, folder);
    if (file.empty()) return given;
    std::string text;
    // A config file is a few lines; a megabyte is more than any needs.
    constexpr size_t kMostBytes = size_t(1) << 20;
    // Zero is success. The two platform codes are tested before strerror, which knows only errno
    // values.
    if (const int err = platform::read_file(file, text, kMostBytes)) {
        // The usual place may hold none, or lie in a home that is not the
        // user's (sudo, setpriv); a file named must be there.
        if (!velmora_config && (err == ENOENT || err == ENOTDIR || err == EACCES)) return given;
        const std::string why = err == platform::kNotRegular ? "it is not a regular file"
                                : err == platform::kTooLarge ? "it is larger than 1 MiB"
                                                             : strerror(err);
        Options failed;
        failed.action = Options::Action::usage_error;
        failed.error = msg::one_line("cannot read the config file " + file + " (" + why + ")");
        return failed;
    }
    std::vector<std::string> all;
    Options failed;
    if (!parse_config(text, file, all, failed.error)) {
        failed.action = Options::Action::usage_error;
        return failed;
    }
    path = file;
    // A later value replaces an earlier one: --format=json in the file and --format=csv here give
    // csv. A flag such as --loose has no opposite, so only --no-config undoes it.
    all.insert(all.end(), args.begin(), args.end());
    return parse_options(all);
}
