// Fetching a file over HTTP or HTTPS, through the system's kept library
// (download_posix.cpp: libcurl, loaded when first needed; download_win32.cpp:
// WinHTTP).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

struct DownloadLimits {
    long stall_seconds;     // given up when no byte comes for this long (and to connect)
    long deadline_seconds;  // given up when the whole has not come in this long
    size_t max_bytes;       // given up when the body grows larger
};

// The body of a successful answer to a GET of `url`, written to `body` as
// it comes (never held whole).  Returns "" or why there is none, in a few
// words ("the server answered 404 Not Found"); what was written is then to
// be thrown away.  Proxies come from the variables users set for them; on
// a terminal, standard error shows a progress line.  Ends early, saying
// "interrupted", once platform::interrupted() is true.
std::string download(const std::string& url, FILE* body, const DownloadLimits& limits);

}  // namespace platform
