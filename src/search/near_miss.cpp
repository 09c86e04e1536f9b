#include "search/near_miss.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "text/chars.h"
#include "text/cp932.h"
#include "text/fold.h"

namespace {

std::u32string code_points(const std::string& utf8_text) {
    std::u32string out;
    for (size_t at = 0, len = 0; at < utf8_text.size(); at += len)
        out += utf8::decode(utf8_text.data() + at, utf8_text.size() - at, len);
    return out;
}

// The blank-separated parts of a CP932 name (the family name, the given
// name), when it has more than one.
std::vector<std::string> name_parts(const char* name) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* s = name; *s;) {
        const size_t len = cp932::is_lead(*s) && cp932::is_trail(s[1]) ? 2 : 1;
        const bool blank = len == 1 ? ascii::is_space(*s) : s[0] == '\x81' && s[1] == '\x40';  // or 　
        if (blank) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.append(s, len);
        }
        s += len;
    }
    if (!part.empty()) parts.push_back(std::move(part));
    if (parts.size() < 2) parts.clear();
    return parts;
}

// How many of a's characters b keeps, in order (the longest common
// subsequence): of two texts equally near, the one that keeps every
// character typed (坊っちゃん for 坊ちゃん) is likelier meant than one
// that changes one (兄ちゃん).
size_t kept(const std::u32string& a, const std::u32string& b) {
    std::vector<size_t> row(b.size() + 1), next(b.size() + 1);
    for (char32_t c : a) {
        for (size_t j = 1; j <= b.size(); ++j) next[j] = c == b[j - 1] ? row[j - 1] + 1 : std::max(row[j], next[j - 1]);
        row.swap(next);
    }
    return row[b.size()];
}

}  // namespace

size_t edit_distance(const std::u32string& a, const std::u32string& b, size_t limit) {
    const size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    std::vector<size_t> row(m + 1), next(m + 1);
    for (size_t j = 0; j <= m; ++j) row[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        next[0] = i;
        size_t best = next[0];
        for (size_t j = 1; j <= m; ++j) {
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            best = std::min(best, next[j]);
        }
        if (best > limit) return limit + 1;  // every path is past it already
        row.swap(next);
    }
    return std::min(row[m], limit + 1);
}

size_t near_miss_limit(size_t length) { return std::min<size_t>(2, (length - (length > 0)) / 2); }

NearMissTexts::NearMissTexts(const RecordTable& table) {
    // Each text once, with what it folds to.
    std::unordered_map<std::string, size_t> seen;
    auto offer = [&](const std::string& text, int32_t record) {
        auto [it, fresh] = seen.try_emplace(text, texts_.size());
        if (fresh) texts_.push_back({text, code_points(fold_cp932(text.data(), text.size())), 0, record});
        ++texts_[it->second].records;
    };
    for (int32_t r = 1; r < table.n_num; ++r) {
        const data* rec = table.data0[r];
        if (const char* author = rec->str[kAuthorColumn]) {
            offer(author, r);
            for (const std::string& part : name_parts(author)) offer(part, r);
        }
        if (const char* title = rec->str[kTitleColumn]) offer(title, r);
    }
}

std::vector<std::string> near_misses(const NearMissTexts& texts, const std::string& folded, size_t most) {
    const std::u32string keyword = code_points(folded);
    const size_t limit = near_miss_limit(keyword.size());
    if (keyword.empty() || most == 0) return {};
    struct Near {
        size_t distance;
        size_t kept;
        const NearMissTexts::Text* text;
    };
    std::vector<Near> near;
    for (const NearMissTexts::Text& text : texts.texts()) {
        const size_t d = edit_distance(keyword, text.folded, limit);
        if (d <= limit) near.push_back({d, kept(keyword, text.folded), &text});
    }
    std::sort(near.begin(), near.end(), [](const Near& x, const Near& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        if (x.kept != y.kept) return x.kept > y.kept;
        if (x.text->records != y.text->records) return x.text->records > y.text->records;
        return x.text->first < y.text->first;
    });
    // Texts that fold alike (芥川 竜之介, 芥川 龍之介) find the same: the
    // commonest of them stands for them all.
    std::vector<std::string> out;
    std::vector<const std::u32string*> given;
    for (size_t i = 0; i < near.size() && out.size() < most; ++i) {
        auto same = [&](const std::u32string* f) { return *f == near[i].text->folded; };
        if (std::any_of(given.begin(), given.end(), same)) continue;
        given.push_back(&near[i].text->folded);
        out.push_back(near[i].text->text);
    }
    return out;
}
