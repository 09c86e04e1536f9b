/*
 * Reads arguments from left to right into one Options value, which it returns whole, or replaces
 * with a usage error at the first mistake. A long option is looked up in a table by its name or a
 * shortened form; the table's entry says how its value is found, and a switch then stores it.
 * Short options are single letters without values, and the rest are keywords. Help and version
 * return at once, leaving later arguments unread. The result depends on the arguments alone, so
 * the config file's lines can be tried one by one with the same function.
 */
#include "app/options.h"

#include <cstring>

#include "text/messages.h"

namespace {

// One enumerator for each meaning, not each spelling: find_long compares these to tell two
// spellings of one option from two different options.
enum class Long {
    help,
    version,
    utf8,
    colour,
    loose,
    in,
    all,
    catalogue,
    extended,
    update,
    update_extended,
    format,
    count,
    log,
    no_log,
    no_history,
    no_pager,
    brief,
    no_config,
    hyperlink,
    read,
    open,
    ruby
};

// Whether a long option takes a value: never, always (after "=" or as the
// next argument), or only after "=".
enum class Value { none, required, optional };

// One spelling of a long option, without its leading "--".
struct LongName {
    const char* name;
    Long option;
    Value value;
    // The fewest letters a shortened name takes: an option added later
    // never makes a shortened name that meant an older one ambiguous
    // (--h is --help, as it always was).
    size_t shortest = 1;
};

// A new name can make shortened forms ambiguous that worked before, unless its last field asks for
// more letters. "--h" finds help alone because hyperlink asks for two. A name that begins two
// different options must stand before them, or find_long reports the ambiguity before it reaches
// the exact match.
constexpr LongName kLongNames[] = {
    {"help", Long::help, Value::none},
    {"version", Long::version, Value::none},
    {"utf8", Long::utf8, Value::none},
    {"color", Long::colour, Value::required},
    {"colour", Long::colour, Value::required},
    {"loose", Long::loose, Value::none},
    {"in", Long::in, Value::required},
    {"all", Long::all, Value::none},
    {"catalogue", Long::catalogue, Value::required},
    {"catalog", Long::catalogue, Value::required},
    {"extended", Long::extended, Value::required},
    {"update", Long::update, Value::optional},
    {"update-extended", Long::update_extended, Value::required},
    {"format", Long::format, Value::required},
    {"count", Long::count, Value::none},
    {"log", Long::log, Value::required},
    {"no-log", Long::no_log, Value::none},
    {"no-history", Long::no_history, Value::none},
    {"no-pager", Long::no_pager, Value::none},
    {"hyperlink", Long::hyperlink, Value::optional, 2},
    {"read", Long::read, Value::required},
    {"open", Long::open, Value::required},
    {"ruby", Long::ruby, Value::required},
    {"brief", Long::brief, Value::none},
    {"no-config", Long::no_config, Value::none},
};

constexpr char kTryHelp[] = "; try 'velmora --help'";

// The option a long name stands for: an exact name, or the start of names
// that all mean one option (--col is --color and --colour alike).
const LongName* find_long(const std::string& name, std::string& error) {
    const LongName* found = nullptr;
    for (const LongName& n : kLongNames) {
        // An exact name wins over longer ones: "--update" is found although update-extended starts
        // the same way, while "--up" is ambiguous.
        if (name == n.name) return &n;
        // As shortest is at least 1, the empty name in "--=x" matches nothing and is reported as
        // unknown, not as the start of every name.
        if (name.size() >= n.shortest && strncmp(n.name, name.c_str(), name.size()) == 0) {
            if (found && found->option != n.option) {
                error = "option '--" + name + "' is ambiguous" + kTryHelp;
                return nullptr;
            }
            found = &n;
        }
    }
    if (!found) error = "unknown option '--" + name + "'" + kTryHelp;
    return found;
}

// The values an option with a fixed set of choices takes, in the order of
// its enumeration.
struct Choices {
    const char* const* names;
    size_t n;
    const char* said;  // for messages: "auto, always or never"
};
constexpr const char* kWhen[] = {"auto", "always", "never"};
constexpr const char* kFormats[] = {"text", "json", "csv", "tsv"};
constexpr const char* kRubies[] = {"none", "inline"};
// The counts must equal the arrays' lengths, since choice() reads that many names. The order of
// the names matters because their index becomes the stored value; the order of the words in the
// message does not.
constexpr Choices kColourChoices = {kWhen, 3, "auto, always or never"};
constexpr Choices kFormatChoices = {kFormats, 4, "text, json, csv or tsv"};
constexpr Choices kRubyChoices = {kRubies, 2, "inline or none"};

// The choices of an option that has a fixed set of them; null for others.
const Choices* choices_of(Long option) {
    switch (option) {
        case Long::colour:
        case Long::hyperlink:
            return &kColourChoices;
        case Long::format:
            return &kFormatChoices;
        case Long::ruby:
            return &kRubyChoices;
        // The caller that reports a missing value relies on this null to say "an argument" instead
        // of listing choices.
        default:
            return nullptr;
    }
}

// The index of the value among the names, or -1. Unlike option names, values must be written in
// full and in the same case.
int choice(const std::string& value, const Choices& c) {
    for (size_t i = 0; i < c.n; ++i)
        if (value == c.names[i]) return static_cast<int>(i);
    return -1;
}

// The message keeps to one line whatever the argument held.
Options failed(const std::string& error) {
    // A fresh Options, so nothing parsed before the mistake reaches the caller.
    Options o;
    o.action = Options::Action::usage_error;
    o.error = msg::one_line(error);
    return o;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument is tested before arg[0] is looked at and counts as a keyword. "/?" is
        // let through to its own branch, but after "--" it is a keyword like everything else.
        if (options_ended || arg.empty() || (arg[0] != '-' && arg != "/?")) {
            o.keywords.push_back(arg);
        } else if (arg == "--") {
            // The first "--" is dropped; a second one is kept as a keyword.
            options_ended = true;
        } else if (arg == "/?") {
            o.action = Options::Action::help;
            return o;
        } else if (arg.compare(0, 2, "--") == 0) {
            // Only the first "=" divides. "--log=a=b" has eq = 5, which gives the name "log", the
            // written form "--log" and the value "a=b".
            const size_t eq = arg.find('=');
            const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const std::string written = arg.substr(0, eq);  // as the user wrote it, for messages
            std::string error;
            const LongName* n = find_long(name, error);
            if (!n) return failed(error);
            // The test is for the "=" itself, so "--loose=" is refused too, though its value is
            // empty.
            if (n->value == Value::none && eq != std::string::npos)
                return failed("option '" + written + "' takes no argument" + kTryHelp);
            // A required value may also be the next argument, as in getopt.
            std::string value;
            // "--log=" gives an empty value, which the switch refuses, and does not go on to the
            // next argument. An optional value is never looked for there either: "--update x"
            // leaves x to be a keyword.
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
            } else if (n->value == Value::required) {
                if (i + 1 == args.size()) {
                    const Choices* c = choices_of(n->option);
                    return failed("option '" + written + "' needs " + (c ? c->said : "an argument") + kTryHelp);
                }
                // The next argument is taken whatever it looks like, so "--log --loose" names a
                // file "--loose". Advancing i keeps the loop from reading it again.
                value = args[++i];
            }
            // A repeated option overwrites its earlier value. The config file's arguments stand
            // first in the list and give way to the command line's for this reason.
            switch (n->option) {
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
                case Long::brief:
                    o.brief = true;
                    break;
                case Long::no_config:
                    o.config = false;
                    break;
                case Long::colour:
                case Long::format:
                case Long::hyperlink:
                case Long::ruby: {
                    // A bare --hyperlink is --hyperlink=always, as in ls.
                    if (n->option == Long::hyperlink && eq == std::string::npos) value = "always";
                    // choices_of returns null for other options, so a case added to this group
                    // needs its choices there first.
                    const Choices& c = *choices_of(n->option);
                    // The index is the value: "--format=csv" gives k = 2, which is cast to Format.
                    // For --ruby, 1 is "inline" and turns ruby on.
                    const int k = choice(value, c);
                    if (k < 0)
                        return failed("invalid argument '" + value + "' for '" + written + "': " + c.said + kTryHelp);
                    if (n->option == Long::colour)
                        o.colour = static_cast<platform::ColourChoice>(k);
                    else if (n->option == Long::hyperlink)
                        o.hyperlink = static_cast<platform::ColourChoice>(k);
                    else if (n->option == Long::ruby)
                        o.ruby = k == 1;
                    else
                        o.format = static_cast<Format>(k);
                    break;
                }
                case Long::read:
                case Long::open:
                    if (value.empty()) return failed("option '" + written + "' needs a work ID" + kTryHelp);
                    // The last option that sets an action decides: "--read=1 --open=2" opens work
                    // 2.
                    o.action = n->option == Long::read ? Options::Action::read : Options::Action::open;
                    o.work = value;
                    break;
                case Long::loose:
                    o.loose = true;
                    break;
                case Long::in:
                    if (value.empty()) return failed("option '" + written + "' needs column names" + kTryHelp);
                    o.in = value;
                    break;
                case Long::all:
                    o.all = true;
                    break;
                case Long::catalogue:
                case Long::extended:
                case Long::log:
                    if (value.empty()) return failed("option '" + written + "' needs a file name" + kTryHelp);
                    (n->option == Long::catalogue  ? o.catalogue
                     : n->option == Long::extended ? o.extended
                                                   : o.log_file) = value;
                    break;
                case Long::update:
                    // Keywords are refused only after the loop, because one may stand before this
                    // option as well as after it.
                    o.action = Options::Action::update;
                    o.update_url = value;
                    break;
                case Long::update_extended:
                    if (value.empty()) return failed("option '" + written + "' needs an address" + kTryHelp);
                    // This asks for an update by itself and leaves update_url alone, so both
                    // addresses can be given in either order.
                    o.action = Options::Action::update;
                    o.update_extended_url = value;
                    break;
                case Long::count:
                    o.count = true;
                    break;
                case Long::no_log:
                    o.no_log = true;
                    break;
            }
        } else {
            // Short options, alone or bundled; a lone "-" names none.
            if (arg.size() == 1) return failed(std::string("unknown option '-'") + kTryHelp);
            // Letters take effect in turn: "-uV" sets utf8 and then returns for the version, while
            // "-ux" fails and names only "-x".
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
                        return failed(std::string("unknown option '-") + arg[k] + "'" + kTryHelp);
                }
            }
        }
    }
    // "--update URL" would search the address as a keyword and update from
    // the built-in one.
    if (o.action == Options::Action::update && !o.keywords.empty())
        return failed("option '--update' takes no keywords; to name an address, write '--update=" + o.keywords[0] +
                      "'" + kTryHelp);
    return o;
}
