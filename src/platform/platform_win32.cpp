// Windows: resources come from the executable's own resource section,
// colours are console attributes set through the standard output handle,
// and a console is written and read in UTF-16, whatever its code pages.
// rand_s, for names nobody can guess.
#define _CRT_RAND_S
#include "platform/platform_win32.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/platform.h"

namespace platform {

// FindResourceA compares names without regard to case itself.
Resource find_resource(const char* type, const char* name) {
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found) return {nullptr, 0};
    DWORD size = SizeofResource(nullptr, found);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {nullptr, 0};
    return {static_cast<const unsigned char*>(bytes), size};
}

// A resource stays mapped with the image.
void release_resource(const Resource&) {}

// Output writes its own CR LF, so standard output must not add another.
// Standard input stays in text mode: Ctrl-Z still ends the input there.
void init_stdio() { _setmode(_fileno(stdout), _O_BINARY); }

bool is_terminal(FILE* f) { return _isatty(_fileno(f)) != 0; }

namespace {

// The errno value of why a write failed, 0 for a reason not named here.
// Windows says ERROR_NO_DATA for a pipe whose reader has gone, wine
// ERROR_PIPE_NOT_CONNECTED.
int errno_of_write(DWORD why) {
    switch (why) {
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
        case ERROR_ACCESS_DENIED:
            return EBADF;
        default:
            return 0;
    }
}

}  // namespace

int write_error() {
    if (const int e = errno_of_write(GetLastError())) return e;
    return errno ? errno : EIO;
}

// Past the stream, to its handle: the C library counts a write the system
// cut short (as wine does when the reader of a pipe goes mid-way) as failed,
// with neither errno nor the last error set and the bytes it did write not
// counted, so no one could tell a closed pipe or write on from where it
// stopped.
int write_all(FILE* f, const char* text, size_t n) {
    if (fflush(f) != 0) return write_error();
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    while (n) {
        DWORD done = 0;
        if (!WriteFile(handle, text, DWORD(std::min<size_t>(n, 1u << 30)), &done, nullptr)) {
            const int e = errno_of_write(GetLastError());
            return e ? e : EIO;
        }
        if (!done) return EIO;
        text += done;
        n -= done;
    }
    return 0;
}

// No SIGPIPE here: the status a POSIX shell (MSYS, Cygwin) shows for one.
void end_by_broken_pipe() { _exit(141); }

const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len) {
    if (needle_len == 0) return hay;
    const auto* h = static_cast<const unsigned char*>(hay);
    const auto* n = static_cast<const unsigned char*>(needle);
    const unsigned char* const last = h + (hay_len >= needle_len ? hay_len - needle_len + 1 : 0);
    while (h < last) {
        const auto* first = static_cast<const unsigned char*>(memchr(h, n[0], last - h));
        if (!first) return nullptr;
        if (memcmp(first, n, needle_len) == 0) return first;
        h = first + 1;
    }
    return nullptr;
}

// Large pages need a privilege that a user rarely holds: ordinary memory.
void* large_block_alloc(size_t) { return nullptr; }
bool large_block_free(void*) { return false; }

