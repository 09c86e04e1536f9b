// The line editor of a POSIX terminal: libedit, in its emacs bindings, with
// the terminal's character set taken from a locale used by this thread
// alone (the program's own stays "C"), history kept in a file of UTF-8
// lines, and Tab completing from what the program offers.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <deque>
#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix_signals.h"

namespace platform {

namespace {

constexpr size_t kHistoryLines = 1000;

// The terminal's modes before the editor changes them, put back when a
// signal ends the program in the middle of a line.
struct termios cooked_modes;
struct sigaction program_actions[platform::kEndingSignalCount];

void restore_modes_and_pass_on(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &cooked_modes);
    for (int i = 0; i < platform::kEndingSignalCount; ++i)
        if (platform::kEndingSignals[i] == sig) sigaction(sig, &program_actions[i], nullptr);
    raise(sig);  // the program's own handling, or the default: the end
}

// Takes the ending signals while a line is edited, and gives them back.
class SignalsHeld {
public:
    SignalsHeld() { platform::take_ending_signals(restore_modes_and_pass_on, SA_NODEFER, program_actions); }
    ~SignalsHeld() {
        for (int i = 0; i < platform::kEndingSignalCount; ++i)
            sigaction(platform::kEndingSignals[i], &program_actions[i], nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// This thread in `loc` for as long as it lives.
class InLocale {
public:
    explicit InLocale(locale_t loc) : was_(uselocale(loc)) {}
    ~InLocale() { uselocale(was_); }
    InLocale(const InLocale&) = delete;
    InLocale& operator=(const InLocale&) = delete;

private:
    locale_t was_;
};

// Text between the current locale's multibyte form and wide characters
// (UCS-4 in every locale of the C library); false at anything that does
// not convert.
bool widen(const std::string& in, std::wstring& out) {
    out.clear();
    mbstate_t st{};
    const char* s = in.data();
    size_t left = in.size();
    while (left) {
        wchar_t wc;
        const size_t n = mbrtowc(&wc, s, left, &st);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return false;
        const size_t used = n ? n : 1;  // a NUL byte
        out.push_back(wc);
        s += used;
        left -= used;
    }
    return true;
}

bool narrow(const std::wstring& in, std::string& out) {
    out.clear();
    mbstate_t st{};
    char buf[MB_LEN_MAX];
    for (wchar_t wc : in) {
        const size_t n = wcrtomb(buf, wc, &st);
        if (n == static_cast<size_t>(-1)) return false;
        out.append(buf, n);
    }
    return true;
}

bool is_blank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The locale whose character set the terminal speaks: the user's where it
// is that set, otherwise, for UTF-8, the C library's own C.UTF-8.
locale_t terminal_locale(Encoding encoding) {
    locale_t users = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (users) {
        const char* codeset = nl_langinfo_l(CODESET, users);
        const bool utf8 = strcmp(codeset, "UTF-8") == 0;
        if (utf8 == (encoding == Encoding::utf8)) return users;
        freelocale(users);
    }
    return encoding == Encoding::utf8 ? newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))
                                      : static_cast<locale_t>(0);
}

class LibeditSource : public TextSource {
public:
    LibeditSource(LineEditing settings, locale_t terminal, locale_t utf8)
        : settings_(std::move(settings)), terminal_(terminal), utf8_(utf8) {}
    ~LibeditSource() override {
        if (el_) el_end(el_);
        if (history_) history_wend(history_);
        freelocale(terminal_);
        freelocale(utf8_);
    }
    LibeditSource(const LibeditSource&) = delete;
    LibeditSource& operator=(const LibeditSource&) = delete;

    bool start();
    bool read(std::string& text) override;

private:
    static wchar_t* prompt(EditLine*) { return const_cast<wchar_t*>(L""); }
    static unsigned char complete_key(EditLine* el, int);
    unsigned char complete();
    void list(const std::vector<std::wstring>& words);

    void load_history();
    void remember(const std::wstring& line);
    void save_history(bool whole);
    void history_failed(const char* what, int err);

