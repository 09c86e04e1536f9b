// POSIX systems: resources are linked into the executable by the build
// (see resource_table.h), colours are ANSI escape sequences on a terminal,
// and a terminal speaks its locale's character set, reached through iconv.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_signals.h"
#include "platform/resource_table.h"

namespace platform {

Resource find_resource(const char* type, const char* name) {
    for (const ResourceEntry* e = velmora_resources; e->type; ++e)
        if (strcasecmp(e->type, type) == 0 && strcasecmp(e->name, name) == 0)
            return {e->begin, static_cast<size_t>(e->end - e->begin)};
    return {nullptr, 0};
}

// Only the pages the resource fills alone: the executable's file holds them.
void release_resource(const Resource& res) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(res.bytes) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(res.bytes) + res.size) / page * page;
    if (res.bytes && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void init_stdio() {
    signal(SIGPIPE, SIG_IGN);
    // A standard stream the program was started without is held by a
    // read-only /dev/null, so that log.txt can never take its descriptor and
    // receive the console's text; writing to it still fails as on a closed one.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int held = open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) close(held);
        }
}

bool is_terminal(FILE* f) { return isatty(fileno(f)) == 1; }

// The C library itself writes on past a short write.
int write_all(FILE* f, const char* text, size_t n) { return fwrite(text, 1, n, f) == n ? 0 : write_error(); }

int write_error() { return errno ? errno : EIO; }

void end_by_broken_pipe() {
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);  // blocked by whoever started the program
}

const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len) {
    return memmem(hay, hay_len, needle, needle_len);
}

namespace {
// The transparent huge page of x86-64 (and of arm64 with 4 KB pages).
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
struct LargeBlock {
    void* at;
    size_t size;
};
LargeBlock large_blocks[8];  // the program holds two or three at a time
}  // namespace

void* large_block_alloc(size_t n) {
    LargeBlock* slot =
        std::find_if(std::begin(large_blocks), std::end(large_blocks), [](const LargeBlock& b) { return !b.at; });
    if (slot == std::end(large_blocks) || n > SIZE_MAX - 2 * kLargePage) return nullptr;
    // Whole large pages: a large page is resident whole, however little of
    // it is used, but its one fault replaces hundreds.
    const uintptr_t size = (n + kLargePage - 1) / kLargePage * kLargePage;
    // One large page more than needed, so that a start on a large-page
    // boundary can be cut out of it.
    void* map = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(map);
    const uintptr_t at = (raw + kLargePage - 1) / kLargePage * kLargePage;
    if (at > raw) munmap(map, at - raw);
    munmap(reinterpret_cast<void*>(at + size), raw + kLargePage - at);
    madvise(reinterpret_cast<void*>(at), size, MADV_HUGEPAGE);  // fails harmlessly without them
    *slot = {reinterpret_cast<void*>(at), size};
    return slot->at;
}

bool large_block_free(void* p) {
    if (reinterpret_cast<uintptr_t>(p) % kLargePage) return false;
    for (LargeBlock& b : large_blocks) {
        if (b.at && b.at == p) {
            munmap(b.at, b.size);
            b = {nullptr, 0};
            return true;
        }
    }
    return false;
}

Colour stdout_colour(ColourChoice choice) {
    if (choice != ColourChoice::automatic) return choice == ColourChoice::always ? Colour::ansi : Colour::none;
    const char* no_colour = getenv("NO_COLOR");
    const char* term = getenv("TERM");
    if (!is_terminal(stdout) || (no_colour && *no_colour) || (term && strcmp(term, "dumb") == 0)) return Colour::none;
    return Colour::ansi;
}

