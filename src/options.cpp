/*
 * Turns the command-line arguments into an Options value holding keywords, settings and an action.
 * parse_options reads from left to right and returns at the first request for help or the version,
 * or at the first error, so what follows is not examined. Long names are resolved by find_long,
 * and errors pass through failed, which makes their text printable.
 */
#include "options.h"

#include <cstdio>
#include <cstring>

namespace {

enum class Long { help, version, utf8, colour, no_history, no_pager };

struct LongName {
    const char* name;
    Long option;
};

// A new name here can make a prefix ambiguous that was accepted before.
constexpr LongName kLongNames[] = {
    {"help", Long::help}, {"version", Long::version}, {"utf8", Long::utf8},
    {"color", Long::colour}, {"colour", Long::colour}, {"no-history", Long::no_history},
    {"no-pager", Long::no_pager},
};

constexpr char kTryHelp[] = "; try 'velmora --help'";

// The option a long name stands for: an exact name, or the start of names
// that all mean one option (--col is --color and --colour alike).
bool find_long(const std::string& name, Long& option, std::string& error) {
    int found = 0;
    for (const LongName& n : kLongNames) {
        if (name == n.name) {
            option = n.option;
            return true;
        }
        // An empty name, as in --=x, would otherwise be a prefix of every entry.
        if (!name.empty() && strncmp(n.name, name.c_str(), name.size()) == 0) {
            // Only a different option makes a clash: --no matches no-history and then no-pager,
            // and is refused, while --no-p is accepted.
            if (found && option != n.option) {
                error = "option '--" + name + "' is ambiguous" + kTryHelp;
                return false;
            }
            option = n.option;
            ++found;
        }
    }
    if (!found) error = "unknown option '--" + name + "'" + kTryHelp;
    return found > 0;
}

// Only the full words count, and `choice` is left alone when none matches.
bool colour_choice(const std::string& when, platform::ColourChoice& choice) {
    if (when == "auto") choice = platform::ColourChoice::automatic;
    else if (when == "always") choice = platform::ColourChoice::always;
    else if (when == "never") choice = platform::ColourChoice::never;
    else return false;
    return true;
}

// The message keeps to one line whatever the argument held: control
// characters are written as \xHH.
Options failed(const std::string& error) {
    // Starts from a fresh Options, so keywords and settings gathered before the error are dropped.
    Options o;
    o.action = Options::Action::usage_error;
    // As unsigned char, the bytes of multibyte characters lie above 0x20 and are kept, and a
    // control byte prints as exactly two digits: a tab becomes \x09.
    for (unsigned char c : error) {
        if (c >= 0x20 && c != 0x7F) {
            o.error += static_cast<char>(c);
        } else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            o.error += hex;
        }
    }
    return o;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg.empty() || (arg[0] != '-' && arg != "/?")) {
            o.keywords.push_back(arg);
        } else if (arg == "--") {
            // From here on even "-h", "/?" or another "--" is a keyword.
            options_ended = true;
        } else if (arg == "/?") {
            o.action = Options::Action::help;
            return o;
        } else if (arg.compare(0, 2, "--") == 0) {
            const size_t eq = arg.find('=');
            // The argument starts with "--", so eq is at least 2 when found. For --colour=never it
            // is 8, and the name is the 6 characters from position 2.
            const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            Long option;
            std::string error;
            if (!find_long(name, option, error)) return failed(error);
            // Checked before the switch, so --help=x is an error and does not show the help.
            if (option != Long::colour && eq != std::string::npos)
                return failed("option '" + arg.substr(0, eq) + "' takes no argument" + kTryHelp);
            switch (option) {
            case Long::help:
                o.action = Options::Action::help;
                return o;
            case Long::version:
                o.action = Options::Action::version;
                return o;
            case Long::utf8:
                o.utf8 = true;
                break;
            case Long::no_history:
                o.history = false;
                break;
            case Long::no_pager:
                o.pager = false;
                break;
            case Long::colour: {
                // The choice may also be the next argument, as with any
                // option that needs one.
                if (eq == std::string::npos && i + 1 == args.size())
                    return failed("option '" + arg + "' needs auto, always or never" + kTryHelp);
                // Advancing i consumes the next argument, which would otherwise be read again as a
                // keyword or option. It is taken whatever it looks like: --colour -u complains
                // about '-u'. `arg` still refers to the option itself, as the message below needs.
                const std::string when = eq == std::string::npos ? args[++i] : arg.substr(eq + 1);
                if (!colour_choice(when, o.colour))
                    return failed("invalid argument '" + when + "' for '" + arg.substr(0, eq) +
                                  "': auto, always or never" + kTryHelp);
                break;
            }
            }
        } else {
            // Short options, alone or bundled; a lone "-" names none.
            if (arg.size() == 1) return failed(std::string("unknown option '-'") + kTryHelp);
            // Letters take effect in order: -uh sets utf8 and then returns help, while -hx returns
            // before the x is seen.
            for (size_t k = 1; k < arg.size(); ++k) {
                switch (arg[k]) {
                case 'h':
                    o.action = Options::Action::help;
                    return o;
                case 'V':
                    o.action = Options::Action::version;
                    return o;
                case 'u':
                    o.utf8 = true;
                    break;
                default:
                    // A byte of a multibyte character means nothing alone:
                    // the whole argument is named.
                    if (static_cast<unsigned char>(arg[k]) >= 0x80)
                        return failed("unknown option '" + arg + "'" + kTryHelp);
                    // Only the offending letter is named: -ux reports '-x'.
                    return failed(std::string("unknown option '-") + arg[k] + "'" + kTryHelp);
                }
            }
        }
    }
    // Reached when nothing above returned early, so the action is still the default one.
    return o;
}
