// The layouts of the dialogue's text: the screen's and the transcript's.
#pragma once

#include <string>

#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/output.h"
#include "search/search.h"

// The labels as each hit shows them, 【label】: made from the first hit's
// labels, and again only when a hit comes with other labels.
class BracketedLabels {
public:
    const std::string* of(const data* labels);

private:
    const data* from_ = nullptr;
    std::string text_[kColumns];
};

// The screen's layout: three lines a hit, the first in colour, then the
// hit-count line.  With `mark`, each match is shown in a colour of its
// own.
class ScreenReport : public Report {
public:
    ScreenReport(CConsole& cnsl, Output& out, bool mark = false) : cnsl_(cnsl), out_(out), mark_(mark) {}
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;
    bool shows_matches() const override { return mark_; }
    void marked_hit(int number, const data* labels, const data* rec, const Matches& matches) override;

private:
    CConsole& cnsl_;
    Output& out_;
    bool mark_;
    BracketedLabels labels_;
};

// The transcript's layout: four lines a hit, then the hit-count line.
class TranscriptReport : public Report {
public:
    explicit TranscriptReport(Output& out) : out_(out) {}
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;

private:
    Output& out_;
    BracketedLabels labels_;
};

// One keyword in every column, on the console and in the transcript (which
// may be null), as the dialogue writes it.
int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl, Output& console,
                      Output* transcript);
