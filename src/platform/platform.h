// The thin layer between the program and the system it runs on: where the
// embedded resources live, the console's colour attributes and the standard
// streams.  One implementation file per
// system (platform_posix.cpp, platform_win32.cpp); nothing else tests for it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace platform {

struct Resource {
    const unsigned char* bytes;  // null when there is no such resource
    size_t size;
};

// The resource of the given type and name in the program's own executable;
// the name is compared without regard to ASCII letter case.
Resource find_resource(const char* type, const char* name);
// Gives the memory of a resource read once back to the system; it is read
// again from the executable if it is used again.
void release_resource(const Resource& res);

// Binary standard streams (the program writes its own CR LF), and a closed
// pipe reported as a write error instead of ending the process.
void init_stdio();

bool is_terminal(FILE* f);

// Writes all n bytes to f, on through writes the system cuts short: 0, or
// why it could not, as write_error() tells.
int write_all(FILE* f, const char* text, size_t n);
// Why a write to a FILE has just failed, as an errno value: errno (EIO
// when it says nothing), EPIPE for a pipe whose reader has gone on every
// system (the Windows C library says EINVAL for it).
int write_error();
// Whether that was a pipe whose reader has gone.
inline bool is_broken_pipe(int error) { return error == EPIPE; }
// Ends the run as a closed pipe ends a Unix tool: quietly, with the status
// a shell shows for SIGPIPE, 141 (POSIX: by the signal itself; Windows,
// which has none: exit status 141).  The caller has flushed what it keeps.
[[noreturn]] void end_by_broken_pipe();

// The first occurrence of needle in hay, or null (the C library's memmem
// where it has one).
const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len);

// The size from which an allocation of the program is one of its large
// blocks (large_blocks.cpp).
constexpr size_t kLargeBlock = size_t(1) << 20;

// A block of n bytes, zero-filled, for one of the program's few large
// allocations (the catalogue text, the record table), backed by large pages
// where the system offers them: filled one small page at a time, a fresh
// block costs a page fault per page, which on some machines (virtual ones
// above all) is most of the start-up time.  Null where there is no such
// memory; the caller then takes ordinary memory.
void* large_block_alloc(size_t n);
// Gives back a block from large_block_alloc; false when p is not one.
bool large_block_free(void* p);

// A block of n bytes, zero-filled, for a table that lives as long as the
// catalogue and is filled at once (the record table, the index of the
// loose search's folded copy): from half a megabyte, a large block, below
// it calloc, which clears only memory the system did not give it clear.
// Kept apart from the passing buffers, which would make a short run hold
// whole large pages for them.  Throws std::bad_alloc.
inline void* table_block(size_t n) {
    if (n >= kLargeBlock / 2)
        if (void* p = large_block_alloc(n)) return p;
    if (void* p = std::calloc(n ? n : 1, 1)) return p;
    throw std::bad_alloc();
}
inline void free_table_block(void* p) {
    if (!large_block_free(p)) std::free(p);
}

// The allocator of such a table held in a container.
template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(table_block(n * sizeof(T))); }
    void deallocate(T* p, size_t) { free_table_block(p); }
    template <class U>
    bool operator==(const TableAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const TableAllocator<U>&) const {
        return false;
    }
};

// How colour changes reach the screen behind standard output.
enum class Colour {
    none,    // not a console, or colour turned off: text only
    ansi,    // a terminal that takes SGR escape sequences in the text
    native,  // a console with attributes set through its handle
};
// What the user asked for: colour where standard output is a console that
// shows it and nothing turns it off (NO_COLOR, TERM=dumb where the system
// reads them), always (ANSI sequences where there is no console), never.
enum class ColourChoice { automatic, always, never };
Colour stdout_colour(ColourChoice choice);

