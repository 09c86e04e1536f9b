// Catalogue files read as --catalogue reads them, over arbitrary bytes: the
// input's first byte says whether the rest stands bare or is first packed
// into a one-entry archive, so that both encodings are reached through
// both paths.  Sanitizers catch reads outside the bytes; the checks below
// catch a refusal that is no single line, a text accepted without its
// labels or with a label line ending in LF alone, and any difference the
// one-shot inflater makes.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "archive/zip_writer.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/records.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const std::string file = bare_or_packed(bytes, size, "list_person_all.csv");

    std::string input = file, text;
    Edition edition;
    const std::string problem = read_catalogue(input, text, edition);
    std::string streamed_input = file, streamed_text;
    Edition streamed;
    check(read_catalogue(streamed_input, streamed_text, streamed, nullptr) == problem);
    check(streamed_text == text);
    check(problem.find('\n') == std::string::npos);
    if (!problem.empty()) return 0;

    check(label_line_problem(text).empty());
    // The label line ends in CR LF, whatever the file's line ends were.
    const size_t lf = text.find('\n');
    check(lf == std::string::npos || (lf > 0 && text[lf - 1] == '\r'));
    RecordTable table;
    load_records(text, table);
    check(table.n_num >= 1);
    for (int j = 0; j < kColumns; ++j) check(table.data0[0]->str[j] != nullptr);
    return 0;
}