// A console takes attributes through its handle, unless NO_COLOR turns them
// off; a file or a pipe gets the text alone, or ANSI sequences when colour
// is asked for all the same.
Colour stdout_colour(ColourChoice choice) {
    if (choice == ColourChoice::never) return Colour::none;
    DWORD mode;
    if (!GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        return choice == ColourChoice::always ? Colour::ansi : Colour::none;
    const char* no_colour = getenv("NO_COLOR");
    return choice == ColourChoice::automatic && no_colour && *no_colour ? Colour::none : Colour::native;
}

namespace {

// The code page of an encoding, 0 where this program has no conversion.
UINT code_page(Encoding e) {
    switch (e) {
        case Encoding::cp932:
            return 932;
        case Encoding::utf8:
            return CP_UTF8;
        default:
            return 0;
    }
}

// How many bytes the character that `b` starts takes in code page cp (1
// for a byte that starts none), and whether `b` may follow its first byte.
size_t character_length(UINT cp, unsigned char b) {
    if (cp != CP_UTF8) return IsDBCSLeadByteEx(cp, b) ? 2 : 1;
    return b < 0xC2 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 1;
}
bool continues(UINT cp, unsigned char b) { return cp != CP_UTF8 || (b & 0xC0) == 0x80; }

// Text in a code page to UTF-16, in pieces: a character cut at the end of
// one waits for its rest, and each byte that starts no character becomes
// U+FFFD.  MultiByteToWideChar alone would turn a cut character into a
// mark at once, and a code the page leaves unassigned into the page's
// default character.
class Decoder {
public:
    explicit Decoder(UINT cp) : cp_(cp) {}

    // Returns the number of marks.
    size_t decode(const char* in, size_t n, std::wstring& out) {
        if (held_.empty()) return run(in, n, out);
        held_.append(in, n);
        std::string text;
        text.swap(held_);
        return run(text.data(), text.size(), out);
    }

    size_t finish(std::wstring& out) {
        const size_t marks = held_.size();
        out.append(marks, L'\xFFFD');
        held_.clear();
        return marks;
    }

private:
    // Appends in[0, n) to out if every character of it converts.
    bool append(const char* in, size_t n, std::wstring& out) const {
        if (n == 0) return true;
        const size_t at = out.size();
        out.resize(at + n);  // never more UTF-16 units than bytes
        int len =
            MultiByteToWideChar(cp_, MB_ERR_INVALID_CHARS, in, static_cast<int>(n), &out[at], static_cast<int>(n));
        out.resize(at + std::max(len, 0));
        return len > 0;
    }

    size_t run(const char* in, size_t n, std::wstring& out) {
        auto byte = [in](size_t i) { return static_cast<unsigned char>(in[i]); };
        // The whole characters in one call, where they all convert.
        size_t i = 0;
        for (size_t len; i < n && (len = character_length(cp_, byte(i))) <= n - i;) i += len;
        const size_t whole = i;
        i = append(in, whole, out) ? whole : 0;
        // Otherwise one character at a time.
        size_t marks = 0;
        while (i < n) {
            const size_t len = character_length(cp_, byte(i));
            if (len > n - i) {
                size_t j = i + 1;
                while (j < n && continues(cp_, byte(j))) ++j;
                if (j == n) {  // cut at the end: wait for its rest
                    held_.assign(in + i, n - i);
                    break;
                }
            } else if (append(in + i, len, out)) {
                i += len;
                continue;
            }
            out += L'\xFFFD';
            ++marks;
            ++i;
        }
        return marks;
    }

    UINT cp_;
    std::string held_;
};

// UTF-16 to code page cp; a character it has no form for becomes one "?",
// never a look-alike.  Returns the number of such characters.
size_t encode(UINT cp, const std::wstring& wide, std::string& out) {
    if (wide.empty()) return 0;
    const bool utf8 = cp == CP_UTF8;  // which holds every character, and takes no flags
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    auto convert = [&](const wchar_t* w, size_t n, std::string& to) {
        const size_t at = to.size();
        to.resize(at + 3 * n);
        BOOL used = FALSE;
        int len = WideCharToMultiByte(cp, flags, w, static_cast<int>(n), &to[at], static_cast<int>(3 * n),
                                      utf8 ? nullptr : "?", utf8 ? nullptr : &used);
        to.resize(at + std::max(len, 0));
        return used != FALSE;
    };
    const size_t at = out.size();
    if (!convert(wide.data(), wide.size(), out)) return 0;
    // Again one character at a time, the halves of a pair together: one
    // mark for each character without a form.
    out.resize(at);
    size_t marks = 0;
    for (size_t i = 0; i < wide.size();) {
        const size_t len = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]) ? 2 : 1;
        const size_t before = out.size();
        if (convert(&wide[i], len, out)) {
            out.resize(before);
            out += '?';
            ++marks;
        }
        i += len;
    }
    return marks;
}

// One code page to another through UTF-16.
class CodePageConverter : public TextConverter {
public:
    CodePageConverter(UINT from, UINT to) : decoder_(from), to_(to) {}

    size_t convert(const char* in, size_t n, std::string& out) override {
        wide_.clear();
        const size_t decoded = decoder_.decode(in, n, wide_);
        return marks(decoded, encode(to_, wide_, out));
    }

    size_t finish(std::string& out) override {
        wide_.clear();
        const size_t decoded = decoder_.finish(wide_);
        return marks(decoded, encode(to_, wide_, out));
    }

private:
    // The decoder's mark is U+FFFD, which only UTF-8 holds: elsewhere the
    // encoder meets it as a character without a form, and counts it.
    size_t marks(size_t decoded, size_t encoded) const { return to_ == CP_UTF8 ? decoded : encoded; }

    Decoder decoder_;
    UINT to_;
    std::wstring wide_;
};

std::unique_ptr<TextConverter> converter(UINT from, UINT to) {
    if (!from || !to || from == to) return nullptr;
    return std::make_unique<CodePageConverter>(from, to);
}

