// The archive reader over arbitrary bytes taken as the embedded archive.
// Sanitizers catch reads outside the bytes; the checks below catch text
// that depends on what ssout held before, and any difference the one-shot
// inflater makes against zlib's streaming inflater alone where zlib reads
// the entry whole (on a stream zlib refuses, the one-shot inflater may
// read more: archive/whole_inflate.h).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    ByteStream ssin{bytes, size};
    std::string ssout;
    UnpackReport report = unpack_catalogue(ssin, ssout);
    if (ssin.pos > ssin.size) abort();

    ByteStream streamed{bytes, size};
    std::string zlib_text;
    UnpackReport zlib = unpack_catalogue(streamed, zlib_text, nullptr);
    const bool zlib_whole = zlib.problem.empty();
    if (zlib.out_of_memory != report.out_of_memory ||
        (zlib_whole && (!report.problem.empty() || (!report.out_of_memory && zlib_text != ssout))))
        abort();
    if (report.out_of_memory || ssout.empty()) return 0;

    // The text is appended after whatever ssout already holds.
    ByteStream again{bytes, size};
    std::string held = "held";
    UnpackReport second = unpack_catalogue(again, held);
    if (second.problem != report.problem || held != "held" + ssout) abort();
    return 0;
}
