// A config file of arbitrary bytes: either its options come back as
// arguments the command line takes for a search (no keyword, no action,
// no --no-config), or one line names the file and a line of it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    std::string error;
    if (!parse_config(text, "F", args, error)) {
        if (error.compare(0, 2, "F:") != 0 || error.find('\n') != std::string::npos || error.size() < 5) abort();
        return 0;
    }
    if (!error.empty()) abort();
    const Options o = parse_options(args);
    if (o.action != Options::Action::dialogue || !o.keywords.empty() || !o.config || !o.error.empty()) abort();
    return 0;
}
