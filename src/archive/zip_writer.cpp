/*
 * Builds ZIP records by appending little-endian fields to a string. zip_one_entry runs the whole
 * path: it deflates the data, describes the result in a ZipHeader, then writes the local header,
 * the packed bytes, the central header and the end record in that order. Its offsets are taken
 * from the string's length as it grows, so they count from the archive's first byte.
 */
#include "archive/zip_writer.h"

#include <cstring>
#include <stdexcept>
#include <zlib.h>

namespace {

// Low byte first on any host: 0x04034B50 in 4 bytes comes out as 50 4B 03 04.
void put_le(std::string& out, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// The run of fields that local and central headers share, in the order sReadZipHeader reads them
// back.
void put_fixed(std::string& out, const ZipHeader& h) {
    put_le(out, h.option, 2);
    put_le(out, h.method, 2);
    put_le(out, h.modtime, 2);
    put_le(out, h.moddate, 2);
    put_le(out, h.crc, 4);
    put_le(out, h.compsize, 4);
    put_le(out, h.uncompsize, 4);
}

}  // namespace

// Seconds are kept in twos: 13:45:31 packs as 13, 45 and 15, giving 0x6DAF.
uint16_t dos_time(const struct tm& t) { return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2); }

// tm_year counts from 1900 and the DOS year from 1980, so 5 March 2024 packs as 44, 3 and 5; the
// year must be 1980 or later.
uint16_t dos_date(const struct tm& t) {
    return static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

void zip_write_local(std::string& out, const ZipHeader& h, const std::string& name, const std::string& extra) {
    put_le(out, ZIPSIG_CENTDIR, 4);
    put_le(out, h.version, 2);
    put_fixed(out, h);
    // Both lengths come from h, so they must match name and extra, or a reader misses where the
    // data starts.
    put_le(out, h.filenamelen, 2);
    put_le(out, h.extralen, 2);
    out += name;
    out += extra;
}

void zip_write_central(std::string& out, const ZipHeader& h, const std::string& name, uint32_t local_offset) {
    put_le(out, ZIPSIG_CENTRAL, 4);
    put_le(out, 63, 2);  // made by: specification 6.3, MS-DOS
    put_le(out, h.version, 2);
    put_fixed(out, h);
    put_le(out, static_cast<uint32_t>(name.size()), 2);
    put_le(out, 0, 2);     // extra field length
    put_le(out, 0, 2);     // comment length
    put_le(out, 0, 2);     // disk number
    put_le(out, 0, 2);     // internal attributes
    put_le(out, 0x80, 4);  // external attributes: a normal file
    put_le(out, local_offset, 4);
    out += name;
}

void zip_write_end(std::string& out, uint16_t entries, uint32_t central_size, uint32_t central_offset) {
    put_le(out, ZIPSIG_END, 4);
    put_le(out, 0, 2);
    put_le(out, 0, 2);
    put_le(out, entries, 2);
    put_le(out, entries, 2);
    put_le(out, central_size, 4);
    put_le(out, central_offset, 4);
    put_le(out, 0, 2);
}

std::string deflate_raw(const std::string& data) {
    z_stream zs;
    memset(&zs, 0, sizeof zs);
    // Negative window bits give a bare deflate stream with no zlib header or trailer, as a ZIP
    // entry holds it.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound is not always room enough for one call to finish the
    // stream: deflate is called until it says the stream has ended, with
    // more room each time it has filled what it had.
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    int rc;
    do {
        if (zs.total_out == out.size()) out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(&out[zs.total_out]);
        zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
        rc = deflate(&zs, Z_FINISH);
    } while (rc == Z_OK);
    out.resize(zs.total_out);
    // Freed before the result is checked, so a failed deflate throws without leaking the stream's
    // state.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

ZipHeader zip_deflated_header(const std::string& name, const std::string& data, const std::string& packed,
                              const struct tm& when) {
    ZipHeader h{};
    h.version = 20;
    h.method = 8;
    h.modtime = dos_time(when);
    h.moddate = dos_date(when);
    // The CRC-32 is of the data before deflating, since a reader checks it after inflating.
    h.crc = crc32_update(0, data.data(), data.size());
    h.compsize = static_cast<uint32_t>(packed.size());
    h.uncompsize = static_cast<uint32_t>(data.size());
    h.filenamelen = static_cast<uint16_t>(name.size());
    return h;
}

std::string zip_one_entry(const std::string& name, const std::string& data, const struct tm& when) {
    std::string packed = deflate_raw(data);
    ZipHeader h = zip_deflated_header(name, data, packed, when);
    std::string zip;
    zip_write_local(zip, h, name);
    zip += packed;
    // Taken before the central header is appended, so the difference below is that header's size
    // alone.
    uint32_t central_offset = static_cast<uint32_t>(zip.size());
    zip_write_central(zip, h, name, 0);
    zip_write_end(zip, 1, static_cast<uint32_t>(zip.size() - central_offset), central_offset);
    return zip;
}
