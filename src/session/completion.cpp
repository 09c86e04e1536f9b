/*
 * Offers completions for a partly typed word from the distinct words in the author and title
 * columns of a record table. The constructor builds a list sorted by compared form, and matching
 * finds the run of a prefix in it by binary search. completer wraps both in a function that
 * converts the word to CP932 and each candidate back to the terminal's encoding.
 */
#include "session/completion.h"

#include <algorithm>
#include <memory>

#include "text/chars.h"
#include "text/utf8_input.h"
#include "text/utf8_output.h"

namespace {

// Converts all of `text`, or fails: a candidate with a guessed character
// would complete to something the catalogue does not hold.
bool convert(platform::TextConverter* converter, const std::string& text, std::string& out) {
    if (!converter) {
        out = text;
        return true;
    }
    return platform::convert_whole(*converter, text, out);
}
}  // namespace

Completions::Completions(const RecordTable& table, CompletionFold fold) : fold_(std::move(fold)) {
    std::vector<std::string> words;
    for (int32_t l = 1; l < table.n_num; ++l) {
        for (int column : {kAuthorColumn, kTitleColumn}) {
            const char* v = table.data0[l]->str[column];
            if (!v) continue;
            // A Shift-JIS character never holds a white-space byte.
            for (const char* p = v; *p;) {
                while (*p && ascii::is_space(*p)) ++p;
                const char* start = p;
                while (*p && !ascii::is_space(*p)) ++p;
                if (p > start) words.emplace_back(start, p);
            }
        }
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    entries_.reserve(words.size());
    // The move is only a cast here: the first argument is already a string of its own before the
    // pair takes over the storage of w.
    for (std::string& w : words) entries_.emplace_back(fold_ ? fold_(w) : w, std::move(w));
    // Folding can change the order, and the binary search needs entries sorted by compared form;
    // unfolded, they keep the order of words.
    if (fold_) std::sort(entries_.begin(), entries_.end());
}

std::vector<std::string> Completions::matching(const std::string& word) const {
    const std::string key = fold_ ? fold_(word) : word;
    std::vector<std::string> found;
    // Entries sharing a prefix lie side by side: among ab, abc and b, key ab starts at ab, takes
    // abc and stops at b. An empty key takes every entry.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const auto& entry, const std::string& k) { return entry.first < k; });
    for (; it != entries_.end() && it->first.compare(0, key.size(), key) == 0; ++it) found.push_back(it->second);
    return found;
}

std::function<std::vector<std::string>(const std::string&)> completer(const RecordTable& table,
                                                                      platform::Encoding encoding,
                                                                      CompletionFold fold) {
    struct State {
        std::unique_ptr<Completions> completions;
        std::unique_ptr<platform::TextConverter> from_terminal, to_terminal;
    };
    // A std::function must be copyable and State, holding unique_ptrs, is not, so copies share one
    // State. The table is captured by reference and must outlive them.
    auto state = std::make_shared<State>();
    return [state, &table, encoding, fold](const std::string& word) {
        if (!state->completions) {  // at the first Tab, not at start
            state->completions = std::make_unique<Completions>(table, fold);
            state->from_terminal = incoming_converter(encoding);
            state->to_terminal = outgoing_converter(encoding);
        }
        std::vector<std::string> shown;
        std::string cp932, text;
        if (!convert(state->from_terminal.get(), word, cp932)) return shown;
        for (const std::string& candidate : state->completions->matching(cp932))
            if (convert(state->to_terminal.get(), candidate, text)) shown.push_back(text);
        return shown;
    };
}