// Re-encodes a stream of text between the program's CP932 and what a
// terminal shows or sends.  A character cut between two calls is held back
// until its rest arrives, so text may be handed over in any pieces.
class TextConverter {
public:
    virtual ~TextConverter() = default;
    // Appends the converted text to `out`.  A byte that starts no character
    // becomes one replacement mark (U+FFFD on a UTF-8 terminal, "?" towards
    // CP932), and so does a whole character the other side cannot hold.
    // Returns how many marks were written.
    virtual size_t convert(const char* in, size_t n, std::string& out) = 0;
    // Ends the stream: a held-back partial character becomes marks.  The
    // converter is then ready for a new stream.
    virtual size_t finish(std::string& out) = 0;
};
// `in` converted whole into `out`, as one stream; false when any of it had
// to be marked, since a text with a guessed character says what was not
// meant.
inline bool convert_whole(TextConverter& converter, const std::string& in, std::string& out) {
    out.clear();
    size_t marks = converter.convert(in.data(), in.size(), out);
    marks += converter.finish(out);
    return marks == 0;
}
// The character sets text may take outside the program, which is CP932
// within.
enum class Encoding { cp932, utf8, eucjp };
// The character set of the terminal on standard input and output (POSIX:
// the locale's, read on the first call).
Encoding terminal_encoding();
// CP932 to `to`, and `from` to CP932.  Null for cp932, which needs no
// conversion, and where the system has no such conversion: the bytes then
// go as they are.
std::unique_ptr<TextConverter> output_converter(Encoding to);
std::unique_ptr<TextConverter> input_converter(Encoding from);

// Standard output when it is a console that takes text through calls of its
// own rather than as bytes (Windows: UTF-16 through WriteConsoleW); null
// where it is a file, a pipe or a terminal that takes bytes.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Shows its text; a character cut at the end waits for its rest, and a
    // byte that starts no character shows as U+FFFD.  0 or an errno value.
    virtual int write(const char* s, size_t n) = 0;
    // Ends the text: a character still cut shows as U+FFFD.
    virtual int finish() = 0;
};
// A sink takes CP932, or the encoding asked for (a work's text, UTF-8).
std::unique_ptr<TextSink> console_output(Encoding from = Encoding::cp932);

// Standard input when it is such a console (Windows: ReadConsoleW); null
// otherwise.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Appends the text typed next, in UTF-8 from a console_input, in the
    // encoding it was asked for from a line_editor; false once the input
    // has ended (Windows: Ctrl-Z; a line editor: Ctrl-D on an empty line).
    virtual bool read(std::string& text) = 0;
};
std::unique_ptr<TextSource> console_input();

// What a line editor is given.
struct LineEditing {
    Encoding encoding = Encoding::utf8;  // of the terminal's keys and screen
    // Where lines are kept across runs, in UTF-8 whatever the terminal;
    // empty: only this run's are kept.
    std::string history_file;
    // Whether a typed line is worth keeping, given the one kept before it.
    std::function<bool(const std::string& line, const std::string& last)> keep;
    // The lines of the history file's text to recall, the last `most` of
    // them, and how many lines the text held; the most bytes the file may
    // have.
    std::function<std::vector<std::string>(const std::string& text, size_t most, size_t& lines)> recall;
    size_t history_bytes = 0;
    // Says why the history is not kept, in one line on standard error.
    std::function<void(const std::string& why)> complain;
    // The words that may complete `word` (in `encoding`), whole, in it.
    std::function<std::vector<std::string>(const std::string& word)> complete;
};
// Standard input and output when both are a terminal that a person types
// at, read a line at a time through an editor (POSIX: libedit): the cursor
// moves and deletes by character, Up, Down and Ctrl-R bring back earlier
// lines, Tab completes.  Null where there is none: Windows, whose console
// edits lines itself; a terminal that does not echo what is typed (a
// program drives it); a Shift_JIS one; no editor to be had.
std::unique_ptr<TextSource> line_editor(LineEditing settings);

// Standard output's terminal in character cells; zeros when unknown.
struct ScreenSize {
    int rows = 0;
    int columns = 0;
};
ScreenSize screen_size();

// A pager reading what is written to the returned stream, started through
// the shell with `command` (POSIX); null where it cannot be, and always on
// Windows, whose console keeps its own scroll-back.
FILE* start_pager(const std::string& command);
// Closes the stream and waits for the pager to end.  False when it never
// started: the shell found no such command, or could not run it.
bool finish_pager(FILE* pager);

// Writes a line to standard error that quotes a keyword as it was typed:
// from a console_input, in UTF-8, which such a console is shown; from
// anywhere else, the bytes as they came.
void write_typed_error(const std::string& line);
// Writes a line of the program's CP932 text to standard error as a
// terminal that shows `shown_as` takes it (Windows: a console through
// calls of its own).
void write_error_text(const std::string& line, Encoding shown_as);

// When SIGINT, SIGTERM or SIGHUP (Windows: a console control event) ends
// the program while standard output is in colour, the ordinary colours are
// put back first.  Nothing is done for Colour::none.
void restore_colours_on_interrupt(Colour colour);

