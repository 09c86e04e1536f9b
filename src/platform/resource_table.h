// The resources that the build links into a POSIX executable: a table that
// the build generates for each program (cmake/resources.cmake).
#pragma once

struct ResourceEntry {
    const char* type;  // null in the entry that ends the table
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

extern "C" const ResourceEntry velmora_resources[];
