/*
 * Scales the size caps by one factor taken from the environment, and words a cap for messages.
 */
#include "archive/limits.h"

#include <cstdlib>

namespace {
constexpr unsigned long kMaxFactor = 1UL << 16;  // a whole 4 GiB entry fits well below it
}

Limits limits_scaled(const char* factor) {
    char* end = nullptr;
    // A leading digit is required because strtoul would also take blanks or a sign; without one f
    // is 0 and the null end is never dereferenced.
    const unsigned long f = factor && *factor >= '0' && *factor <= '9' ? strtoul(factor, &end, 10) : 0;
    if (f <= 1 || *end) return kLimits;
    const size_t by = f < kMaxFactor ? f : kMaxFactor;
    return {kLimits.text * by, kLimits.archive * by, kLimits.line * by};
}

Limits outside_limits() { return limits_scaled(getenv(kLimitsVariable)); }

std::string size_text(size_t bytes) {
    // Only exact multiples take a larger unit: 1536 stays "1536 bytes".
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}
