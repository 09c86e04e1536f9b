// The command line from arbitrary bytes, NUL-separated into arguments: the
// keywords found are the arguments' own, in order; placed after "--" they
// come back the same and alone; a mistake is said in one line that points
// to --help.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    const Options o = parse_options(args);
    if (o.action == Options::Action::usage_error) {
        if (o.error.empty() || o.error.find('\n') != std::string::npos ||
            o.error.find("try 'velmora --help'") == std::string::npos)
            abort();
        return 0;
    }
    if (!o.error.empty()) abort();
    size_t at = 0;
    for (const std::string& k : o.keywords) {
        while (at < args.size() && args[at] != k) ++at;
        if (at++ == args.size()) abort();  // not among the arguments, in order
    }
    std::vector<std::string> again{"--"};
    again.insert(again.end(), o.keywords.begin(), o.keywords.end());
    const Options back = parse_options(again);
    if (back.action != Options::Action::dialogue || back.keywords != o.keywords || back.utf8 ||
        back.colour != platform::ColourChoice::automatic)
        abort();
    return 0;
}
