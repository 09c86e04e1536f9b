// mkzip OUTPUT INPUT ENTRY-NAME: writes a ZIP archive holding INPUT,
// deflated, as one entry named ENTRY-NAME.  The entry's date is fixed, so
// the same input always gives the same archive.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/zip_writer.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: mkzip OUTPUT INPUT ENTRY-NAME\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        fprintf(stderr, "mkzip: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct tm when = {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 9;
    std::string zip = zip_one_entry(argv[3], data, when);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    if (!out) {
        fprintf(stderr, "mkzip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
