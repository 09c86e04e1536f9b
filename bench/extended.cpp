// The extended list's cost, timed over a real catalogue archive and an
// extended list beside it (bench/make_extended.py makes one for any
// catalogue) against baselines measured in the same run:
//   - the companion read from its archive (inflated, converted, split,
//     joined) and its readings folded for the first loose search, against
//     the catalogue's own loading (unpacked and split);
//   - a loose search that looks in the readings too, against the plain
//     search of the same keyword.
// Each line reads `name: value (ratio to baseline)`; the last says which
// targets are met, and the exit status is 1 when one is missed.  Medians
// of CPU time.
//
//     velmora_extended CATALOGUE.zip EXTENDED.zip
#include "catalogue/extended.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "catalogue/records.h"
#include "search/loose_index.h"
#include "search/search.h"
#include "text/cp932.h"
#include "text/fold.h"

namespace {

constexpr int kRuns = 11;

// CPU time, as scale.cpp takes it: the wall time of a few milliseconds on
// a shared machine is stretched by whatever else runs, one side more than
// the other.
double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds_of(const std::function<void()>& f) {
    const double start = cpu_seconds();
    f();
    return cpu_seconds() - start;
}

// The median time of each of fs, run in turn kRuns times: a side and its
// baseline meet the machine (its caches, the other hardware thread of the
// core) alike, however the load on it changes.
std::vector<double> medians_of(const std::vector<std::function<void()>>& fs) {
    std::vector<std::vector<double>> t(fs.size());
    for (int i = 0; i < kRuns; ++i)
        for (size_t k = 0; k < fs.size(); ++k) t[k].push_back(seconds_of(fs[k]));
    std::vector<double> medians;
    for (std::vector<double>& times : t) {
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
    }
    return medians;
}

std::string file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Tally : Report {
    int hits = 0;
    void hit(int, const data*, const data*) override { ++hits; }
    void count(int) override {}
};

Query query(const std::string& utf8_keyword, bool loose) {
    Query q;
    q.keywords.push_back(cp932_stand_in(utf8_keyword));
    q.loose = loose;
    if (loose) q.folded.push_back(fold_utf8(utf8_keyword));
    return q;
}

bool met_all = true;

void line(const std::string& name, double value, double baseline, double target, const char* what) {
    const double ratio = value / baseline;
    const bool met = ratio <= target;
    met_all = met_all && met;
    printf("%s: %.3f ms (%.2fx %s; target <= %.1fx: %s)\n", name.c_str(), value * 1e3, ratio, what, target,
           met ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: velmora_extended CATALOGUE.zip EXTENDED.zip\n");
        return 2;
    }
    const std::string archive = file(argv[1]);
    const std::string extended_archive = file(argv[2]);

    // The catalogue's loading, as a session's start-up does it, and after
    // it the companion read and its readings folded, as the first loose
    // search with it pays.
    std::string text;
    RecordTable table;
    ExtendedList list;
    const auto load_catalogue = [&] {
        ByteStream in{reinterpret_cast<const unsigned char*>(archive.data()), archive.size()};
        text.clear();
        unpack_catalogue(in, text);
        table = RecordTable{};
        load_records(text, table);
    };
    const auto load_companion = [&] {
        std::string bytes = extended_archive;
        Edition edition;
        if (!read_extended(bytes, list, edition).empty()) fprintf(stderr, "velmora_extended: not the list\n");
        FoldedReadings readings(table, list);
    };
    const std::vector<double> load = medians_of({load_catalogue, load_companion});
    const double loading = load[0], companion = load[1];
    printf("catalogue: %d records, %zu bytes; extended list: %d rows, %zu bytes\n", table.n_num, text.size(),
           list.rows(), list.text.size());
    line("the companion loaded and indexed", companion, loading, 2.0, "the catalogue's loading");

    const SearchIndex index(table, &list);
    const SearchIndex without(table);
    Tally warm;
    search(index, query("x", true), warm);  // both folded copies made
    search(without, query("x", true), warm);
    const std::string keywords[] = {"羅生門", "芥川", "公開", "らしょうもん", "rashomon", "akutagawa", "kawa"};
    for (const std::string& k : keywords) {
        Tally plain_hits, loose_hits, alone_hits;
        const std::vector<double> t = medians_of({[&] { search(index, query(k, false), plain_hits); },
                                                  [&] { search(index, query(k, true), loose_hits); },
                                                  [&] { search(without, query(k, true), alone_hits); }});
        const double plain = t[0], loose = t[1], alone = t[2];
        printf("loose %s without readings: %.3f ms (%.2fx the plain search)\n", k.c_str(), alone * 1e3, alone / plain);
        line("loose " + k + " with readings (" + std::to_string(loose_hits.hits / kRuns) + " hits)", loose, plain, 3.0,
             "the plain search");
    }
    printf("extended list targets: %s\n", met_all ? "all met" : "some missed");
    return met_all ? 0 : 1;
}