    LineEditing settings_;
    locale_t terminal_;
    locale_t utf8_;
    EditLine* el_ = nullptr;
    HistoryW* history_ = nullptr;
    std::deque<std::string> kept_;  // the history, in UTF-8, oldest first
    bool history_broken_ = false;
};

bool LibeditSource::start() {
    if (tcgetattr(STDIN_FILENO, &cooked_modes) != 0) return false;
    InLocale in(terminal_);
    el_ = el_init("velmora", stdin, stdout, stderr);
    history_ = history_winit();
    if (!el_ || !history_) return false;
    HistEventW ev;
    history_w(history_, &ev, H_SETSIZE, static_cast<int>(kHistoryLines));
    el_wset(el_, EL_HIST, history_w, history_);
    el_wset(el_, EL_PROMPT, prompt);  // the program writes its own, on the line before
    el_wset(el_, EL_EDITOR, L"emacs");
    el_wset(el_, EL_CLIENTDATA, this);
    el_wset(el_, EL_ADDFN, L"velmora-complete", L"Complete the keyword from the catalogue", complete_key);
    el_wset(el_, EL_BIND, L"^I", L"velmora-complete", nullptr);
    el_wset(el_, EL_BIND, L"^R", L"em-inc-search-prev", nullptr);
    el_source(el_, nullptr);  // the user's ~/.editrc, as every libedit program reads
    load_history();
    return true;
}

bool LibeditSource::read(std::string& text) {
    std::wstring line;
    {
        InLocale in(terminal_);
        SignalsHeld held;
        el_resize(el_);  // the window may have changed since the last line
        int count = 0;
        const wchar_t* got = el_wgets(el_, &count);
        if (!got || count <= 0) {
            // Ctrl-D on an empty line (libedit shows it as ^D), or the
            // terminal gone: whatever comes next starts on a line of its own.
            ssize_t ignored = write(STDOUT_FILENO, "\r\n", 2);
            (void)ignored;
            return false;
        }
        line.assign(got, static_cast<size_t>(count));
    }
    std::string bytes;
    {
        InLocale in(terminal_);
        if (!narrow(line, bytes)) return false;
    }
    // Kept without the blanks around it, which separate no keywords.
    const size_t first = line.find_first_not_of(L" \t\n\v\f\r");
    remember(first == std::wstring::npos ? std::wstring()
                                         : line.substr(first, line.find_last_not_of(L" \t\n\v\f\r") + 1 - first));
    text += bytes;
    return true;
}

unsigned char LibeditSource::complete_key(EditLine* el, int) {
    void* self = nullptr;
    el_wget(el, EL_CLIENTDATA, &self);
    return static_cast<LibeditSource*>(self)->complete();
}

// The word before the cursor becomes the one candidate (and a blank), or
// the start all candidates share; when that adds nothing, they are listed.
unsigned char LibeditSource::complete() {
    const LineInfoW* line = el_wline(el_);
    const wchar_t* start = line->cursor;
    while (start > line->buffer && !is_blank(start[-1])) --start;
    const std::wstring word(start, line->cursor);
    std::string typed;
    if (word.empty() || !settings_.complete || !narrow(word, typed)) return CC_ERROR;
    std::vector<std::wstring> words;
    for (const std::string& candidate : settings_.complete(typed)) {
        std::wstring w;
        if (widen(candidate, w)) words.push_back(w);
    }
    if (words.empty()) return CC_ERROR;
    std::wstring common = words[0];
    for (const std::wstring& w : words) {
        size_t n = 0;
        while (n < common.size() && n < w.size() && common[n] == w[n]) ++n;
        common.resize(n);
    }
    if (words.size() == 1) common += L' ';
    if (common.size() <= word.size()) {
        list(words);
        return CC_REDISPLAY;
    }
    el_deletestr(el_, static_cast<int>(word.size()));
    el_winsertstr(el_, common.c_str());
    return CC_REFRESH;
}

// The candidates in columns below the line, as many rows as the screen
// holds with the line, then how many more there are.
void LibeditSource::list(const std::vector<std::wstring>& words) {
    const ScreenSize screen = screen_size();
    const size_t columns = screen.columns > 0 ? screen.columns : 80;
    const size_t rows = screen.rows > 3 ? screen.rows - 3 : 20;
    size_t widest = 1;
    for (const std::wstring& w : words) {
        const int width = wcswidth(w.c_str(), w.size());
        widest = std::max(widest, width > 0 ? static_cast<size_t>(width) : w.size());
    }
    const size_t per_row = std::max<size_t>(1, columns / (widest + 2));
    const size_t shown = std::min(words.size(), rows * per_row);
    std::string out = "\r\n";
    for (size_t i = 0; i < shown; ++i) {
        std::string bytes;
        narrow(words[i], bytes);
        out += bytes;
        const int width = wcswidth(words[i].c_str(), words[i].size());
        if ((i + 1) % per_row == 0 || i + 1 == shown) {
            out += "\r\n";
        } else {
            out.append(widest + 2 - static_cast<size_t>(std::max(width, 0)), ' ');
        }
    }
    if (shown < words.size()) out += "(+" + std::to_string(words.size() - shown) + ")\r\n";
    fflush(stdout);
    ssize_t ignored = write(STDOUT_FILENO, out.data(), out.size());
    (void)ignored;
}

void LibeditSource::history_failed(const char* what, int err) {
    if (history_broken_) return;
    history_broken_ = true;
    fprintf(stderr, "velmora: cannot %s the history file %s (%s); lines typed are not kept\n", what,
            settings_.history_file.c_str(), strerror(err));
}

// The file's lines as kept (the same rules as a typed line's), the last
// kHistoryLines of them; a file that held more, or lines not kept, is
// written again.
void LibeditSource::load_history() {
    if (settings_.history_file.empty()) return;
    FILE* f = fopen(settings_.history_file.c_str(), "rb");
    if (!f) {
        if (errno != ENOENT) history_failed("read", errno);
        return;
    }
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = ferror(f);
    const int err = errno;
    fclose(f);
    if (failed) {
        history_failed("read", err);
        return;
    }
    size_t lines = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lines;
        if (!settings_.keep || settings_.keep(line, kept_.empty() ? std::string() : kept_.back())) {
            kept_.push_back(std::move(line));
            if (kept_.size() > kHistoryLines) kept_.pop_front();
        }
    }
    HistEventW ev;
    for (const std::string& line : kept_) {
        std::wstring wide;
        std::string shown;
        {
            InLocale in(utf8_);
            if (!widen(line, wide)) continue;
        }
        InLocale in(terminal_);
        if (narrow(wide, shown)) history_w(history_, &ev, H_ENTER, wide.c_str());  // shown as typed
    }
    if (lines != kept_.size()) save_history(true);
}

void LibeditSource::remember(const std::wstring& line) {
    std::string utf8;
    {
        InLocale in(utf8_);
        if (!narrow(line, utf8)) return;
    }
    if (settings_.keep && !settings_.keep(utf8, kept_.empty() ? std::string() : kept_.back())) return;
    HistEventW ev;
    history_w(history_, &ev, H_ENTER, line.c_str());
    kept_.push_back(utf8);
    const bool whole = kept_.size() > kHistoryLines;
    if (whole) kept_.pop_front();
    save_history(whole);
}

// The newest line added to the end of the file, or the whole history
// written afresh and put in its place.
void LibeditSource::save_history(bool whole) {
    const std::string& path = settings_.history_file;
    if (path.empty() || history_broken_ || kept_.empty()) return;
    std::string text;
    if (whole) {
        for (const std::string& line : kept_) text += line + '\n';
    } else {
        text = kept_.back() + '\n';
    }
    const std::string target = whole ? path + ".new" : path;
    int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (whole ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0 && errno == ENOENT) {
        // Its directories made first, private as state directories are.
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0700);
        fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (whole ? O_TRUNC : O_APPEND), 0600);
    }
    if (fd < 0) {
        history_failed("write", errno);
        return;
    }
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    int err = errno;
    ok = close(fd) == 0 && ok;
    if (ok && whole && rename(target.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (whole) unlink(target.c_str());
        history_failed("write", err ? err : EIO);
    }
}

}  // namespace

std::unique_ptr<TextSource> line_editor(LineEditing settings) {
    const char* term = getenv("TERM");
    struct termios modes {};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0 ||
        !(modes.c_lflag & ECHO) || !term || !*term || strcmp(term, "dumb") == 0 || settings.encoding == Encoding::cp932)
        return nullptr;
    locale_t terminal = terminal_locale(settings.encoding);
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!terminal || !utf8) {
        if (terminal) freelocale(terminal);
        if (utf8) freelocale(utf8);
        return nullptr;
    }
    auto editor = std::make_unique<LibeditSource>(std::move(settings), terminal, utf8);
    if (!editor->start()) return nullptr;
    return editor;
}

}  // namespace platform
