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
    platform::release_resource(res);
    if (report.out_of_memory) out_of_memory(console);
    if (!report.problem.empty()) fprintf(stderr, "velmora: %s\n", report.problem.c_str());
}

}  // namespace

int main() {
    platform::init_stdio();
    // A terminal shows and types its own encoding; redirected, the bytes are
    // the program's own.
    const bool on_terminal = platform::is_terminal(stdout);
    Output console(stdout, platform::stdout_colour(), on_terminal,
                   on_terminal ? platform::terminal_output_converter() : nullptr);
    std::unique_ptr<platform::TextConverter> typed =
        platform::is_terminal(stdin) ? platform::terminal_input_converter() : nullptr;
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
        KeywordReader reader(stdin);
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
