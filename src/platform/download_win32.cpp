// WinHTTP, which every Windows has: the system's proxy settings, its
// certificate store, and redirections followed (never from HTTPS to HTTP).
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <io.h>
#include <winhttp.h>

#include "platform/download.h"
#include "platform/platform.h"
#include "platform/platform_win32.h"

namespace platform {

namespace {

// Fetches one http or https address with a blocking WinHTTP GET and copies the body to an open
// FILE, reporting the outcome as text: empty for success, otherwise a reason. The session,
// connection and request are opened in that order, each from the one before, and their wrappers
// close them in reverse on every return. The body then moves in chunks through a stack buffer,
// with interruption, deadline and size checked on each round.
struct Handle {
    HINTERNET h;
    explicit Handle(HINTERNET h) : h(h) {}
    ~Handle() {
        if (h) WinHttpCloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// The seconds are only quoted in the timeout message; a code without a wording of its own is shown
// as its number.
std::string why(DWORD err, long stall_seconds) {
    switch (err) {
        case ERROR_WINHTTP_TIMEOUT:
        case WSAETIMEDOUT:
            return "no answer for " + std::to_string(stall_seconds) + " seconds";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return "the server's answer is not HTTP";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return "the server's name is not known";
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return "cannot connect to the server";
        case ERROR_WINHTTP_CONNECTION_ERROR:
            return "the connection to the server was lost";
        case ERROR_WINHTTP_SECURE_FAILURE:
            return "the server's certificate is not trusted";
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
            return "no secure connection could be made (the server's certificate may not be trusted)";
        case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
        case ERROR_WINHTTP_INVALID_URL:
            return "not an http or https address";
        case ERROR_WINHTTP_REDIRECT_FAILED:
            return "a redirection the program does not follow";
        default:
            return "WinHTTP error " + std::to_string(err);
    }
}

}  // namespace

// A failure midway leaves the bytes already written in `body`, which is neither rewound nor closed
// here.
std::string download(const std::string& url, FILE* body, const DownloadLimits& limits) {
    // Taken before the name is resolved, so connecting and waiting for the headers count towards
    // the deadline too.
    const ULONGLONG started = GetTickCount64();
    size_t written = 0;
    const std::wstring wurl = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // With null pointers and lengths of -1, WinHttpCrackUrl points into `wurl` instead of copying.
    // The pieces are not null-terminated, hence the copies by length below.
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wurl.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return "not an http or https address";
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    // The query is split off as extra info and must be joined again: "/a" and "?x=1" give
    // "/a?x=1".
    const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    const long s = limits.stall_seconds;
    Handle session(WinHttpOpen(L"velmora/" VELMORA_VERSION_W, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session.h) return why(GetLastError(), s);
    const int ms = static_cast<int>(s * 1000);
    // Resolving, connecting, sending and receiving each get the full limit, so together they may
    // take longer than one stall.
    WinHttpSetTimeouts(session.h, ms, ms, ms, ms);
    Handle connection(WinHttpConnect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection.h) return why(GetLastError(), s);
    Handle request(WinHttpOpenRequest(connection.h, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request.h) return why(GetLastError(), s);
    DWORD wait = static_cast<DWORD>(ms);
    // The wait for the response headers has a separate limit, which WinHttpSetTimeouts does not
    // change.
    WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &wait, sizeof wait);
    if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.h, nullptr))
        return interrupted() ? "interrupted" : why(GetLastError(), s);
    DWORD status = 0, length = 0, size = sizeof status;
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    if (status >= 400) return "the server answered " + std::to_string(status);
    // The query call overwrites `size`, so it is set again before the second one.
    size = sizeof length;
    // Without a Content-Length, as in a chunked answer, `length` stays 0 and no total is shown or
    // checked.
    const bool sized = WinHttpQueryHeaders(request.h, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                           WINHTTP_HEADER_NAME_BY_INDEX, &length, &size, WINHTTP_NO_HEADER_INDEX);
    const bool progress = _isatty(_fileno(stderr)) != 0;
    char chunk[1 << 16];
    for (;;) {
        if (interrupted()) return "interrupted";
        if (GetTickCount64() - started >= static_cast<ULONGLONG>(limits.deadline_seconds) * 1000)
            return "not all of it came within " + std::to_string(limits.deadline_seconds) + " seconds";
        // Only what has come is read, so that a trickle still meets the
        // deadline between two reads.
        DWORD available = 0, got = 0;
        // At the end of the body `available` is 0, the read is skipped and `got` stays 0, which
        // ends the loop. With 200000 bytes waiting, 65536 are read and the rest is left for later
        // rounds.
        if (!WinHttpQueryDataAvailable(request.h, &available) ||
            (available && !WinHttpReadData(request.h, chunk, std::min<DWORD>(available, sizeof chunk), &got))) {
            // Saved first, since a later call could change the last error.
            const DWORD err = GetLastError();
            return interrupted() ? "interrupted" : why(err, s);
        }
        if (got == 0) break;
        // Tested before writing, so `body` never gets more than max_bytes; exactly max_bytes still
        // passes.
        if (written + got > limits.max_bytes)
            return "what came is larger than " + std::to_string(limits.max_bytes >> 20) + " MiB";
        if (fwrite(chunk, 1, got, body) != got) return std::string("it could not be written (") + strerror(errno) + ")";
        written += got;
        if (progress)
            fprintf(stderr, sized ? "\rdownloading: %lu of %lu KB " : "\rdownloading: %lu KB ",
                    static_cast<unsigned long>(written / 1024), static_cast<unsigned long>(length / 1024));
    }
    if (progress) fputs("\r                                        \r", stderr);
    if (sized && written < length)
        return "the transfer was cut short (" + std::to_string(written) + " of " + std::to_string(length) + " bytes)";
    // fwrite may only have filled the stream's buffer, so a full disk can first show here.
    return fflush(body) == 0 ? "" : std::string("it could not be written (") + strerror(errno) + ")";
}

}  // namespace platform