namespace {

class IconvConverter : public TextConverter {
public:
    // `check` decodes the same source to UTF-8: it tells a byte that starts
    // no character from a character that `cd` has no form for.
    IconvConverter(iconv_t cd, iconv_t check, const char* mark) : cd_(cd), check_(check), mark_(mark) {}
    ~IconvConverter() override {
        iconv_close(cd_);
        iconv_close(check_);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    size_t convert(const char* in, size_t n, std::string& out) override {
        if (held_.empty()) return run(in, n, out);
        // Complete the held-back character with the new bytes first.
        held_.append(in, n);
        std::string text;
        text.swap(held_);
        return run(text.data(), text.size(), out);
    }

    size_t finish(std::string& out) override {
        size_t marks = held_.size();
        for (size_t i = 0; i < marks; ++i) out += mark_;
        held_.clear();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return marks;
    }

private:
    size_t run(const char* in, size_t n, std::string& out) {
        size_t marks = 0;
        char* src = const_cast<char*>(in);
        char chunk[4096];
        while (n > 0) {
            char* dst = chunk;
            size_t room = sizeof chunk;
            size_t r = iconv(cd_, &src, &n, &dst, &room);
            int err = r == static_cast<size_t>(-1) ? errno : 0;
            out.append(chunk, dst - chunk);
            if (err == 0 || err == E2BIG) continue;
            if (err == EINVAL) {  // a character cut at the end: wait for its rest
                held_.assign(src, n);
                break;
            }
            // EILSEQ: one mark for the character the other side lacks, or
            // for the one byte that starts none.
            const size_t skip = std::max<size_t>(character_length(src, n), 1);
            out += mark_;
            ++marks;
            src += skip;
            n -= skip;
        }
        return marks;
    }

    // The length of the character `in` starts with, 0 when it starts none.
    size_t character_length(char* in, size_t n) {
        char utf8[8];
        for (size_t len = 1; len <= n && len <= 4; ++len) {
            char* src = in;
            size_t left = len;
            char* dst = utf8;
            size_t room = sizeof utf8;
            iconv(check_, nullptr, nullptr, nullptr, nullptr);
            if (iconv(check_, &src, &left, &dst, &room) != static_cast<size_t>(-1)) return len;
            if (errno != EINVAL) return 0;
        }
        return 0;
    }

    iconv_t cd_;
    iconv_t check_;
    const char* mark_;
    std::string held_;
};

std::unique_ptr<TextConverter> open_converter(const char* to, const char* from, const char* mark) {
    const iconv_t none = reinterpret_cast<iconv_t>(-1);
    iconv_t cd = iconv_open(to, from);
    if (cd == none) return nullptr;  // no such conversion here: bytes as they are
    iconv_t check = iconv_open("UTF-8", from);
    if (check == none) {
        iconv_close(cd);
        return nullptr;
    }
    return std::make_unique<IconvConverter>(cd, check, mark);
}

// A character set's name without case, hyphens or underscores.
bool same_name(const char* codeset, const char* name) {
    for (;; ++codeset) {
        if (*codeset == '-' || *codeset == '_') continue;
        if (!*codeset || !*name) return !*codeset && !*name;
        if ((*codeset | 0x20) != (*name | 0x20)) return false;
        ++name;
    }
}

// The locale's own set where it can show Japanese; otherwise, the C locale
// above all, UTF-8, what a terminal nearly always is.  The program's own
// locale stays "C": nothing else in it (messages, numbers, iconv) follows
// the user's.
Encoding locale_encoding() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!loc) return Encoding::utf8;
    const char* codeset = nl_langinfo_l(CODESET, loc);
    Encoding e = Encoding::utf8;
    if (same_name(codeset, "EUCJP")) e = Encoding::eucjp;
    for (const char* sjis : {"SHIFTJIS", "SJIS", "CP932", "WINDOWS31J", "MSKANJI"})
        if (same_name(codeset, sjis)) e = Encoding::cp932;
    freelocale(loc);
    return e;
}

}  // namespace

Encoding terminal_encoding() {
    static const Encoding encoding = locale_encoding();
    return encoding;
}

namespace {
const char* iconv_name(Encoding e) { return e == Encoding::utf8 ? "UTF-8" : "EUC-JP"; }
}  // namespace

