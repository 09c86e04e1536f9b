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
// each, every stage after an untimed round of its own and from empty
// caches, and prints `name value` lines: the least times in milliseconds
// of CPU time, the hits, the text's size and the process's peak resident
// memory in bytes (less the buffer that empties the caches).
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

// The least of a stage's times: what it costs when nothing else the
// machine runs gets in its way (others on the same core or the same cache
// stretch even CPU time, by a third and more while the machine is busy).
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A field of /proc/self/status in bytes: VmHWM, the peak resident memory
// of this process since its exec, or VmRSS, the resident memory now.
long status_bytes(const char* field) {
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    const size_t n = strlen(field);
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0 && line[n] == ':' && sscanf(line + n + 1, "%ld", &kb) == 1) break;
    if (f) fclose(f);
    return kb * 1024;
}

// The size of the last-level cache, as the system describes it (sysconf's
// can be ten times the real one in a virtual machine), or 32 MiB.
size_t last_level_cache() {
    size_t largest = 0;
    for (int i = 0; i < 8; ++i) {
        char path[80];
        snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/size", i);
        FILE* f = fopen(path, "r");
        if (!f) break;
        size_t kb = 0;
        if (fscanf(f, "%zuK", &kb) == 1) largest = std::max(largest, kb << 10);
        fclose(f);
    }
    return largest ? largest : size_t(32) << 20;
}

// Empties the caches of whatever a stage left there, by reading a buffer
// twice the size of the last-level cache, so that every stage at every
// size runs from memory: a 1x text fits the caches and a 10x one does not,
// and a stage that touches the records as well as the text would
// otherwise leave them at a smaller size than the scan it is held to.
class Evictor {
public:
    // Mapped, out of the program's allocator of large blocks: it needs no
    // large pages.
    Evictor() {
        size_ = 2 * last_level_cache();
        const long rss = status_bytes("VmRSS");
        void* map = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            perror("velmora_scale");
            exit(1);
        }
        buffer_ = static_cast<unsigned char*>(map);
        memset(buffer_, 1, size_);
        resident_ = status_bytes("VmRSS") - rss;
    }
    ~Evictor() { munmap(buffer_, size_); }
    Evictor(const Evictor&) = delete;
    Evictor& operator=(const Evictor&) = delete;

    void operator()() const {
        unsigned char sum = 0;
        for (size_t i = 0; i < size_; i += 64) sum += buffer_[i];
        sink_ = sum;
    }
    // What the buffer adds to the process's resident memory all along.
    long resident() const { return resident_; }

private:
    unsigned char* buffer_ = nullptr;
    size_t size_ = 0;
    long resident_ = 0;
    mutable volatile unsigned char sink_ = 0;
};

// f's milliseconds of CPU time, run from empty caches.
template <class F>
double timed(const Evictor& evict, F f) {
    evict();
    const double t0 = now_ms();
    f();
    return now_ms() - t0;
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

    const Evictor evict;

    std::string text;
    RecordTable table;
    std::vector<double> unpack_ms, load_ms;
    // Round -1 warms up: its first touch of the heap and of the archive's
    // pages is not timed.
    for (int r = -1; r < repeats; ++r) {
        table = RecordTable();
        std::string().swap(text);
        UnpackReport report;
        const double unpack = timed(evict, [&] {
            ByteStream ssin{static_cast<const unsigned char*>(map), size};
            // Checked as --catalogue checks a file, within the caps the
            // environment raises for the size (scale.py sets VELMORA_LIMITS).
            report = unpack_checked(ssin, text, {limits.text, limits.line, nullptr});
            platform::release_resource({static_cast<const unsigned char*>(map), size});  // as the program does
        });
        const double load = timed(evict, [&] { load_records(text, table); });
        if (!report.problem.empty() || report.out_of_memory) {
            fprintf(stderr, "velmora_scale: %s\n", report.out_of_memory ? "out of memory" : report.problem.c_str());
            return 1;
        }
        if (r < 0) continue;
        unpack_ms.push_back(unpack);
        load_ms.push_back(load);
    }
    printf("text %zu\nrecords %d\nunpack %.3f\nload %.3f\n", text.size(), table.n_num, least(unpack_ms),
           least(load_ms));

    FILE* null = fopen("/dev/null", "wb");
    for (int k = 3; k < argc; ++k) {
        const std::string keyword = argv[k];
        std::vector<double> scan_ms, search_ms;
        int hits = 0;
        for (int r = -1; r < repeats; ++r) {
            const double scan = timed(evict, [&] {
                const void* volatile found = memmem(text.data(), text.size(), keyword.data(), keyword.size());
                (void)found;
            });
            const double search = timed(evict, [&] {
                Output console(null, platform::Colour::none, false), transcript(null, platform::Colour::none, false);
                CConsole cnsl(console, nullptr);
                hits = search_and_report(table, keyword, cnsl, console, &transcript);
            });
            if (r < 0) continue;
            scan_ms.push_back(scan);
            search_ms.push_back(search);
        }
        printf("memmem %d %.3f\nsearch %d %.3f %d\n", k - 3, least(scan_ms), k - 3, least(search_ms), hits);
    }
    printf("peak %ld\n", status_bytes("VmHWM") - evict.resident());
    return 0;
}
