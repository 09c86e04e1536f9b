// libcurl, opened with dlopen when a download is asked for: linked in, it
// and the dozens of libraries it needs would be mapped and relocated at
// every start of the program, where nearly every run downloads nothing.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <dlfcn.h>
#include <strings.h>
#include <type_traits>
#include <unistd.h>

#include "platform/download.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Fetches one URL into an open FILE through libcurl functions looked up at run time. download gets
// the function pointers from open_curl, sets up one easy handle and runs a blocking transfer,
// during which libcurl hands body bytes to take and polls progress. Both callbacks share one
// Transfer on download's stack. They can stop the transfer only through their return value, so
// take leaves its reason in a flag there, and download reads it afterwards to choose the message.
struct Curl {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
};

// False when the library or one of the looked-up functions is missing. The library stays loaded,
// since the pointers in c point into it.
bool open_curl(Curl& c) {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    bool all = true;
    // Each pointer's type is deduced from the field passed in, so dlsym's void* is cast to that
    // field's signature. One failed lookup keeps `all` false.
    auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        all = all && fn;
    };
    get(c.global_init, "curl_global_init");
    get(c.easy_init, "curl_easy_init");
    get(c.easy_setopt, "curl_easy_setopt");
    get(c.easy_perform, "curl_easy_perform");
    get(c.easy_getinfo, "curl_easy_getinfo");
    get(c.easy_cleanup, "curl_easy_cleanup");
    get(c.easy_strerror, "curl_easy_strerror");
    return all;
}

// State of a single download. written counts only chunks stored in full and never passes
// max_bytes.
struct Transfer {
    FILE* body;
    size_t max_bytes;
    size_t written;
    bool too_large;
    bool write_failed;
    bool progress;  // a line on standard error, a terminal
    bool shown;
    curl_off_t shown_kb;  // what the line shows now
};

// Any result other than n makes libcurl fail the transfer. The limit is tested before writing:
// with max_bytes 1000 and 900 written, a chunk of 100 is stored, while one of 101 is refused
// whole.
size_t take(char* data, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.written + n > t.max_bytes) {
        t.too_large = true;
        return 0;  // ends the transfer
    }
    if (fwrite(data, 1, n, t.body) != n) {
        t.write_failed = true;
        return 0;
    }
    t.written += n;
    return n;
}

// libcurl also calls this while no data arrives, so an interruption is noticed during a stall. The
// line is redrawn only when the KB figure changes: 2047 bytes show 1, 2048 show 2.
int progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    Transfer& t = *static_cast<Transfer*>(user);
    if (interrupted()) return 1;
    if (t.progress && now > 0 && now / 1024 != t.shown_kb) {
        t.shown_kb = now / 1024;
        char line[80];
        const int n = total > 0
                          ? snprintf(line, sizeof line, "\rdownloading: %lld of %lld KB ",
                                     static_cast<long long>(now / 1024), static_cast<long long>(total / 1024))
                          : snprintf(line, sizeof line, "\rdownloading: %lld KB ", static_cast<long long>(now / 1024));
        fwrite(line, 1, static_cast<size_t>(n), stderr);
        t.shown = true;
    }
    return 0;
}

}  // namespace

std::string download(const std::string& url, FILE* body, const DownloadLimits& limits) {
    Curl c{};
    if (!open_curl(c)) return "libcurl (libcurl.so.4), which downloads, is not installed";
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return "libcurl could not start";
    CURL* h = c.easy_init();
    if (!h) return "libcurl could not start";
    // shown_kb starts at -1 so that even a first report under 1 KB, which gives 0, differs and is
    // drawn.
    Transfer t{body, limits.max_bytes, 0, false, false, isatty(STDERR_FILENO) == 1, false, -1};
    c.easy_setopt(h, CURLOPT_URL, url.c_str());
    // HTTP and HTTPS only, and a redirection never from HTTPS to HTTP
    // (libcurl before 7.85 takes the older form of these options).
    const bool secure = strncasecmp(url.c_str(), "https://", 8) == 0;
    const char* redirect = secure ? "https" : "http,https";
    // This call is also the probe: a libcurl that doesn't know the option returns an error, which
    // selects the older bit masks.
    if (c.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK) {
        c.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, redirect);
    } else {
        c.easy_setopt(h, static_cast<CURLoption>(181), long{CURLPROTO_HTTP | CURLPROTO_HTTPS});  // CURLOPT_PROTOCOLS
        c.easy_setopt(h, static_cast<CURLoption>(182),  // CURLOPT_REDIR_PROTOCOLS
                      secure ? long{CURLPROTO_HTTPS} : long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
    }
    // easy_setopt is variadic and converts nothing, so numeric options must be passed as long,
    // hence the L suffixes.
    c.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    c.easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Makes a status of 400 or above an error, so that an error page isn't taken for the file.
    c.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    c.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(h, CURLOPT_USERAGENT, "velmora/" VELMORA_VERSION);
    c.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.stall_seconds);
    c.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    c.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
    c.easy_setopt(h, CURLOPT_TIMEOUT, limits.deadline_seconds);
    // The certificates to trust, where the user names them as for curl.
    if (const char* ca = getenv("CURL_CA_BUNDLE"); ca && *ca) c.easy_setopt(h, CURLOPT_CAINFO, ca);
    c.easy_setopt(h, CURLOPT_WRITEFUNCTION, take);
    c.easy_setopt(h, CURLOPT_WRITEDATA, &t);
    c.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    c.easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // Progress calls are off by default. They're needed even without a terminal, because progress
    // checks for interruption.
    c.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    char error[CURL_ERROR_SIZE] = "";
    c.easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    const auto started = std::chrono::steady_clock::now();
    const CURLcode rc = c.easy_perform(h);
    const auto took = std::chrono::steady_clock::now() - started;
    long status = 0;
    // Must come before easy_cleanup, which frees the handle.
    c.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    c.easy_cleanup(h);
    if (t.shown) fputs("\r\x1b[K", stderr);
    // Buffered bytes may fail to reach the file only now, so success waits for the flush.
    if (rc == CURLE_OK)
        return fflush(body) == 0 ? "" : std::string("it could not be written (") + strerror(errno) + ")";
    if (rc == CURLE_ABORTED_BY_CALLBACK) return "interrupted";
    if (t.too_large) return "what came is larger than " + std::to_string(limits.max_bytes >> 20) + " MiB";
    if (t.write_failed) return std::string("it could not be written (") + strerror(errno) + ")";
    if (rc == CURLE_HTTP_RETURNED_ERROR) return "the server answered " + std::to_string(status);
    // libcurl's clock and this one part by a few milliseconds.
    if (rc == CURLE_OPERATION_TIMEDOUT &&
        took + std::chrono::seconds(1) >= std::chrono::seconds(limits.deadline_seconds))
        return "not all of it came within " + std::to_string(limits.deadline_seconds) + " seconds";
    // Stall and deadline share one result code. With limits of 30 and 600 seconds, a timeout after
    // 30 ends here, while one at 599.998 counts as the deadline above.
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return "no answer for " + std::to_string(limits.stall_seconds) + " seconds (" + error + ")";
    // The only protocol an https:// address leaves out is plain HTTP, to
    // which a redirection was refused.
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && secure && strstr(error, "\"http\""))
        return "the server sent the download on from HTTPS to plain HTTP, which is refused";
    return *error ? error : c.easy_strerror(rc);
}

}  // namespace platform