std::unique_ptr<TextConverter> output_converter(Encoding to) {
    if (to == Encoding::cp932) return nullptr;
    // U+FFFD in the terminal's own set: EUC-JP has none, so a geta mark there.
    return open_converter(iconv_name(to), "CP932", to == Encoding::utf8 ? "\xEF\xBF\xBD" : "\xA2\xAE");
}

std::unique_ptr<TextConverter> input_converter(Encoding from) {
    if (from == Encoding::cp932) return nullptr;
    return open_converter("CP932", iconv_name(from), "?");
}

std::vector<std::string> arguments(int argc, char** argv) { return {argv + (argc > 0), argv + argc}; }
Encoding argument_encoding() { return terminal_encoding(); }

FILE* create_file(const std::string& name) {
    // Opened without blocking, a FIFO with no reader fails (ENXIO) where it
    // would hang; then writes block as usual.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Standard output stays open: the runtime closes it at exit, after the
// last flush.
ConsoleHandle console_open() { return nullptr; }
void console_set_attribute(ConsoleHandle, uint16_t) {}
void console_close(ConsoleHandle) {}

// A terminal takes and sends bytes: standard output and input as they are.
std::unique_ptr<TextSink> console_output(Encoding) { return nullptr; }
std::unique_ptr<TextSource> console_input() { return nullptr; }

ScreenSize screen_size() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_row, size.ws_col};
}

namespace {
pid_t pager_pid = -1;
struct sigaction interrupt_before_pager;
}  // namespace

// The pager takes Ctrl-C for itself while it runs (less stops a search
// with it), so the program ignores it until the pager has ended.
FILE* start_pager(const std::string& command) {
    int ends[2];
    if (pager_pid != -1 || pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ends[0], STDIN_FILENO);
        signal(SIGPIPE, SIG_DFL);  // ignored here; the pager expects it as usual
        // less keeps the colours unless the user's LESS says otherwise.
        setenv("LESS", "R", 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);
    FILE* in = pid > 0 ? fdopen(ends[1], "wb") : nullptr;
    if (!in) {
        close(ends[1]);
        if (pid > 0) waitpid(pid, nullptr, 0);
        return nullptr;
    }
    pager_pid = pid;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &interrupt_before_pager);
    return in;
}

bool finish_pager(FILE* pager) {
    fclose(pager);
    int status = 0;
    while (waitpid(pager_pid, &status, 0) < 0 && errno == EINTR) {}
    pager_pid = -1;
    sigaction(SIGINT, &interrupt_before_pager, nullptr);
    // 126 and 127: the shell could not run the command, or found none.
    return !(WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127));
}

void write_typed_error(const std::string& line) { fwrite(line.data(), 1, line.size(), stderr); }

void write_error_text(const std::string& line, Encoding shown_as) {
    std::string shown = line;
    if (std::unique_ptr<TextConverter> to = output_converter(shown_as)) convert_whole(*to, line, shown);
    fwrite(shown.data(), 1, shown.size(), stderr);
}

namespace {
// Only write and raise here: the handler may interrupt anything.
void reset_and_end(int sig) {
    static const char kReset[] = "\x1b[0m";
    ssize_t ignored = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
    (void)ignored;
    raise(sig);  // the disposition is the default again: ends as the signal would
}
}  // namespace

void restore_colours_on_interrupt(Colour colour) {
    if (colour != Colour::ansi) return;
    take_ending_signals(reset_and_end, SA_RESETHAND | SA_NODEFER);
}

void take_ending_signals(void (*handler)(int), int flags, struct sigaction* was) {
    struct sigaction on {};
    on.sa_handler = handler;
    on.sa_flags = flags;
    sigemptyset(&on.sa_mask);
    for (int i = 0; i < kEndingSignalCount; ++i) {
        struct sigaction had {};
        if (sigaction(kEndingSignals[i], nullptr, &had) != 0) continue;
        if (was) was[i] = had;
        if (had.sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &on, nullptr);
    }
}

