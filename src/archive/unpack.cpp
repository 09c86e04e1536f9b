#include "archive/unpack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <zlib.h>

#include "archive/limits.h"

namespace {

// The output buffer starts at the header's uncompressed size, but no larger
// than text usually inflates to from this much input: a header that lies
// costs memory only as the data really inflates.
constexpr size_t kLikelyRatio = 16;
constexpr size_t kMinBuffer = 1 << 16;
constexpr size_t kNameBuffer = 260;

size_t likely_size(size_t in_len) { return in_len < kMinBuffer / kLikelyRatio ? kMinBuffer : in_len * kLikelyRatio; }

struct Inflater {
    z_stream zs;
    Inflater() {
        memset(&zs, 0, sizeof zs);
        inflateInit2(&zs, -15);
    }
    ~Inflater() { inflateEnd(&zs); }

    // Inflates `in` into `out`, which grows up to `limit` bytes; returns
    // inflate's last result.
    int run(const unsigned char* in, size_t in_len, std::string& out, size_t limit) {
        size_t likely = likely_size(in_len);
        out.resize(limit < likely ? limit : likely);
        size_t made = 0;
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = static_cast<uInt>(in_len);
        int rc;
        for (;;) {
            zs.next_out = reinterpret_cast<Bytef*>(&out[made]);
            zs.avail_out = static_cast<uInt>(out.size() - made);
            rc = inflate(&zs, Z_NO_FLUSH);
            made = out.size() - zs.avail_out;
            if (rc != Z_OK || zs.avail_out != 0 || out.size() == limit) break;
            out.resize(out.size() > limit / 2 ? limit : out.size() * 2);
        }
        out.resize(made);
        return rc;
    }
};

bool names_text(const char* name) { return strstr(name, ".csv") || strstr(name, ".txt"); }

// The whole entry in one call, into a buffer of the size its header gives
// when the streaming inflater would start with one that large anyway.
bool inflate_whole(WholeInflater whole, const unsigned char* in, size_t in_len, size_t size, std::string& out) {
    if (!whole || size == 0 || size > likely_size(in_len)) return false;
    out.resize(size);
    return whole(in, in_len, &out[0], size);
}

// Why an entry inflated with result rc into `text` is not whole, or "".
std::string entry_problem(int rc, const ZipHeader& header, const std::string& text) {
    // Entries that raw inflate cannot read as they stand: said by their kind,
    // since "damaged" or "cut short" would mislead.
    if (rc != Z_STREAM_END && (header.option & 1))
        return "the catalogue archive's entry is encrypted; its text cannot be read";
    if (rc != Z_STREAM_END && (header.option & 8))
        return "the catalogue archive's entry keeps its sizes after its data; its text cannot be read";
    if (rc != Z_STREAM_END && header.method != 8)
        return "the catalogue archive's entry is not deflated (method " + std::to_string(header.method) +
               "); its text cannot be read";
    if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
        return "the catalogue archive's data is damaged; only the text before the damage was read";
    if (rc != Z_STREAM_END) return "the catalogue archive's entry is cut short; only part of the text was read";
    if (text.size() < header.uncompsize) return "the catalogue archive's entry is shorter than its header says";
    return "";
}

}  // namespace

UnpackReport unpack_catalogue(ByteStream& ssin, std::string& ssout, WholeInflater whole) {
    UnpackReport report;
    Inflater inf;
    char name[kNameBuffer] = "";
    ZipHeader header{};
    header.filename = name;
    header.filename_capacity = sizeof name;
    std::string text;
    int rc = Z_OK;
    bool any = false;
    try {
        for (;;) {
            if (!zip_read_local(ssin, &header)) break;
            const unsigned char* data = ssin.bytes + ssin.pos;
            size_t got = ssin.read(nullptr, header.compsize);
            text.clear();
            // Only a first entry starts a stream of its own.
            const bool first = !any;
            any = true;
            if (first && inflate_whole(whole, data, got, header.uncompsize, text)) {
                rc = Z_STREAM_END;
                break;
            }
            rc = inf.run(data, got, text, header.uncompsize);
            if (rc == Z_STREAM_END || ssin.eof) break;
        }
    } catch (const std::bad_alloc&) {
        report.out_of_memory = true;
        return report;
    }
    if (!any) {
        report.problem = ssin.size ? "the catalogue archive does not begin with a ZIP local file header"
                                   : "the catalogue archive is missing or empty";
        return report;
    }
    if (!names_text(name)) {
        report.problem =
            std::string("the archive's entry \"") + name + "\" is not a .csv or .txt file; no catalogue was read";
        return report;
    }
    report.problem = entry_problem(rc, header, text);
    try {
        if (ssout.empty())
            ssout.swap(text);
        else
            ssout.append(text);
    } catch (const std::bad_alloc&) {
        report.out_of_memory = true;
    }
    return report;
}

