// The loose search, --in and --all, timed over a real catalogue archive
// against baselines measured in the same run:
//   - the folded copy of the values, made once on the first loose search,
//     against the load stage (the split of the text into records) and
//     against unpacking and loading together; the first of each as fresh
//     processes of this program pay them (`--first`, the median of several);
//   - each loose search against the plain search of the same keyword;
//   - a search limited to some columns, and one of several keywords,
//     against the plain search of its rarest keyword.
// Each line reads `name: value (ratio to baseline)`; the last says which
// targets are met.  Medians of several runs; ratios only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

#ifndef VELMORA_BENCH_CATALOGUE
#error "VELMORA_BENCH_CATALOGUE names the catalogue archive to measure"
#endif

namespace {

constexpr int kRuns = 15;

double seconds_of(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double median_of(const std::function<void()>& f, int runs = kRuns) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(seconds_of(f));
    return median(t);
}

// Counts hits and writes nothing.
struct Tally : Report {
    int hits = 0;
    void hit(int, const data*, const data*) override { ++hits; }
    void count(int) override {}
};

std::string sj(const std::string& utf8_text) {
    std::string out;
    for (size_t i = 0, len; i < utf8_text.size(); i += len)
        cp932::encode(utf8::decode(utf8_text.data() + i, utf8_text.size() - i, len), out);
    return out;
}

Query query(std::vector<std::string> keywords, bool loose = false, uint16_t columns = kAllColumns) {
    Query q;
    for (const std::string& k : keywords) q.keywords.push_back(sj(k));
    q.loose = loose;
    q.columns = columns;
    return q;
}

int hits_of(const SearchIndex& index, const Query& q) {
    Tally t;
    search(index, q, t);
    return t.hits;
}

double search_time(const SearchIndex& index, const Query& q) {
    return median_of([&] { hits_of(index, q); });
}

bool met_all = true;

void line(const char* name, double value, double baseline, double target, const char* what) {
    const double ratio = value / baseline;
    const bool met = ratio <= target;
    met_all = met_all && met;
    printf("%s: %.3f ms (%.2fx %s; target <= %.1fx: %s)\n", name, value * 1e3, ratio, what, target,
           met ? "met" : "MISSED");
}

// A fresh process's first unpacking and loading, and its first folded
// copy, in seconds: what `--first` prints.
int first_use(const std::vector<unsigned char>& archive) {
    std::string text;
    RecordTable table;
    const double loading = seconds_of([&] {
        ByteStream ssin{archive.data(), archive.size()};
        unpack_catalogue(ssin, text);
        load_records(text, table);
    });
    const SearchIndex index(table);
    const double folding = seconds_of([&] { index.folded(); });
    printf("%.9f %.9f\n", loading, folding);
    return 0;
}

// The first folded copy against the first loading, each pair from a fresh
// process of this program's own: the median ratio of kFreshProcesses, since
// one process's first touch of fresh pages varies much from the next's.
constexpr int kFreshProcesses = 15;
double first_use_ratio(const char* self, double& loading, double& folding) {
    std::vector<double> ratios, loadings, foldings;
    for (int i = 0; i < kFreshProcesses; ++i) {
        const std::string command = std::string("'") + self + "' --first";
        FILE* child = popen(command.c_str(), "r");
        double l = 0, f = 0;
        const bool read = child && fscanf(child, "%lf %lf", &l, &f) == 2;
        if (child) pclose(child);
        if (!read || l <= 0) continue;
        ratios.push_back(f / l);
        loadings.push_back(l);
        foldings.push_back(f);
    }
    if (ratios.empty()) return -1;
    loading = median(loadings);
    folding = median(foldings);
    return median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = getenv("VELMORA_BENCH_CATALOGUE");
    if (!path || !*path) path = VELMORA_BENCH_CATALOGUE;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (argc > 1 && std::string(argv[1]) == "--first") return first_use(archive);
    // The stages in turn, one run of each a round, and the folded copy made
    // again among them: a slow spell of the machine falls on the baseline
    // and on the copy alike.
    std::string text;
    std::vector<double> unpacks, loads, folds;
    const auto unpack = [&] {
        ByteStream ssin{archive.data(), archive.size()};
        text.clear();
        unpack_catalogue(ssin, text);
    };
    for (int i = 0; i < kRuns; ++i) {
        unpacks.push_back(seconds_of(unpack));
        RecordTable t;
        loads.push_back(seconds_of([&] { load_records(text, t); }));
        folds.push_back(seconds_of([&] { FoldedCatalogue folded(t); }));
    }
    unpack();
    RecordTable table;
    load_records(text, table);
    if (table.n_num < 2) {
        fprintf(stderr, "velmora_loose: %s holds no catalogue\n", path);
        return 1;
    }
    const double load = median(loads), unpacking = median(unpacks), again = median(folds);

    // The first loose search's preparation, as a fresh process pays it, then
    // again.  The index keeps what it folds, as a session's does.
    const SearchIndex index(table);
    double first_loading = 0, first_folding = 0;
    const double first = first_use_ratio(argv[0], first_loading, first_folding);
    if (first < 0) {
        fprintf(stderr, "velmora_loose: no fresh process of its own measured its first loose search\n");
        return 1;
    }
    printf("catalogue: %d records, %zu bytes of text, %zu bytes folded\n", table.n_num, text.size(),
           index.folded().text().size());
    printf("start-up loading (unpack and split): first %.3f ms, then %.3f ms (split alone %.3f ms)\n",
           first_loading * 1e3, (unpacking + load) * 1e3, load * 1e3);
    printf(
        "loose preparation, first: %.3f ms (%.2fx the first loading, the median of %d fresh processes; "
        "target <= 1.5x: %s)\n",
        first_folding * 1e3, first, kFreshProcesses, first <= 1.5 ? "met" : "MISSED");
    met_all = met_all && first <= 1.5;
    line("loose preparation, again", again, unpacking + load, 1.5, "the loading");
    printf("loose preparation, again: %.2fx the split of the text into records alone\n", again / load);

    const std::vector<std::string> keywords = {"羅生門", "芥川龍之介",       "新字新仮名",
                                               "公開",   "作品著作権フラグ", "ﾄﾞｽﾄｴﾌｽｷｰ"};
    for (const std::string& k : keywords) {
        const double plain = search_time(index, query({k}));
        const double loose = search_time(index, query({k}, true));
        const std::string name = "loose " + k + " (" + std::to_string(hits_of(index, query({k}, true))) + " hits)";
        line(name.c_str(), loose, plain, 3.0, "the plain search");
    }

    // --in and --all against the plain search of the rarest keyword.
    struct Limited {
        const char* name;
        Query q;
        std::string rarest;
    };
    const Limited limited[] = {
        {"--in=author 芥川", query({"芥川"}, false, 1u << 1), "芥川"},
        {"--in=title 羅生門", query({"羅生門"}, false, 1u << 3), "羅生門"},
        {"--all 芥川 羅生門", query({"芥川", "羅生門"}), "羅生門"},
        {"--all 公開 新字新仮名 羅生門", query({"公開", "新字新仮名", "羅生門"}), "羅生門"},
        {"--all --in=author,title 芥川 羅生門", query({"芥川", "羅生門"}, false, (1u << 1) | (1u << 3)), "羅生門"},
        {"--loose --all 芥川龍之介 羅生門", query({"芥川龍之介", "羅生門"}, true), "羅生門"},
    };
    for (const Limited& l : limited) {
        const double rarest = search_time(index, query({l.rarest}));
        const double t = search_time(index, l.q);
        const std::string name = std::string(l.name) + " (" + std::to_string(hits_of(index, l.q)) + " hits)";
        line(name.c_str(), t, rarest, l.q.loose ? 3.0 : 1.5, ("the plain search of " + l.rarest).c_str());
    }
    printf("loose targets: %s\n", met_all ? "all met" : "some missed");
    return met_all ? 0 : 1;
}