int read_file(const std::string& path, std::string& bytes, size_t max_size) {
    // Not blocking: a FIFO with no writer opens at once, to be refused.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st {};
    int err = fstat(fd, &st) != 0                            ? errno
              : S_ISDIR(st.st_mode)                          ? EISDIR
              : !S_ISREG(st.st_mode)                         ? kNotRegular
              : static_cast<uint64_t>(st.st_size) > max_size ? kTooLarge
                                                             : 0;
    if (!err) {
        // The size the system gives, then whatever more comes (a size of 0
        // may be a file the system makes as it is read), up to the cap.
        bytes.clear();
        bytes.reserve(std::max<size_t>(max_size <= kLargeBlock ? 0 : kLargeBlock, static_cast<size_t>(st.st_size) + 1));
        bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
        size_t got = 0;
        char more[1 << 14];
        for (;;) {
            const bool full = got == bytes.size();
            const ssize_t n = full ? read(fd, more, sizeof more) : read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : 0;
                break;
            }
            if (full) bytes.append(more, static_cast<size_t>(n));
            got += static_cast<size_t>(n);
            if (got > max_size) {
                err = kTooLarge;
                break;
            }
        }
        bytes.resize(err ? 0 : got);
    }
    close(fd);
    return err;
}

std::string data_folder() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/velmora";  // a relative one is to be ignored
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/velmora";
    return "";
}

long long file_age(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return -1;
    const time_t now = time(nullptr);
    return now >= st.st_mtime ? static_cast<long long>(now - st.st_mtime) : 0;
}

std::string cache_folder() {
    const char* xdg = getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/velmora";  // a relative one is to be ignored
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.cache/velmora";
    return "";
}

std::string config_folder() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/velmora";
    const char* home = getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/velmora";
    return "";
}

std::string path_in(const std::string& folder, const char* name) { return folder + "/" + name; }

namespace {

// Runs the command of `words` and waits for it: 0 when it ran and
// succeeded, -1 when it could not be started, else its status.
int run_command(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return -1;  // the child could not run it
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string open_in_browser(const std::string& url) {
    std::vector<std::vector<std::string>> commands;
    if (const char* browser = getenv("BROWSER"); browser && *browser) {
        std::string list = browser;
        for (size_t start = 0; start <= list.size();) {
            const size_t colon = std::min(list.find(':', start), list.size());
            std::vector<std::string> words;
            bool placed = false;
            const std::string command = list.substr(start, colon - start);
            for (size_t p = 0; p < command.size();) {
                while (p < command.size() && command[p] == ' ') ++p;
                const size_t end = std::min(command.find(' ', p), command.size());
                if (end > p) {
                    std::string word = command.substr(p, end - p);
                    if (const size_t at = word.find("%s"); at != std::string::npos) {
                        word.replace(at, 2, url);
                        placed = true;
                    }
                    words.push_back(std::move(word));
                }
                p = end;
            }
            if (!words.empty()) {
                if (!placed) words.push_back(url);
                commands.push_back(std::move(words));
            }
            start = colon + 1;
        }
    } else {
        commands.push_back({"xdg-open", url});
    }
    std::string why = "no browser: set BROWSER";
    for (const std::vector<std::string>& words : commands) {
        const int status = run_command(words);
        if (status == 0) return "";
        why =
            status < 0 ? words[0] + " could not be started" : words[0] + " ended with status " + std::to_string(status);
    }
    return why;
}

namespace {

std::string system_error(const std::string& what, int err) { return what + " (" + strerror(err) + ")"; }

// The folder and those above it that are missing, for the user alone;
// `made`: whether the folder itself was made.
int make_folders(const std::string& folder, bool& made) {
    made = false;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) == 0)
            made = at == folder.size();
        else if (errno != EEXIST)
            return errno;
    }
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Eight bytes nobody can guess, in hex.
std::string unguessable() {
    unsigned char b[8];
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        // No entropy to be had: the clock, which O_EXCL still keeps safe.
        const uint64_t t = static_cast<uint64_t>(clock()) ^ static_cast<uint64_t>(time(nullptr)) << 20;
        memcpy(b, &t, sizeof b);
    }
    char hex[17];
    for (size_t i = 0; i < sizeof b; ++i) snprintf(hex + 2 * i, 3, "%02x", b[i]);
    return hex;
}

