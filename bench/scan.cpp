// The baseline of a session with a catalogue file (catalogue.py): a
// program that reads the file as the program does, into a large block,
// fills as much fresh memory again, about what the program's records of
// that text take, and scans the text once with memmem for a keyword it
// lacks; nothing more.  How its time grows from one size to the next is
// what the machine does to a pass over that much fresh memory: the
// kernel zeroes every page it gives, and in a virtual machine whose
// host takes back freed memory, zeroing a page it must first give back
// costs many times as much.
//
//     velmora_scan FILE KEYWORD
//
// Its exit status is 0 when the keyword is nowhere in the file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: velmora_scan FILE KEYWORD\n");
        return 2;
    }
    std::string text;
    if (int err = platform::read_file(argv[1], text, SIZE_MAX)) {
        fprintf(stderr, "velmora_scan: %s: cannot read it (%d)\n", argv[1], err);
        return 2;
    }
    const std::string held(text.size(), '\1');
    return memmem(text.data(), text.size(), argv[2], strlen(argv[2])) || held.empty() ? 1 : 0;
}