// Text in code page cp shown on a console.
class ConsoleWriter : public TextSink {
public:
    ConsoleWriter(HANDLE console, UINT cp) : console_(console), decoder_(cp) {}

    int write(const char* s, size_t n) override {
        wide_.clear();
        decoder_.decode(s, n, wide_);
        return show();
    }

    int finish() override {
        wide_.clear();
        decoder_.finish(wide_);
        return show();
    }

private:
    int show() {
        const wchar_t* text = wide_.data();
        size_t left = wide_.size();
        while (left > 0) {
            DWORD done = 0;
            const DWORD part = static_cast<DWORD>(std::min<size_t>(left, 8192));
            if (!WriteConsoleW(console_, text, part, &done, nullptr) || done == 0) return EIO;
            text += done;
            left -= done;
        }
        return 0;
    }

    HANDLE console_;
    Decoder decoder_;
    std::wstring wide_;
};

class ConsoleReader : public TextSource {
public:
    explicit ConsoleReader(HANDLE console) : console_(console) {}

    bool read(std::string& text) override {
        if (ended_) return false;
        wchar_t typed[4096];
        DWORD got = 0;
        for (;;) {
            SetLastError(0);
            if (!ReadConsoleW(console_, typed, 4096, &got, nullptr)) got = 0;
            // Ctrl-C stops the read; its handler is then ending the program.
            if (got > 0 || GetLastError() != ERROR_OPERATION_ABORTED) break;
        }
        if (got == 0) ended_ = true;
        pending_.append(typed, got);
        // Ctrl-Z ends the input, as it does a text-mode stream's.
        const size_t z = pending_.find(L'\x1A');
        if (z != std::wstring::npos) {
            pending_.resize(z);
            ended_ = true;
        }
        // Half of a surrogate pair waits for its other half.
        std::wstring rest;
        if (!ended_ && !pending_.empty() && IS_HIGH_SURROGATE(pending_.back())) {
            rest.assign(1, pending_.back());
            pending_.pop_back();
        }
        encode(CP_UTF8, pending_, text);
        pending_.swap(rest);
        return !(ended_ && text.empty());
    }

private:
    HANDLE console_;
    std::wstring pending_;
    bool ended_ = false;
};

HANDLE console_of(DWORD std_handle) {
    HANDLE h = GetStdHandle(std_handle);
    DWORD mode;
    return GetConsoleMode(h, &mode) ? h : nullptr;
}

HANDLE coloured_console = nullptr;
WORD colours_at_start = 0;

// Runs on a thread of its own; FALSE lets the default handling end the
// program.
BOOL WINAPI put_colours_back(DWORD) {
    SetConsoleTextAttribute(coloured_console, colours_at_start);
    return FALSE;
}

}  // namespace

// What the program writes to a console goes through console_output; any
// other terminal is taken to show code page 932 as it is.
Encoding terminal_encoding() { return Encoding::cp932; }

std::unique_ptr<TextConverter> output_converter(Encoding to) { return converter(932, code_page(to)); }
std::unique_ptr<TextConverter> input_converter(Encoding from) { return converter(code_page(from), 932); }

std::unique_ptr<TextSink> console_output(Encoding from) {
    HANDLE h = console_of(STD_OUTPUT_HANDLE);
    return h ? std::make_unique<ConsoleWriter>(h, code_page(from)) : nullptr;
}

std::unique_ptr<TextSource> console_input() {
    HANDLE h = console_of(STD_INPUT_HANDLE);
    return h ? std::make_unique<ConsoleReader>(h) : nullptr;
}

// The console's own line editing and history serve (console_input), and
// its scroll-back stands in for a pager.
std::unique_ptr<TextSource> line_editor(LineEditing) { return nullptr; }
ScreenSize screen_size() { return {}; }
FILE* start_pager(const std::string&) { return nullptr; }
bool finish_pager(FILE*) { return false; }

void write_typed_error(const std::string& line) {
    HANDLE h = console_of(STD_ERROR_HANDLE);
    if (!h) {
        fwrite(line.data(), 1, line.size(), stderr);
        return;
    }
    fflush(stderr);
    ConsoleWriter console(h, CP_UTF8);
    if (console.write(line.data(), line.size()) == 0) console.finish();
}

