#include "search/loose_index.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "search/gallop.h"
#include "text/fold.h"

bool is_name_column(int j) {
    return j == kAuthorColumn || j == kTranslatorColumn || j == kInputterColumn || j == kProofreaderColumn;
}

void fold_value(Folder& folder, const char* value, size_t len, int column) {
    fold_cp932(folder, value, len);
    // A blank never stands in a double-byte character: its bytes are never trail bytes.
    const char* blank = is_name_column(column) ? static_cast<const char*>(memchr(value, ' ', len)) : nullptr;
    if (!blank) return;
    const size_t family = static_cast<size_t>(blank - value);
    folder.separate();
    fold_cp932(folder, blank + 1, len - family - 1, static_cast<uint32_t>(family + 1));
    folder.cut();
    fold_cp932(folder, value, family);
}

FoldedCatalogue::FoldedCatalogue(const RecordTable& table) {
    const size_t text_len = table.line_start.empty() ? 0 : table.line_start.back();
    const size_t values = static_cast<size_t>(table.n_num) * kColumns;
    start_.reserve(values + 1);
    Folder folder(text_);
    // The genuine catalogue folds to 1.23 times its bytes, line feeds
    // included; room made at once is room the text is not copied into
    // again, but each byte of it is cleared first.
    folder.reserve(text_len + text_len / 4 + values);
    for (int32_t l = 0; l < table.n_num; ++l) {
        // No value of a line is longer than the line (a joined one is its
        // pieces with the commas between them).
        const size_t line = table.line_start[l + 1] - table.line_start[l];
        const data* rec = table.data0[l];
        for (int j = 0; j < kColumns; ++j) {
            start_.push_back(static_cast<uint32_t>(folder.size()));
            const char* v = rec->str[j];
            if (!v) {
                folder.separate();
            } else if (is_name_column(j)) {
                fold_value(folder, v, strlen(v), j);
                folder.separate();
            } else {
                folder.put_cp932_value(v, line);
            }
        }
        if (folder.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    }
    start_.push_back(static_cast<uint32_t>(folder.size()));
    folder.finish();
}

size_t FoldedCatalogue::value_at(size_t from, size_t at) const {
    return gallop(start_.data(), start_.size() - 1, from, at);
}