// Staged files are "NAME.PID.RANDOM.part": those of processes that have
// ended (killed before they could remove theirs) are removed.
void remove_stale(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = name + ".";
    while (const dirent* e = readdir(dir)) {
        const std::string file = e->d_name;
        if (file.compare(0, prefix.size(), prefix) != 0 || file.size() < prefix.size() + 5 ||
            file.compare(file.size() - 5, 5, ".part") != 0)
            continue;
        char* end = nullptr;
        const long pid = strtol(file.c_str() + prefix.size(), &end, 10);
        if (pid > 0 && *end == '.' && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            unlink((folder + "/" + file).c_str());
    }
    closedir(dir);
}

class PosixStaged : public StagedFile {
public:
    PosixStaged(FILE* f, std::string path, std::string target, std::string folder, bool made_folder)
        : f_(f),
          path_(std::move(path)),
          target_(std::move(target)),
          folder_(std::move(folder)),
          made_folder_(made_folder) {}
    ~PosixStaged() override {
        if (committed_) return;
        if (f_) fclose(f_);
        unlink(path_.c_str());
        if (made_folder_) rmdir(folder_.c_str());
    }
    FILE* stream() override { return f_; }
    const std::string& path() const override { return path_; }
    std::string commit(bool (*abandon)()) override {
        // On the disk before the name moves to it: a crash then leaves one
        // file or the other, never an empty one.
        int err = fflush(f_) != 0 || fsync(fileno(f_)) != 0 ? errno : 0;
        if (fclose(f_) != 0 && !err) err = errno;
        f_ = nullptr;
        if (!err && abandon && abandon()) return "interrupted";
        if (!err && rename(path_.c_str(), target_.c_str()) != 0) err = errno;
        if (err) return system_error("cannot write " + target_, err);
        committed_ = true;
        return "";
    }

private:
    FILE* f_;
    std::string path_, target_, folder_;
    bool made_folder_;
    bool committed_ = false;
};

}  // namespace

std::string unsafe_folder(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !(st.st_mode & (S_IWGRP | S_IWOTH))) return "";
    return "the folder " + folder + " may be written in by others; nothing is written in it";
}

std::unique_ptr<StagedFile> stage_file(const std::string& folder, const char* name, std::string& why) {
    bool made = false;
    if (const int err = make_folders(folder, made)) {
        why = system_error("cannot create " + folder, err);
        return nullptr;
    }
    why = unsafe_folder(folder);
    if (!why.empty()) return nullptr;
    remove_stale(folder, name);
    const std::string target = path_in(folder, name);
    for (int tries = 0; tries < 16; ++tries) {
        const std::string temp = target + "." + std::to_string(getpid()) + "." + unguessable() + ".part";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (!f) {
            why = system_error("cannot create " + temp, errno);
            if (fd >= 0) {
                close(fd);
                unlink(temp.c_str());
            }
            if (made) rmdir(folder.c_str());
            return nullptr;
        }
        return std::make_unique<PosixStaged>(f, temp, target, folder, made);
    }
    why = "cannot create a file in " + folder + " (every name tried was taken)";
    if (made) rmdir(folder.c_str());
    return nullptr;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

namespace {
volatile sig_atomic_t interrupt_seen = 0;
void note_interrupt(int) { interrupt_seen = 1; }
}  // namespace

void note_interrupts() { take_ending_signals(note_interrupt, 0); }

bool interrupted() { return interrupt_seen != 0; }

}  // namespace platform