// The arguments after the program's name, and the encoding they come in:
// the terminal's on POSIX systems, UTF-8 from the wide command line on
// Windows.
std::vector<std::string> arguments(int argc, char** argv);
Encoding argument_encoding();

// Files named by the user or kept by the program, their names in the
// arguments' encoding (platform::arguments).
// The whole of a regular file of at most max_size bytes into `bytes`: 0,
// an errno value (EISDIR for a folder), or one of the two below.  Its size
// is checked before it is read, and nothing waits on a pipe, a device or a
// socket (an endless file, or one with no writer).  The bytes are held in a
// large block, however small the file: a fresh block of small pages costs a
// fault per page, more than the read; under a cap no larger than a large
// block (a page of the library), only what the file needs.
constexpr int kNotRegular = -1;  // a device, a pipe, a socket
constexpr int kTooLarge = -2;    // more than max_size bytes
int read_file(const std::string& path, std::string& bytes, size_t max_size);
// Where the program keeps what it downloads, without a final separator:
// $XDG_DATA_HOME/velmora, else ~/.local/share/velmora (Windows:
// %LOCALAPPDATA%\VELMORA); empty when the system names no such place.
std::string data_folder();
// Seconds since the file was last written; -1 when it cannot be told.
long long file_age(const std::string& path);
// Where the program keeps what it downloads to read again, without a final
// separator: $XDG_CACHE_HOME/velmora, else ~/.cache/velmora (Windows:
// %LOCALAPPDATA%\velmora\cache); empty when the system names no such place.
std::string cache_folder();
// Where the user's settings are, without a final separator:
// $XDG_CONFIG_HOME/velmora, else ~/.config/velmora (Windows:
// %APPDATA%\velmora); empty when the system names no such place.
std::string config_folder();
// Joins a folder and a file name with the system's separator.
std::string path_in(const std::string& folder, const char* name);
// A file being written to take the place of folder/name: made beside it,
// in the folder (created, for the user alone, when missing), under a name
// nobody can guess or have planted beforehand (never an existing file nor
// a link), and not inherited by the processes the program starts.  Until
// it is committed, it is removed when the object goes, and so is the
// folder if it was made for it.
class StagedFile {
public:
    virtual ~StagedFile() = default;
    virtual FILE* stream() = 0;
    virtual const std::string& path() const = 0;
    // On the disk, then renamed over folder/name, so that the name always
    // holds either the old file or the new one whole: "" or why not.
    // `abandon` is asked just before the rename: true leaves the old file
    // in place ("interrupted").
    virtual std::string commit(bool (*abandon)()) = 0;
};
// Null, with `why`, when it cannot be made; a folder that others may write
// in is not written in.  Files an earlier run left staged there and whose
// process has ended are removed first.
std::unique_ptr<StagedFile> stage_file(const std::string& folder, const char* name, std::string& why);
// Why nothing is to be written in `folder`, the program's own, in one
// line: others may write in it too (and so plant links there); "" when
// nothing stands against it (Windows: left to the folder's access list).
std::string unsafe_folder(const std::string& folder);
// Removes a file: true when it is gone (or was never there).
bool remove_file(const std::string& path);

// Shows `url` in the user's browser, the command started directly, never
// through a shell, so that nothing in the address can change what runs:
// POSIX, each command of $BROWSER (separated by ':'; "%s" in one stands for
// the address, which otherwise comes last) until one runs, else xdg-open;
// Windows, ShellExecuteW.  Returns "" or why it could not.
std::string open_in_browser(const std::string& url);

// From now on, SIGINT, SIGTERM and SIGHUP (Windows: a console control
// event) do not end the program but are noted, for a long task to end
// cleanly; interrupted() says whether one came.
void note_interrupts();
bool interrupted();

// Creates or empties the file named, in the arguments' encoding, for
// writing in binary mode; null (errno set) when it cannot.  Nothing waits
// on a pipe with no reader (it cannot be written: null), and the stream is
// not inherited by the processes the program starts (the pager).
FILE* create_file(const std::string& name);

// Whether two names, in the arguments' encoding, are one existing file.
bool same_file(const std::string& a, const std::string& b);

using ConsoleHandle = void*;
ConsoleHandle console_open();                                // standard output's handle
void console_set_attribute(ConsoleHandle h, uint16_t attr);  // Colour::native
void console_close(ConsoleHandle h);

}  // namespace platform
