// The program's start-up stages and its search pass, timed in one process
// over a real catalogue archive, each beside the floor it is held to: a bare
// raw inflate of the same entry into a ready buffer, and a memmem scan of the
// whole text for a keyword that is not there; and the writers of output for
// -u and --format=json beside a copy of the same bytes.  After the table, one line per
// stage gives its ratio to its floor and whether it is within its target;
// a stage that failed (a search that found other than the catalogue's count
// of hits, given on the command line) has no ratio and misses its target,
// and the exit status is then 1.
//
//     velmora_stages [--benchmark_...] rare=N common=N every=N
// Repeated in one process, the stages reuse memory the allocator kept: the
// first touches of fresh pages, which a new process pays, show in
// session.py's whole sessions instead.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

#include "archive/unpack.h"
#include "archive/ziputil.h"
#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/formats.h"
#include "output/output.h"
#include "output/text_reports.h"
#include "platform/platform.h"
#include "search/search.h"
#include "text/utf8_output.h"

#ifndef VELMORA_BENCH_CATALOGUE
#error "VELMORA_BENCH_CATALOGUE names the catalogue archive to measure"
#endif

namespace {

// Keywords in Shift-JIS.  "羅生門": a title with few hits.
const std::string kRare = "\x97\x85\x90\xB6\x96\xE5";
// "新字新仮名": the spelling of most entries.
const std::string kCommon = "\x90V\x8E\x9A\x90V\x89\xBC\x96\xBC";
// "公開": the status of every entry, so every record is a hit.
const std::string kEvery =
    "\x8C\xF6\x8A"
    "J";
// "作品著作権フラグ": a label of the extended list, absent from this one.
const std::string kAbsent = "\x8D\xEC\x95i\x92\x98\x8D\xEC\x8C\xA0\x83t\x83\x89\x83O";

// The archive, where its first entry's deflate data lies, and that entry's
// text as a bare inflate makes it.
struct Catalogue {
    std::vector<unsigned char> archive;
    size_t data_at = 0;
    size_t data_size = 0;
    size_t text_size = 0;
    std::string text;
};

// Inflates [in, in + n) in one call into out, which holds the whole text;
// returns how many bytes came out.
size_t bare_inflate(const unsigned char* in, size_t n, char* out, size_t capacity) {
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    inflateInit2(&zs, -15);
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = reinterpret_cast<Bytef*>(out);
    zs.avail_out = static_cast<uInt>(capacity);
    inflate(&zs, Z_NO_FLUSH);
    size_t made = capacity - zs.avail_out;
    inflateEnd(&zs);
    return made;
}

Catalogue read_catalogue() {
    const char* path = getenv("VELMORA_BENCH_CATALOGUE");
    if (!path || !*path) path = VELMORA_BENCH_CATALOGUE;
    std::ifstream in(path, std::ios::binary);
    Catalogue c;
    c.archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ByteStream s{c.archive.data(), c.archive.size()};
    unsigned char sig[4];
    if (s.read(sig, 4) < 4 || memcmp(sig, "PK\3\4", 4) != 0)
        throw std::runtime_error(std::string(path) + " is not a ZIP archive");
    ZipHeader h{};
    sReadZipHeader(s, &h);
    c.data_at = s.pos;
    c.data_size = h.compsize;
    c.text_size = h.uncompsize;
    c.text.resize(c.text_size);
    c.text.resize(bare_inflate(&c.archive[c.data_at], c.data_size, &c.text[0], c.text_size));
    if (c.text.size() != c.text_size || c.text.find(kAbsent) != std::string::npos)
        throw std::runtime_error(std::string(path) + " does not hold the catalogue these benchmarks expect");
    return c;
}

const Catalogue& catalogue() {
    static const Catalogue c = read_catalogue();
    return c;
}

// The record table over a copy of the text, as the program has it when the
// first keyword comes.
struct Loaded {
    std::string text;
    RecordTable table;
    Loaded() : text(catalogue().text) { load_records(text, table); }
};

const Loaded& loaded() {
    static const Loaded l;
    return l;
}

// The hits each search must give, by its name: none for the absent label,
// which read_catalogue made sure of; the others from the command line.
std::map<std::string, long> expected_hits = {{"absent", 0}};

void inflate_floor(benchmark::State& state) {
    const Catalogue& c = catalogue();
    std::vector<char> out(c.text_size);
    for (auto _ : state)
        benchmark::DoNotOptimize(bare_inflate(&c.archive[c.data_at], c.data_size, out.data(), out.size()));
}

void unpack(benchmark::State& state) {
    const Catalogue& c = catalogue();
    for (auto _ : state) {
        ByteStream ssin{c.archive.data(), c.archive.size()};
        std::string ssout;
        UnpackReport report = unpack_catalogue(ssin, ssout);
        if (ssout.size() != c.text_size || !report.problem.empty()) state.SkipWithError("unpacking failed");
    }
}

void load(benchmark::State& state) {
    const Catalogue& c = catalogue();
    std::string text;
    for (auto _ : state) {
        state.PauseTiming();
        text.assign(c.text);  // load_records splits the text in place
        {
            RecordTable table;
            state.ResumeTiming();
            load_records(text, table);
            benchmark::DoNotOptimize(table.n_num);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void memmem_floor(benchmark::State& state) {
    const std::string& text = catalogue().text;
    for (auto _ : state) benchmark::DoNotOptimize(memmem(text.data(), text.size(), kAbsent.data(), kAbsent.size()));
}

// One keyword's pass as the dialogue makes it, console and transcript both
// written to memory that is emptied for each pass.
void search(benchmark::State& state, const char* name, const std::string& keyword) {
    auto expected = expected_hits.find(name);
    if (expected == expected_hits.end()) {
        state.SkipWithError("no count of hits given");
        return;
    }
    const RecordTable& table = loaded().table;
    std::string screen, log;
    int hits = 0;
    for (auto _ : state) {
        screen.clear();
        log.clear();
        Output console(&screen);
        Output transcript(&log);
        CConsole cnsl(console, nullptr);
        hits = search_and_report(table, keyword, cnsl, console, &transcript);
    }
    state.counters["hits"] = hits;
    if (hits != expected->second) {
        std::string what = std::to_string(hits) + " hits, not " + std::to_string(expected->second);
        state.SkipWithError(what.c_str());
    }
}

// The whole text in the blocks Output hands its converter, copied as it is
// (the floor of any conversion), and converted to UTF-8 as -u has it and as
// the system's converter does.
constexpr size_t kOutputBlock = 1 << 16;

template <typename Convert>
void by_blocks(benchmark::State& state, Convert convert) {
    const std::string& text = catalogue().text;
    std::string out;
    size_t made = 0;
    for (auto _ : state) {
        made = 0;
        for (size_t at = 0; at < text.size(); at += kOutputBlock) {
            out.clear();
            convert(text.data() + at, std::min(kOutputBlock, text.size() - at), out);
            made += out.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_out"] = static_cast<double>(made);
}

void copy_floor(benchmark::State& state) {
    by_blocks(state, [](const char* s, size_t n, std::string& out) { out.append(s, n); });
}

void utf8_output(benchmark::State& state) {
    Utf8Output converter;
    by_blocks(state, [&](const char* s, size_t n, std::string& out) { converter.convert(s, n, out); });
}

void utf8_system(benchmark::State& state) {
    const std::unique_ptr<platform::TextConverter> converter = platform::output_converter(platform::Encoding::utf8);
    by_blocks(state, [&](const char* s, size_t n, std::string& out) { converter->convert(s, n, out); });
}

// Every value of every record, into one line a record as the JSON report
// makes it: copied as it is (the floor), and as JSON strings.
template <typename Value>
void by_values(benchmark::State& state, Value value) {
    const RecordTable& table = loaded().table;
    std::string line;
    size_t made = 0;
    for (auto _ : state) {
        made = 0;
        for (int32_t r = 1; r < table.n_num; ++r) {
            line.clear();
            for (int j = 0; j < kColumns; ++j)
                if (const char* v = table.data0[r]->str[j]) value(line, v, strlen(v));
            made += line.size();
        }
        benchmark::DoNotOptimize(line.data());
    }
    state.counters["bytes_out"] = static_cast<double>(made);
}

void values_floor(benchmark::State& state) {
    by_values(state, [](std::string& line, const char* v, size_t n) { line.append(v, n); });
}

void json_values(benchmark::State& state) {
    by_values(state, [](std::string& line, const char* v, size_t n) { append_json_string(line, v, n); });
}

BENCHMARK(inflate_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(unpack)->Unit(benchmark::kMicrosecond);
BENCHMARK(load)->Unit(benchmark::kMicrosecond);
BENCHMARK(memmem_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search, absent, "absent", kAbsent)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search, rare, "rare", kRare)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search, common, "common", kCommon)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search, every, "every", kEvery)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(utf8_output)->Unit(benchmark::kMicrosecond);
BENCHMARK(utf8_system)->Unit(benchmark::kMicrosecond);
BENCHMARK(values_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(json_values)->Unit(benchmark::kMicrosecond);

// The console table as usual, and each benchmark's CPU time kept for the
// ratios (the median when runs are repeated): every stage runs on one
// thread, and CPU time is not stretched by whatever else the machine runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}  // no colour: the output is often piped

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                errors_[name] = run.error_message;
                continue;
            }
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "median") continue;
                medians_[name] = true;
            } else if (medians_[name]) {
                continue;
            }
            times_[name] = run.GetAdjustedCPUTime();
        }
    }

    bool failed() const { return !errors_.empty(); }

    // `name: value (ratio x floor[, target <= t: met|missed])`; target 0
    // for none.  `name: error (- x floor[, target <= t]: missed)` where
    // either failed; nothing where either was not run (left out by a filter).
    void ratio(const char* name, const char* floor, double target) const {
        for (const char* which : {name, floor}) {
            auto e = errors_.find(which);
            if (e == errors_.end()) continue;
            const std::string why = which == name ? e->second : std::string(floor) + " " + e->second;
            printf("%s: %s (- x %s", name, why.c_str(), floor);
            if (target > 0) printf(", target <= %.1f", target);
            printf(": missed)\n");
            return;
        }
        auto t = times_.find(name), f = times_.find(floor);
        if (t == times_.end() || f == times_.end()) return;
        double r = t->second / f->second;
        printf("%s: %.0f us CPU (%.2f x %s", name, t->second, r, floor);
        if (target > 0) printf(", target <= %.1f: %s", target, r <= target ? "met" : "missed");
        printf(")\n");
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
    std::map<std::string, std::string> errors_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* eq = strchr(argv[i], '=');
        char* end = nullptr;
        long n = eq ? strtol(eq + 1, &end, 10) : 0;
        if (!eq || eq == argv[i] || end == eq + 1 || *end || n < 0) {
            fprintf(stderr, "velmora_stages: %s: not NAME=HITS\n", argv[i]);
            return 2;
        }
        expected_hits[std::string(argv[i], static_cast<size_t>(eq - argv[i]))] = n;
    }
    try {
        catalogue();
    } catch (const std::exception& e) {
        fprintf(stderr, "velmora_stages: %s\n", e.what());
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fflush(stdout);
    reporter.ratio("unpack", "inflate_floor", 1.3);
    reporter.ratio("load", "inflate_floor", 1.0);
    reporter.ratio("search/absent", "memmem_floor", 3.0);
    reporter.ratio("search/rare", "memmem_floor", 3.0);
    reporter.ratio("search/common", "memmem_floor", 0);
    reporter.ratio("search/every", "memmem_floor", 0);
    reporter.ratio("utf8_output", "copy_floor", 0);
    reporter.ratio("utf8_output", "utf8_system", 0);
    reporter.ratio("json_values", "values_floor", 0);
    return reporter.failed() ? 1 : 0;
}