void write_error_text(const std::string& line, Encoding shown_as) {
    HANDLE h = console_of(STD_ERROR_HANDLE);
    if (!h) {
        std::string shown = line;
        if (std::unique_ptr<TextConverter> to = output_converter(shown_as)) convert_whole(*to, line, shown);
        fwrite(shown.data(), 1, shown.size(), stderr);
        return;
    }
    fflush(stderr);
    ConsoleWriter console(h, 932);
    if (console.write(line.data(), line.size()) == 0) console.finish();
}

void restore_colours_on_interrupt(Colour colour) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    if (colour != Colour::native || !GetConsoleScreenBufferInfo(h, &info)) return;
    coloured_console = h;
    colours_at_start = info.wAttributes;
    SetConsoleCtrlHandler(put_colours_back, TRUE);
}

// The command line as the system holds it, in UTF-16, so nothing is lost
// to the ANSI code page on the way; each argument as UTF-8, which holds
// any of it.
std::vector<std::string> arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 1; i < count; ++i) {
        args.emplace_back();
        encode(CP_UTF8, wide[i], args.back());
    }
    LocalFree(wide);
    return args;
}
Encoding argument_encoding() { return Encoding::utf8; }

// The name is UTF-8, which the narrow calls would read in the ANSI code page.
FILE* create_file(const std::string& name) {
    Decoder decoder(CP_UTF8);
    std::wstring wide;
    decoder.decode(name.data(), name.size(), wide);
    decoder.finish(wide);
    return _wfopen(wide.c_str(), L"wbN");  // N: not inherited
}

namespace {
// The volume and index that name a file, or false.
bool file_identity(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileW(widen(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool got = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return got;
}
}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return file_identity(a, ia) && file_identity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

ConsoleHandle console_open() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void console_set_attribute(ConsoleHandle h, uint16_t attr) { SetConsoleTextAttribute(h, attr); }

void console_close(ConsoleHandle h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

std::wstring widen(const std::string& utf8) {
    std::wstring wide;
    Decoder decoder(CP_UTF8);
    decoder.decode(utf8.data(), utf8.size(), wide);
    decoder.finish(wide);
    return wide;
}

std::string narrow(const std::wstring& wide) {
    std::string utf8;
    encode(CP_UTF8, wide, utf8);
    return utf8;
}

int read_file(const std::string& path, std::string& bytes, size_t max_size) {
    const std::wstring name = widen(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return EISDIR;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? ENOENT
               : e == ERROR_ACCESS_DENIED                             ? EACCES
                                                                      : EIO;
    }
    LARGE_INTEGER size{};
    int err = GetFileType(h) != FILE_TYPE_DISK                            ? kNotRegular
              : !GetFileSizeEx(h, &size)                                  ? EIO
              : static_cast<unsigned long long>(size.QuadPart) > max_size ? kTooLarge
                                                                          : 0;
    bytes.clear();
    if (!err)
        bytes.reserve(
            std::max<size_t>(max_size <= kLargeBlock ? 0 : kLargeBlock, static_cast<size_t>(size.QuadPart) + 1));
    char chunk[1 << 16];
    DWORD n = 0;
    while (!err) {
        if (!ReadFile(h, chunk, sizeof chunk, &n, nullptr)) err = EIO;
        if (err || n == 0) break;
        bytes.append(chunk, n);
        if (bytes.size() > max_size) err = kTooLarge;
    }
    if (err) bytes.clear();
    CloseHandle(h);
    return err;
}

std::string data_folder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    return local && *local ? narrow(local) + "\\VELMORA" : "";
}

long long file_age(const std::string& path) {
    struct _stat64 st {};
    if (_wstat64(widen(path).c_str(), &st) != 0) return -1;
    const __time64_t now = _time64(nullptr);
    return now >= st.st_mtime ? static_cast<long long>(now - st.st_mtime) : 0;
}

std::string cache_folder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    return local && *local ? narrow(local) + "\\velmora\\cache" : "";
}

std::string config_folder() {
    const wchar_t* roaming = _wgetenv(L"APPDATA");
    return roaming && *roaming ? narrow(roaming) + "\\velmora" : "";
}

std::string path_in(const std::string& folder, const char* name) { return folder + "\\" + name; }

std::string open_in_browser(const std::string& url) {
    // ShellExecuteW's result is greater than 32 on success.
    const HINSTANCE done = ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<INT_PTR>(done) > 32) return "";
    return "the system could not open it (" + std::to_string(reinterpret_cast<INT_PTR>(done)) + ")";
}