namespace {

bool names_csv(const char* name) {
    const size_t n = strlen(name);
    if (n < 4) return false;
    const char* ext = name + n - 4;
    return ext[0] == '.' && (ext[1] | 0x20) == 'c' && (ext[2] | 0x20) == 's' && (ext[3] | 0x20) == 'v';
}

}  // namespace

UnpackReport unpack_checked(ByteStream& ssin, std::string& ssout, const UnpackChecks& checks, WholeInflater whole) {
    UnpackReport report;
    char name[kNameBuffer] = "";
    ZipHeader header{};
    header.filename = name;
    header.filename_capacity = sizeof name;
    // The catalogue is the entry whose name ends in .csv, wherever it
    // stands; without one, the first entry, to be told why it is not.
    const size_t start = ssin.pos;
    size_t found = start;
    for (;;) {
        const size_t at = ssin.pos;
        if (!zip_read_local(ssin, &header)) break;
        if (names_csv(name)) {
            found = at;
            break;
        }
        ssin.read(nullptr, header.compsize);
    }
    ssin.pos = found;
    ssin.eof = false;
    if (!zip_read_local(ssin, &header)) {
        report.problem = ssin.size ? "the catalogue archive does not begin with a ZIP local file header"
                                   : "the catalogue archive is missing or empty";
        return report;
    }
    report.entry = name;
    report.moddate = header.moddate;
    report.modtime = header.modtime;
    if (!names_text(name)) {
        report.problem =
            std::string("the archive's entry \"") + name + "\" is not a .csv or .txt file; no catalogue was read";
        return report;
    }
    if (header.uncompsize > checks.max_text) {
        report.problem = std::string("the archive's entry \"") + name + "\" inflates to " +
                         std::to_string(header.uncompsize >> 20) + " MiB, more than the " + size_text(checks.max_text) +
                         " a catalogue may have";
        return report;
    }
    const unsigned char* data = ssin.bytes + ssin.pos;
    const size_t got = ssin.read(nullptr, header.compsize);
    std::string text;
    try {
        // The first line, inflated alone, is checked before the rest is
        // inflated at all.
        {
            Inflater first;
            first.run(data, got, text, std::min<size_t>(header.uncompsize, checks.max_line + 2));
            const size_t lf = text.find('\n');
            if (lf == std::string::npos && text.size() > checks.max_line) {
                report.problem = std::string("the archive's entry \"") + name +
                                 "\" is not the catalogue: its first line is longer than " + size_text(checks.max_line);
                return report;
            }
            if (lf != std::string::npos && checks.first_line) {
                report.problem = checks.first_line(text.substr(0, lf + 1), name);
                if (!report.problem.empty()) return report;
            }
        }
        // The one-shot inflater reads some damaged streams that zlib refuses:
        // what it made stands only when the CRC-32 agrees, and otherwise
        // the streaming inflater says what is wrong.
        Inflater inf;
        int rc = Z_STREAM_END;
        const bool whole_read = inflate_whole(whole, data, got, header.uncompsize, text) &&
                                (report.crc = crc32_update(0, text.data(), text.size())) == header.crc;
        if (!whole_read) rc = inf.run(data, got, text, header.uncompsize);
        report.problem = entry_problem(rc, header, text);
        if (!report.problem.empty()) return report;
        if (!whole_read) report.crc = crc32_update(0, text.data(), text.size());
        if (report.crc != header.crc) {
            char why[160];
            snprintf(why, sizeof why,
                     "the catalogue archive's data does not match its CRC-32 (%08lx in its header, %08lx in its data)",
                     static_cast<unsigned long>(header.crc), static_cast<unsigned long>(report.crc));
            report.problem = why;
            return report;
        }
        ssout.swap(text);
    } catch (const std::bad_alloc&) {
        report.out_of_memory = true;
    }
    return report;
}
