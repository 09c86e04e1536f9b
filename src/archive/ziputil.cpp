#include "archive/ziputil.h"

#include <cstring>
#include <stdexcept>
#include <zlib.h>

size_t ByteStream::read(void* dst, size_t n) {
    size_t take = n < left() ? n : left();
    if (dst && take) memcpy(dst, bytes + pos, take);
    pos += take;
    if (take < n) eof = true;
    return take;
}

namespace {

uint32_t get_le(ByteStream& s, size_t n) {
    unsigned char b[4] = {0, 0, 0, 0};
    s.read(b, n);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void put_le(std::string& out, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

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

void sReadZipHeader(ByteStream& ssin, ZipHeader* h) {
    h->version = static_cast<uint16_t>(get_le(ssin, 2));
    h->option = static_cast<uint16_t>(get_le(ssin, 2));
    h->method = static_cast<uint16_t>(get_le(ssin, 2));
    h->modtime = static_cast<uint16_t>(get_le(ssin, 2));
    h->moddate = static_cast<uint16_t>(get_le(ssin, 2));
    h->crc = get_le(ssin, 4);
    h->compsize = get_le(ssin, 4);
    h->uncompsize = get_le(ssin, 4);
    h->filenamelen = static_cast<uint16_t>(get_le(ssin, 2));
    h->extralen = static_cast<uint16_t>(get_le(ssin, 2));
    if (h->filename && h->filename_capacity) {
        // A name longer than the buffer keeps its first bytes.
        size_t keep = h->filenamelen < h->filename_capacity ? h->filenamelen : h->filename_capacity - 1;
        size_t got = ssin.read(h->filename, keep);
        h->filename[got] = '\0';
        ssin.read(nullptr, h->filenamelen - keep);
    } else {
        ssin.read(nullptr, h->filenamelen);
    }
    ssin.read(h->extra, h->extralen);
}

bool zip_read_local(ByteStream& ssin, ZipHeader* zipheader) {
    unsigned char sig[4];
    if (ssin.read(sig, 4) < 4) return false;
    if ((sig[0] | sig[1] << 8 | sig[2] << 16 | static_cast<uint32_t>(sig[3]) << 24) != ZIPSIG_CENTDIR) return false;
    sReadZipHeader(ssin, zipheader);
    return true;
}

uint16_t dos_time(const struct tm& t) { return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2); }

uint16_t dos_date(const struct tm& t) {
    return static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

uint32_t crc32_update(uint32_t crc, const void* bytes, size_t n) {
    return static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(n)));
}

void zip_write_local(std::string& out, const ZipHeader& h, const std::string& name, const std::string& extra) {
    put_le(out, ZIPSIG_CENTDIR, 4);
    put_le(out, h.version, 2);
    put_fixed(out, h);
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
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&zs, static_cast<uLong>(data.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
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
    uint32_t central_offset = static_cast<uint32_t>(zip.size());
    zip_write_central(zip, h, name, 0);
    zip_write_end(zip, 1, static_cast<uint32_t>(zip.size() - central_offset), central_offset);
    return zip;
}
