// Builds without a one-shot inflater (the Windows program): zlib's
// streaming inflater reads every entry.
#include "archive/whole_inflate.h"

const WholeInflater whole_inflater = nullptr;
