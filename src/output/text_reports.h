// The layouts of the dialogue's text: the screen's and the transcript's.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/cards.h"
#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/output.h"
#include "search/search.h"

// One of the two layouts of a hit (text_reports.cpp), with its labels as
// each hit shows them, 【label】: made from the first hit's labels, and
// again only when a hit comes with other labels.
class HitLayout {
public:
    enum Kind { kScreen, kTranscript };
    explicit HitLayout(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const std::string* labels(const data* labels);
    // What stands before each value of a hit, after its number (line ends,
    // a line's start, gaps and labels), then what ends the hit, for an
    // output whose line end is `line_end`: kColumns + 1 of them.
    const std::string* joints(const data* labels, std::string_view line_end);
    // The same in UTF-8.
    const std::string* utf8_joints(const data* labels, std::string_view line_end);

private:
    Kind kind_;
    const data* from_ = nullptr;
    std::string text_[kColumns];
    std::string_view joints_for_;  // the line end joints_ were made for, empty until made
    std::string joints_[kColumns + 1];
    std::string_view utf8_joints_for_;
    std::string utf8_joints_[kColumns + 1];
};

// A hit's values as the layouts write them ("(null)" for a missing one),
// with their lengths: worked out once for a hit that both the screen's and
// the transcript's layout write, when the two share one of these.  It
// holds one record's, until a query begins.
class HitValues {
public:
    void of(const data* rec);
    void forget() { rec_ = nullptr; }
    const char* value[kColumns];
    size_t size[kColumns];

private:
    const data* rec_ = nullptr;
};

// The screen's layout: three lines a hit, the first in colour, then the
// hit-count line.  With `mark`, each match is shown in a colour of its
// own; with `links`, each title is a terminal hyperlink (OSC 8) to its
// work's card.  `shared`: the values of the hit the transcript writes too.
class ScreenReport : public Report {
public:
    ScreenReport(CConsole& cnsl, Output& out, bool mark = false, const CardIndex* links = nullptr,
                 HitValues* shared = nullptr)
        : cnsl_(cnsl), out_(out), mark_(mark), links_(links), values_(shared ? *shared : own_) {}
    void begin(const std::string&) override { values_.forget(); }
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;
    bool shows_matches() const override { return mark_; }
    void marked_hit(int number, const data* labels, const data* rec, const Matches& matches) override;

private:
    CConsole& cnsl_;
    Output& out_;
    bool mark_;
    const CardIndex* links_;
    HitLayout layout_{HitLayout::kScreen};
    HitValues own_;
    HitValues& values_;
};

// The short view (--brief): one line a hit, "(N) 作品名  著者名/翻訳者名等
// 作品ID" (the slash and translator only where there is one), the number
// and title in the colour of a hit's first line, then the hit-count line.
// A translated work that the query finds under its translator's own record
// too is shown once, under its author.  With `mark`, matches in colour.
class BriefReport : public Report {
public:
    BriefReport(CConsole& cnsl, Output& out, const RecordTable& table, bool mark = false)
        : cnsl_(cnsl), out_(out), table_(table), mark_(mark) {}
    void begin(const std::string& line) override;
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;
    bool shows_matches() const override { return mark_; }
    void marked_hit(int number, const data* labels, const data* rec, const Matches& matches) override;

private:
    const data* author_record(const data* rec);

    CConsole& cnsl_;
    Output& out_;
    const RecordTable& table_;
    bool mark_;
    std::unordered_set<std::string> shown_;                 // the works of this query shown
    std::unordered_map<std::string, const data*> authors_;  // a work's author's record, made on first need
};

// The transcript's layout: four lines a hit, then the hit-count line.
class TranscriptReport : public Report {
public:
    explicit TranscriptReport(Output& out, HitValues* shared = nullptr) : out_(out), values_(shared ? *shared : own_) {}
    void begin(const std::string&) override { values_.forget(); }
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;

private:
    Output& out_;
    HitLayout layout_{HitLayout::kTranscript};
    HitValues own_;
    HitValues& values_;
};

// One keyword in every column, on the console and in the transcript (which
// may be null), as the dialogue writes it.
int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl, Output& console,
                      Output* transcript);
