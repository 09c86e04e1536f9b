// Finding where an offset lies among sorted start offsets when lookups come
// in order, most near the one before.
#pragma once

#include <algorithm>
#include <cstddef>

// The index of the last of starts[0, count) at or before `at`, galloping
// on from index `from`, whose start is at or before `at`.
template <typename T>
size_t gallop(const T* starts, size_t count, size_t from, size_t at) {
    size_t lo = from, hi = lo + 1, step = 1;
    while (hi < count && starts[hi] <= at) {
        lo = hi;
        hi += step;
        step *= 2;
    }
    if (hi > count) hi = count;
    return static_cast<size_t>(std::upper_bound(starts + lo + 1, starts + hi, at) - starts - 1);
}
