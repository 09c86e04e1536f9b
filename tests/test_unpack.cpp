// The archive reader, over archives made here with ziputil's writers:
// well-formed ones and the ways an archive can break.
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include <zlib.h>

#include "archive/unpack.h"
#include "archive/zip_writer.h"

namespace {

// Some catalogue-like text: CP932 bytes, CR LF lines, a few kilobytes.
std::string sample_text(const std::string& tag, int lines) {
    std::string t = "\x90\x6C\x95\xA8ID," + tag + "\r\n";
    for (int i = 0; i < lines; ++i)
        t += std::to_string(100000 + i * 7) + ",\"\x89\xC4\x96\xDA\x81\x40" + tag + std::to_string(i * i) +
             "\",\"\x8D\xEC\x95\x69\"\r\n";
    return t;
}

// Raw deflate of a then b, with a full flush between them, so that the
// stream's bytes up to `flush_at` inflate to exactly a.
struct TwoPart {
    std::string packed;
    size_t flush_at;
};

TwoPart deflate_two(const std::string& a, const std::string& b) {
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&zs, static_cast<uLong>(a.size() + b.size())) + 64, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(a.data()));
    zs.avail_in = static_cast<uInt>(a.size());
    EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    size_t flush_at = zs.total_out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data()));
    zs.avail_in = static_cast<uInt>(b.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return {out, flush_at};
}

// 9 December 2024, 02:50:58.
struct tm entry_time() {
    struct tm when = {};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 9;
    when.tm_hour = 2;
    when.tm_min = 50;
    when.tm_sec = 58;
    return when;
}

// One entry as it sits in an archive: its local header fields, name, extra
// field and data bytes, which the cases change at will.  `after` follows
// the data uncounted by the header (a data descriptor's entry).
struct Entry {
    ZipHeader h{};
    std::string name, extra, packed, after;

    Entry(const std::string& entry_name, const std::string& text) : name(entry_name), packed(deflate_raw(text)) {
        h = zip_deflated_header(name, text, packed, entry_time());
    }
    void sizes() {
        h.compsize = static_cast<uint32_t>(packed.size());
        h.filenamelen = static_cast<uint16_t>(name.size());
        h.extralen = static_cast<uint16_t>(extra.size());
    }
};

// The entries' local headers and data, then their central directory and
// the end record, as an archiver lays them out.
std::string archive(std::vector<Entry> entries) {
    std::string zip;
    std::vector<uint32_t> offsets;
    for (const Entry& e : entries) {
        offsets.push_back(static_cast<uint32_t>(zip.size()));
        zip_write_local(zip, e.h, e.name, e.extra);
        zip += e.packed + e.after;
    }
    const uint32_t central = static_cast<uint32_t>(zip.size());
    for (size_t i = 0; i < entries.size(); ++i) zip_write_central(zip, entries[i].h, entries[i].name, offsets[i]);
    zip_write_end(zip, static_cast<uint16_t>(entries.size()), static_cast<uint32_t>(zip.size() - central), central);
    return zip;
}

struct UnpackCase {
    std::string what;
    std::string zip;
    std::string expected;  // ssout afterwards (it starts empty)
    bool problem;          // a problem is reported
};