namespace {

std::string system_error(const std::string& what, DWORD err) {
    return what + " (Windows error " + std::to_string(err) + ")";
}

// The folder and those above it that are missing; `made`: whether the
// folder itself was made.
DWORD make_folders(const std::wstring& folder, bool& made) {
    made = false;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != L'\\' && folder[at] != L'/') continue;
        if (folder[at - 1] == L':') continue;  // a drive
        if (CreateDirectoryW(folder.substr(0, at).c_str(), nullptr))
            made = at == folder.size();
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            return GetLastError();
    }
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_DIRECTORY;
}

// Eight bytes nobody can guess, in hex.
std::string unguessable() {
    char hex[17];
    for (int i = 0; i < 2; ++i) {
        unsigned int r = 0;
        rand_s(&r);
        snprintf(hex + 8 * i, 9, "%08x", r);
    }
    return hex;
}

// Staged files are "NAME.PID.RANDOM.part": those of processes that have
// ended are removed.
void remove_stale(const std::string& folder, const char* name) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(widen(path_in(folder, name) + ".*.part").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    const size_t prefix = strlen(name) + 1;
    do {
        const std::string file = narrow(found.cFileName);
        char* end = nullptr;
        const unsigned long pid = file.size() > prefix ? strtoul(file.c_str() + prefix, &end, 10) : 0;
        if (!pid || *end != '.') continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (process)
            CloseHandle(process);
        else if (GetLastError() == ERROR_INVALID_PARAMETER)  // no such process
            DeleteFileW(widen(path_in(folder, file.c_str())).c_str());
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

class Win32Staged : public StagedFile {
public:
    Win32Staged(FILE* f, std::string path, std::string target, std::string folder, bool made_folder)
        : f_(f),
          path_(std::move(path)),
          target_(std::move(target)),
          folder_(std::move(folder)),
          made_folder_(made_folder) {}
    ~Win32Staged() override {
        if (committed_) return;
        if (f_) fclose(f_);
        DeleteFileW(widen(path_).c_str());
        if (made_folder_) RemoveDirectoryW(widen(folder_).c_str());
    }
    FILE* stream() override { return f_; }
    const std::string& path() const override { return path_; }
    std::string commit(bool (*abandon)()) override {
        // On the disk before the name moves to it.
        DWORD err = 0;
        if (fflush(f_) != 0) err = ERROR_WRITE_FAULT;
        if (!err && !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f_))))) err = GetLastError();
        fclose(f_);
        f_ = nullptr;
        if (!err && abandon && abandon()) return "interrupted";
        if (!err && !MoveFileExW(widen(path_).c_str(), widen(target_).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            err = GetLastError();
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

bool remove_file(const std::string& path) {
    return DeleteFileW(widen(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::string unsafe_folder(const std::string&) { return ""; }

std::unique_ptr<StagedFile> stage_file(const std::string& folder, const char* name, std::string& why) {
    bool made = false;
    if (const DWORD err = make_folders(widen(folder), made)) {
        why = system_error("cannot create " + folder, err);
        return nullptr;
    }
    remove_stale(folder, name);
    const std::string target = path_in(folder, name);
    for (int tries = 0; tries < 16; ++tries) {
        const std::string temp = target + "." + std::to_string(GetCurrentProcessId()) + "." + unguessable() + ".part";
        // CREATE_NEW: never an existing file, nor what a link there names;
        // no security attributes: not inherited.
        // Shared for reading: what came is read back by name to be checked.
        HANDLE h = CreateFileW(widen(temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        const int fd = h == INVALID_HANDLE_VALUE ? -1 : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
        FILE* f = fd < 0 ? nullptr : _fdopen(fd, "wb");
        if (!f) {
            why = system_error("cannot create " + temp, GetLastError());
            if (fd >= 0)
                _close(fd);
            else if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
            DeleteFileW(widen(temp).c_str());
            if (made) RemoveDirectoryW(widen(folder).c_str());
            return nullptr;
        }
        return std::make_unique<Win32Staged>(f, temp, target, folder, made);
    }
    why = "cannot create a file in " + folder + " (every name tried was taken)";
    if (made) RemoveDirectoryW(widen(folder).c_str());
    return nullptr;
}

namespace {
volatile LONG interrupt_seen = 0;
BOOL WINAPI note_interrupt(DWORD) {
    InterlockedExchange(&interrupt_seen, 1);
    return TRUE;
}
}  // namespace

void note_interrupts() { SetConsoleCtrlHandler(note_interrupt, TRUE); }

bool interrupted() { return InterlockedCompareExchange(&interrupt_seen, 0, 0) != 0; }

}  // namespace platform
