// The program's unpack (checked, as a catalogue file's is), load and search
// over a catalogue archive read from a file, for catalogues too large to
// build into a program: scale.py runs it in a fresh process for each size,
// the caps raised to fit.
//
//     velmora_scale ARCHIVE REPEATS KEYWORD...
//
// Unpacks and loads REPEATS times (each from scratch), then times a memmem
// scan of the loaded text for each keyword and each keyword's search (its
// hits written, as the program writes them, to /dev/null), REPEATS times
// each, and prints `name value` lines: medians in milliseconds of CPU time,
// the hits, the text's size and the process's peak resident memory in
// bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "archive/limits.h"
#include "archive/unpack.h"
#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/output.h"
#include "output/text_reports.h"
#include "platform/platform.h"
#include "search/search.h"

namespace {

// CPU time: each stage runs on one thread, and CPU time is not stretched
// by whatever else the machine runs.
double now_ms() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// VmHWM: the peak resident memory of this process since its exec.
long peak_bytes() {
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    if (f) fclose(f);
    return kb * 1024;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: velmora_scale ARCHIVE REPEATS KEYWORD...\n");
        return 2;
    }
    // Mapped, as the program's own archive is.
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        perror(argv[1]);
        return 1;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        perror(argv[1]);
        return 1;
    }
    const int repeats = std::max(1, atoi(argv[2]));
    const Limits limits = outside_limits();

    std::string text;
    RecordTable table;
    std::vector<double> unpack_ms, load_ms;
    for (int r = 0; r < repeats; ++r) {
        table = RecordTable();
        std::string().swap(text);
        double t0 = now_ms();
        ByteStream ssin{static_cast<const unsigned char*>(map), size};
        // Checked as --catalogue checks a file, within the caps the
        // environment raises for the size (scale.py sets VELMORA_LIMITS).
        UnpackReport report = unpack_checked(ssin, text, {limits.text, limits.line, nullptr});
        platform::release_resource({static_cast<const unsigned char*>(map), size});  // as the program does
        double t1 = now_ms();
        load_records(text, table);
        double t2 = now_ms();
        if (!report.problem.empty() || report.out_of_memory) {
            fprintf(stderr, "velmora_scale: %s\n", report.out_of_memory ? "out of memory" : report.problem.c_str());
            return 1;
        }
        unpack_ms.push_back(t1 - t0);
        load_ms.push_back(t2 - t1);
    }
    printf("text %zu\nrecords %d\nunpack %.3f\nload %.3f\n", text.size(), table.n_num, median(unpack_ms),
           median(load_ms));

    FILE* null = fopen("/dev/null", "wb");
    for (int k = 3; k < argc; ++k) {
        const std::string keyword = argv[k];
        std::vector<double> scan_ms, search_ms;
        int hits = 0;
        for (int r = 0; r < repeats; ++r) {
            double t0 = now_ms();
            const void* volatile found = memmem(text.data(), text.size(), keyword.data(), keyword.size());
            (void)found;
            double t1 = now_ms();
            {
                Output console(null, platform::Colour::none, false), transcript(null, platform::Colour::none, false);
                CConsole cnsl(console, nullptr);
                hits = search_and_report(table, keyword, cnsl, console, &transcript);
            }
            double t2 = now_ms();
            scan_ms.push_back(t1 - t0);
            search_ms.push_back(t2 - t1);
        }
        printf("memmem %d %.3f\nsearch %d %.3f %d\n", k - 3, median(scan_ms), k - 3, median(search_ms), hits);
    }
    printf("peak %ld\n", peak_bytes());
    return 0;
}