std::vector<UnpackCase> unpack_cases() {
    const std::string text = sample_text("A", 300);
    const std::string other = sample_text("B", 50);
    std::vector<UnpackCase> cases;
    auto with = [&](const std::string& name, auto change) {
        Entry e(name, text);
        change(e);
        e.sizes();
        return e;
    };
    auto same = [](Entry&) {};

    cases.push_back({"plain entry", archive({with("list_person_all.csv", same)}), text, false});
    cases.push_back({"a .txt name", archive({with("list.txt", same)}), text, false});
    cases.push_back({"a name holding .csv before its end", archive({with("list.csv.bak", same)}), text, false});
    cases.push_back({"the extension in capitals", archive({with("LIST_PERSON_ALL.CSV", same)}), "", true});
    cases.push_back({"neither extension", archive({with("list.dat", same)}), "", true});
    cases.push_back({"a local extra field is read past",
                     archive({with("list_person_all.csv",
                                   [](Entry& e) { e.extra = std::string("UT\x05\x00\x01\x12\x34\x56\x78", 9); })}),
                     text, false});
    cases.push_back({"uncompressed size above the text: no padding",
                     archive({with("list_person_all.csv", [](Entry& e) { e.h.uncompsize += 1000; })}), text, true});
    cases.push_back({"uncompressed size far above the text",
                     archive({with("list_person_all.csv", [](Entry& e) { e.h.uncompsize = 0xFFFFFFFFu; })}), text,
                     true});
    cases.push_back({"uncompressed size below the text: its first bytes",
                     archive({with("list_person_all.csv", [](Entry& e) { e.h.uncompsize = 1000; })}),
                     text.substr(0, 1000), true});
    {
        // Packs a thousand times smaller: the output buffer has to grow as it inflates.
        std::string dense;
        while (dense.size() < (3u << 20)) dense += "000000,\"\x81\x40\",\r\n";
        dense += text;
        cases.push_back(
            {"text far larger than its data", archive({Entry("list_person_all.csv", dense)}), dense, false});
    }
    cases.push_back({"uncompressed size zero",
                     archive({with("list_person_all.csv", [](Entry& e) { e.h.uncompsize = 0; })}), "", true});

    // Two halves with a flush point between them: damage and cuts there
    // leave exactly the first half.
    const std::string first = text.substr(0, 5000), second = text.substr(5000);
    const TwoPart two = deflate_two(first, second);
    auto two_part = [&](Entry& e) { e.packed = two.packed; };
    cases.push_back(
        {"deflate data in two flushed parts", archive({with("list_person_all.csv", two_part)}), text, false});
    cases.push_back({"damaged deflate data: the text before the damage",
                     archive({with("list_person_all.csv",
                                   [&](Entry& e) {
                                       e.packed = two.packed;
                                       e.packed[two.flush_at] = '\xFF';  // a block of the reserved type
                                   })}),
                     first, true});
    {
        std::string zip = archive({with("list_person_all.csv", two_part)});
        const size_t data_at = 30 + std::strlen("list_person_all.csv");
        cases.push_back({"archive cut inside the data", zip.substr(0, data_at + two.flush_at), first, true});
        cases.push_back({"archive cut before the data", zip.substr(0, data_at), "", true});
        cases.push_back({"archive cut inside the name", zip.substr(0, 36), "", true});
        cases.push_back({"archive cut inside the fixed fields", zip.substr(0, 20), "", true});
    }

    // One deflate stream over two entries: the second continues the first,
    // and the entry that ends the stream gives the name and the text.
    {
        Entry a("a.dat", first), b("b.csv", second);
        a.packed = two.packed.substr(0, two.flush_at);
        b.packed = two.packed.substr(two.flush_at);
        a.sizes();
        b.sizes();
        cases.push_back(
            {"a stream over two entries: the text of the one that ends it", archive({a, b}), second, false});
    }

    cases.push_back(
        {"data descriptor and zero sizes: no text",
         archive({with("list_person_all.csv",
                       [](Entry& e) {
                           e.h.option = 0x0008;
                           std::string descriptor = "PK\x07\x08";
                           for (uint32_t v : {e.h.crc, static_cast<uint32_t>(e.packed.size()), e.h.uncompsize})
                               for (int i = 0; i < 4; ++i) descriptor += static_cast<char>(v >> (8 * i));
                           e.after = e.packed + descriptor;
                           e.packed.clear();
                           e.h.crc = e.h.uncompsize = 0;
                       })}),
         "", true});

    cases.push_back({"empty archive", "", "", true});
    cases.push_back({"not a ZIP archive", "list_person_all.csv is not here\r\n", "", true});
    cases.push_back({"a central directory alone", archive({}), "", true});

    const std::string long_csv = "list.csv" + std::string(292, 'x');  // 300 bytes, the extension early
    const std::string long_late = std::string(296, 'x') + ".csv";     // the extension past byte 259
    cases.push_back({"300-byte name: the rest is read past", archive({with(long_csv, same)}), text, false});
    cases.push_back({"300-byte name whose extension is cut off", archive({with(long_late, same)}), "", true});

    cases.push_back({"two entries: the first inflates to its end, the second is not read",
                     archive({Entry("a.csv", text), Entry("b.csv", other)}), text, false});
    cases.push_back({"two entries: the first one's name alone decides",
                     archive({Entry("a.dat", text), Entry("b.csv", other)}), "", true});
    return cases;
}

