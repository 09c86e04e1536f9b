// Fetching a file over HTTP or HTTPS, through the system's kept library
// (download_posix.cpp: libcurl, loaded when first needed; download_win32.cpp:
// WinHTTP).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct DownloadLimits {
    long stall_seconds;  // given up when no byte comes for this long (and to connect)
    size_t max_bytes;    // given up when the body grows larger
};

// The body of a successful answer to a GET of `url` into `body`.  Returns
// "" or why there is none, in a few words ("the server answered 404 Not
// Found").  Proxies come from the variables users set for them; on a
// terminal, standard error shows a progress line.  Ends early, saying
// "interrupted", once platform::interrupted() is true.
std::string download(const std::string& url, std::string& body, const DownloadLimits& limits);

}  // namespace platform
