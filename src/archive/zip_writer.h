// Writing ZIP archives of deflated entries: for the build's archive tool
// and the tests, never linked into the program.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "archive/ziputil.h"

// MS-DOS time and date words.
uint16_t dos_time(const struct tm& t);
uint16_t dos_date(const struct tm& t);

// Appends a local header with the fields of h (signature taken as
// ZIPSIG_CENTDIR), its name and extra field.
void zip_write_local(std::string& out, const ZipHeader& h, const std::string& name, const std::string& extra = "");
// Appends a central-directory header for an entry described by h whose
// local header starts at local_offset.
void zip_write_central(std::string& out, const ZipHeader& h, const std::string& name, uint32_t local_offset);
void zip_write_end(std::string& out, uint16_t entries, uint32_t central_size, uint32_t central_offset);

// Raw deflate at the best compression.
std::string deflate_raw(const std::string& data);

// The local header of an entry holding `data` deflated as `packed`.
ZipHeader zip_deflated_header(const std::string& name, const std::string& data, const std::string& packed,
                              const struct tm& when);

// A whole archive of one deflated entry.
std::string zip_one_entry(const std::string& name, const std::string& data, const struct tm& when);
