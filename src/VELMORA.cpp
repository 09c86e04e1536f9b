// VELMORA: searches, offline, the catalogue of works of the Aozora Bunko
// digital library.  The catalogue travels inside the executable as a ZIP
// archive; it is unpacked and split into records at start, then each
// keyword typed is looked for in every column of every record.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "cconsole.h"
#include "dialogue.h"
#include "messages.h"
#include "output.h"
#include "platform.h"
#include "records.h"
#include "unpack.h"

namespace {

std::string ssout;  // the catalogue text; the records point into it
RecordTable table;  // data0 and n_num

[[noreturn]] void out_of_memory(Output& console) {
    console.write("out of memory\n");
    console.flush();
    exit(1);
}

void zip_decode(const char* sname, Output& console) {
    platform::Resource res = platform::find_resource("WAVE", sname);
    ByteStream ssin{res.bytes, res.size};
    UnpackReport report = unpack_catalogue(ssin, ssout);
    if (report.out_of_memory) out_of_memory(console);
    if (!report.problem.empty()) fprintf(stderr, "velmora: %s\n", report.problem.c_str());
}

}  // namespace

int main() {
    platform::init_stdio();
    // A terminal shows and types its own encoding, and a console that takes
    // text through calls of its own is written and read that way (what is
    // typed there arrives in UTF-8); redirected, the bytes are the program's
    // own.
    const bool on_terminal = platform::is_terminal(stdout);
    const platform::Colour colour = platform::stdout_colour();
    platform::restore_colours_on_interrupt(colour);
    Output console(stdout, colour, on_terminal,
                   on_terminal ? platform::output_converter(platform::terminal_encoding()) : nullptr,
                   platform::console_output());
    std::unique_ptr<platform::TextSource> keyboard = platform::console_input();
    std::unique_ptr<platform::TextConverter> typed =
        keyboard                        ? platform::input_converter(platform::Encoding::utf8)
        : platform::is_terminal(stdin) ? platform::input_converter(platform::terminal_encoding())
                                        : nullptr;
    int status = 0;
    {
        CConsole cnsl(console);
        cnsl.SetColor(H_WHITE, H_RED);
        console.write(msg::kLoading);
        zip_decode("list", console);
        cnsl.SetColor(L_WHITE, L_BLACK);
        console.write(msg::kBlanking);
        try {
            load_records(ssout, table);
        } catch (const std::bad_alloc&) {
            out_of_memory(console);
        }
        console.write("total: ");
        console.number(table.n_num);
        console.write("\n");

        // Without a transcript the run goes on, console only, but ends with
        // status 1: what should have been logged is lost.
        FILE* fr = fopen("log.txt", "wb");
        if (!fr) {
            fprintf(stderr, "velmora: cannot create log.txt (%s); the keywords and hits are not logged\n",
                    strerror(errno));
            status = 1;
        }
        Output transcript(fr, platform::Colour::none, false);
        KeywordReader reader(stdin, std::move(keyboard));
        try {
            run_dialogue(reader, table, cnsl, console, fr ? &transcript : nullptr, typed.get());
        } catch (const std::bad_alloc&) {
            // Input with no white space for longer than memory holds (/dev/zero).
            fprintf(stderr, "velmora: out of memory while reading a keyword; the run ends here\n");
            status = 1;
        }
        if (fr && !transcript.close()) {
            fprintf(stderr, "velmora: log.txt is incomplete (%s)\n", strerror(transcript.error()));
            status = 1;
        }
    }
    if (console.failed()) {
        fprintf(stderr, "velmora: standard output could not be written (%s)\n", strerror(console.error()));
        status = 1;
    }
    return status;
}
