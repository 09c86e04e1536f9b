// What Tab completes a keyword from: the catalogue's author names and
// titles, cut at white space into the keywords they hold (a keyword holds
// none).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/records.h"
#include "platform/platform.h"

// The form text is compared in, CP932 to CP932; null compares it as it is.
using CompletionFold = std::function<std::string(const std::string&)>;

class Completions {
public:
    explicit Completions(const RecordTable& table, CompletionFold fold = nullptr);
    // The candidates whose compared form starts with that of `word`, in
    // the order of their compared forms; CP932.
    std::vector<std::string> matching(const std::string& word) const;

private:
    CompletionFold fold_;
    std::vector<std::pair<std::string, std::string>> entries_;  // compared form, candidate
};

// Completion for a line editor working in `encoding`: the word and the
// candidates in it, those that cannot be shown there left out.  The
// candidates are gathered at the first call.
std::function<std::vector<std::string>(const std::string&)> completer(const RecordTable& table,
                                                                      platform::Encoding encoding,
                                                                      CompletionFold fold = nullptr);