void PrintTo(const UnpackCase& c, std::ostream* os) { *os << c.what; }

class Unpack : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(Unpack, AppendsWhatTheEntryHolds) {
    const UnpackCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ByteStream ssin{reinterpret_cast<const unsigned char*>(c.zip.data()), c.zip.size()};
    std::string ssout;
    UnpackReport report = unpack_catalogue(ssin, ssout);
    EXPECT_FALSE(report.out_of_memory);
    EXPECT_EQ(ssout.size(), c.expected.size());
    EXPECT_TRUE(ssout == c.expected);
    EXPECT_EQ(!report.problem.empty(), c.problem) << report.problem;
}

// The one-shot inflater is only a faster way to the same end: with it and
// without it (zlib alone), every archive gives the same text and report.
TEST_P(Unpack, SameWithAndWithoutTheOneShotInflater) {
    const UnpackCase& c = GetParam();
    SCOPED_TRACE(c.what);
    std::string with_text, zlib_text;
    ByteStream with_in{reinterpret_cast<const unsigned char*>(c.zip.data()), c.zip.size()};
    ByteStream zlib_in = with_in;
    UnpackReport with = unpack_catalogue(with_in, with_text, whole_inflater);
    UnpackReport zlib = unpack_catalogue(zlib_in, zlib_text, nullptr);
    EXPECT_EQ(with.out_of_memory, zlib.out_of_memory);
    EXPECT_EQ(with.problem, zlib.problem);
    EXPECT_TRUE(with_text == zlib_text);
}

INSTANTIATE_TEST_SUITE_P(Archives, Unpack, ::testing::ValuesIn(unpack_cases()),
                         [](const ::testing::TestParamInfo<UnpackCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(Unpack, AppendsAfterWhatIsThere) {
    const std::string text = sample_text("C", 20);
    const std::string zip = archive({Entry("list_person_all.csv", text)});
    ByteStream ssin{reinterpret_cast<const unsigned char*>(zip.data()), zip.size()};
    std::string ssout = "before\n";
    UnpackReport report = unpack_catalogue(ssin, ssout);
    EXPECT_EQ(report.problem, "");
    EXPECT_EQ(ssout, "before\n" + text);
}

// The program on Linux has one; it succeeds only on a whole stream of
// exactly the size asked for.
TEST(WholeInflater, OnlyAWholeStreamOfTheExactSize) {
    ASSERT_NE(whole_inflater, nullptr);
    const std::string text = sample_text("D", 400);
    const std::string packed = deflate_raw(text);
    const TwoPart two = deflate_two(text.substr(0, 3000), text.substr(3000));
    const auto* in = reinterpret_cast<const unsigned char*>(packed.data());
    std::string out(text.size() + 1, '\0');
    EXPECT_TRUE(whole_inflater(in, packed.size(), &out[0], text.size()));
    EXPECT_EQ(out.substr(0, text.size()), text);
    EXPECT_FALSE(whole_inflater(in, packed.size(), &out[0], text.size() + 1));
    EXPECT_FALSE(whole_inflater(in, packed.size(), &out[0], text.size() - 1));
    EXPECT_FALSE(whole_inflater(in, packed.size() - 1, &out[0], text.size()));
    EXPECT_FALSE(
        whole_inflater(reinterpret_cast<const unsigned char*>(two.packed.data()), two.flush_at, &out[0], 3000));
    // Bytes after the stream's end are not its concern.
    const std::string trailed = packed + "PK\x01\x02";
    EXPECT_TRUE(
        whole_inflater(reinterpret_cast<const unsigned char*>(trailed.data()), trailed.size(), &out[0], text.size()));
}

// ---- The header reader and the writers' field encodings.

TEST(ReadZipHeader, FieldsNameAndExtra) {
    Entry e("list_person_all.csv", "abc");
    e.h.option = 0x0102;
    e.h.crc = 0xF325A992u;
    e.h.compsize = 562587;
    e.h.uncompsize = 3728019;
    e.extra = "EXTRA";
    e.h.extralen = 5;
    std::string zip;
    zip_write_local(zip, e.h, e.name, e.extra);
    zip += "DATA";
    ASSERT_EQ(zip.substr(0, 4), "PK\x03\x04");

    ByteStream s{reinterpret_cast<const unsigned char*>(zip.data()), zip.size()};
    s.read(nullptr, 4);
    char name[260];
    unsigned char extra[8] = {};
    ZipHeader h{};
    h.signature = 0xDEADBEEFu;
    h.filename = name;
    h.filename_capacity = sizeof name;
    h.extra = extra;
    sReadZipHeader(s, &h);
    EXPECT_EQ(h.signature, 0xDEADBEEFu);  // the caller has read it already
    EXPECT_EQ(h.version, 20);
    EXPECT_EQ(h.option, 0x0102);
    EXPECT_EQ(h.method, 8);
    EXPECT_EQ(h.modtime, e.h.modtime);
    EXPECT_EQ(h.moddate, e.h.moddate);
    EXPECT_EQ(h.crc, 0xF325A992u);
    EXPECT_EQ(h.compsize, 562587u);
    EXPECT_EQ(h.uncompsize, 3728019u);
    EXPECT_EQ(h.filenamelen, 19);
    EXPECT_EQ(h.extralen, 5);
    EXPECT_STREQ(name, "list_person_all.csv");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(extra), 5), "EXTRA");
    EXPECT_EQ(s.pos, zip.size() - 4);  // at the entry's data
    EXPECT_FALSE(s.eof);
}

