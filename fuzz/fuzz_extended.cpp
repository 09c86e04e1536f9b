// The extended list read as --extended reads it, over arbitrary bytes (the
// first byte says whether the rest stands bare or is first packed into a
// one-entry archive), joined to a small catalogue and folded for the loose
// search; and the bytes as a keyword read as romaji.  Sanitizers catch
// reads outside the bytes; the checks catch a refusal that is no single
// line, a row whose values lie outside the text, and kana made from what
// is not romaji.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "archive/zip_writer.h"
#include "catalogue/extended.h"
#include "catalogue/records.h"
#include "fuzzing.h"
#include "search/loose_index.h"
#include "search/search.h"
#include "text/romaji.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    const std::string romaji = romaji_to_kana(rest);
    check(romaji.empty() || rest.find_first_of("0123456789") == std::string::npos);
    without_long_vowels(rest);

    std::string file = bare_or_packed(bytes, size, "list_person_all_extended_utf8.csv");
    ExtendedList list;
    Edition edition;
    const std::string problem = read_extended(file, list, edition);
    check(problem.find('\n') == std::string::npos);
    if (!problem.empty()) {
        check(list.rows() == 0);
        return 0;
    }
    for (int32_t r = 0; r < list.rows(); ++r)
        for (int f = 0; f < kExtendedFields; ++f)
            if (const char* v = list.field(r, f)) check(v + strlen(v) < list.text.data() + list.text.size() + 1);

    std::string catalogue = "id,a,w,t,4,5,6,7,8,9,10,11,12,13\r\n000001,x y,000001,t,4,5,6,7,8,9,10,11,12,13\r\n";
    RecordTable table;
    load_records(catalogue, table);
    const SearchIndex index(table, &list);
    Query q;
    q.loose = true;
    q.keywords = {"a"};
    count_hits(index, q);
    return 0;
}