TEST(ReadZipHeader, LongNameKeepsItsFirst259Bytes) {
    std::string long_name;
    for (int i = 0; i < 300; ++i) long_name += static_cast<char>('a' + i % 26);
    Entry e(long_name, "abc");
    std::string zip;
    zip_write_local(zip, e.h, e.name);
    zip += "DATA";
    ByteStream s{reinterpret_cast<const unsigned char*>(zip.data()), zip.size()};
    s.read(nullptr, 4);
    char name[261];
    memset(name, '#', sizeof name);
    ZipHeader h{};
    h.filename = name;
    h.filename_capacity = 260;
    sReadZipHeader(s, &h);
    EXPECT_EQ(h.filenamelen, 300);
    EXPECT_EQ(std::string(name), long_name.substr(0, 259));
    EXPECT_EQ(name[260], '#');
    EXPECT_EQ(zip.substr(s.pos), "DATA");
}

TEST(ReadZipHeader, NullBuffersAreReadPast) {
    Entry e("x.csv", "abc");
    e.extra = "12345678";
    e.sizes();
    std::string zip;
    zip_write_local(zip, e.h, e.name, e.extra);
    zip += "DATA";
    ByteStream s{reinterpret_cast<const unsigned char*>(zip.data()), zip.size()};
    s.read(nullptr, 4);
    ZipHeader h{};
    sReadZipHeader(s, &h);
    EXPECT_EQ(zip.substr(s.pos), "DATA");
}

TEST(ZipFields, DosTimeAndDate) {
    EXPECT_EQ(dos_time(entry_time()), 0x165D);
    EXPECT_EQ(dos_date(entry_time()), 0x5989);
}

TEST(ZipFields, Crc32) {
    EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
    // In pieces, as a writer streaming its input computes it.
    EXPECT_EQ(crc32_update(crc32_update(0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0, "", 0), 0u);
}

// The writer deflates whatever it is given, however little room zlib's
// bound leaves: some inputs fill the bound before the stream can end.
TEST(ZipWriter, DeflatesWhatFillsTheBound) {
    const std::vector<std::string> inputs = {
        "",
        "a",
        std::string("\xef\xbb\xbf\xe4\xba\xba\xe7\xef\xbb\xbf\xef\xb4\xba\x99\xe1", 15),
        std::string(70000, 'x'),
    };
    for (const std::string& data : inputs) {
        const std::string packed = deflate_raw(data);
        std::string out(data.size() + 1, '\0');
        z_stream zs{};
        ASSERT_EQ(inflateInit2(&zs, -15), Z_OK);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        zs.avail_in = static_cast<uInt>(packed.size());
        zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
        zs.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END) << data.size() << " bytes";
        out.resize(zs.total_out);
        inflateEnd(&zs);
        EXPECT_EQ(out, data);
    }
}

}  // namespace
