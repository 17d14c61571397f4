// The update check's https request through WinHTTP, the system's own stack: its trust
// store verifies the certificate and the host name.
#include "platform/https_exchange.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string>

namespace
{
// Each HINTERNET is closed on any return. The locals are destroyed in reverse order, so the
// request and connection handles close before the session that made them.
struct THANDLE_CLOSE
{
    void operator() (HINTERNET handle) const { WinHttpCloseHandle (handle); }
};
using THTTP_HANDLE = std::unique_ptr<void, THANDLE_CLOSE>;

// Converts in two calls, the first for the length and the second to fill the string. An empty
// input, or a length of 0 or less, yields an empty string, which the URL check below rejects.
std::wstring wide (const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring text ((size_t) (n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), text.data(), n);
    return text;
}
}

namespace platform
{
bool httpsExchange (const THTTPS_REQUEST& request, std::string& body)
{
    body.clear();
    // WinHTTP trusts the system's store only; a PEM file of its own is for the Linux tests.
    if (! request.extra_ca_file.empty())
        return false;

    const auto url = wide (request.url);
    URL_COMPONENTS parts {};
    // Lengths of -1 make WinHttpCrackUrl point into url rather than copy, so host and path are
    // copied out below while url is still alive.
    parts.dwStructSize = sizeof (parts);
    parts.dwHostNameLength = (DWORD) -1;
    parts.dwUrlPathLength = (DWORD) -1;
    parts.dwExtraInfoLength = (DWORD) -1;
    if (url.empty() || ! WinHttpCrackUrl (url.c_str(), 0, 0, &parts) || parts.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    const std::wstring host (parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path (parts.lpszUrlPath, parts.dwUrlPathLength);
    // The extra info, the query string, is appended because WinHttpOpenRequest takes path and
    // query as one object name.
    path.append (parts.lpszExtraInfo, parts.dwExtraInfoLength);

    // WinHTTP bounds each step, not the whole: the deadline is checked between reads too.
    const auto deadline = GetTickCount64() + (ULONGLONG) request.total_timeout_ms;
    THTTP_HANDLE session (WinHttpOpen (L"Trelvik_Pro", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    // The four limits are resolve, connect, send and receive: the connect limit bounds the first
    // two, and the total limit bounds each of the others.
    if (session == nullptr
        || ! WinHttpSetTimeouts (session.get(), request.connect_timeout_ms, request.connect_timeout_ms,
                                 request.total_timeout_ms, request.total_timeout_ms))
        return false;
    unsigned long tls13 = 0;
#ifdef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
    tls13 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
#endif
    // offered is 0 when the session refuses even TLS 1.2 alone, and the request is then abandoned.
    const auto offered = offerTlsVersions (WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2, tls13, [&session] (unsigned long flags) {
        DWORD protocols = (DWORD) flags;
        return WinHttpSetOption (session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof (protocols)) != FALSE;
    });
    if (offered == 0)
        return false;

    // nPort comes from the cracked URL, which gives 443 when no port is written.
    THTTP_HANDLE connection (WinHttpConnect (session.get(), host.c_str(), parts.nPort, 0));
    if (connection == nullptr)
        return false;
    const bool post = ! request.form_body.empty();
    THTTP_HANDLE exchange (WinHttpOpenRequest (connection.get(), post ? L"POST" : L"GET", path.c_str(), nullptr,
                                               WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    if (exchange == nullptr)
        return false;
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;   // a redirect is not followed and not trusted
    if (! WinHttpSetOption (exchange.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof (redirects)))
        return false;

    // A header length of -1 tells WinHTTP that the string ends with a null character.
    const wchar_t* headers = post ? L"Content-Type: application/x-www-form-urlencoded\r\n" : WINHTTP_NO_ADDITIONAL_HEADERS;
    // The const_cast is needed because WinHttpSendRequest takes a non-const pointer.
    auto* data = post ? const_cast<char*> (request.form_body.data()) : WINHTTP_NO_REQUEST_DATA;
    const auto size = (DWORD) request.form_body.size();
    if (! WinHttpSendRequest (exchange.get(), headers, (DWORD) -1L, data, size, size, 0)
        || ! WinHttpReceiveResponse (exchange.get(), nullptr))
        return false;

    DWORD status = 0;
    DWORD statusSize = sizeof (status);
    if (! WinHttpQueryHeaders (exchange.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusSize, WINHTTP_NO_HEADER_INDEX)
        || status != 200)
        return false;

    std::string bytes;
    for (;;)
    {
        DWORD available = 0;
        // The deadline is checked on every pass because each WinHTTP call is bounded separately.
        if (! WinHttpQueryDataAvailable (exchange.get(), &available) || GetTickCount64() > deadline)
            return false;
        if (available == 0)
            break;
        // bytes.size() stays at or below limit. Example: with limit 1000, 900 bytes read and 200
        // available, 200 > 100, so the call fails.
        if (available > request.limit - bytes.size())
            return false;   // too long
        const size_t start = bytes.size();
        bytes.resize (start + available);
        DWORD read = 0;
        if (! WinHttpReadData (exchange.get(), bytes.data() + start, available, &read))
            return false;
        // Shrinks the string to what was actually read, which may be less than the number
        // announced as available.
        bytes.resize (start + read);
    }
    body = std::move (bytes);
    return true;
}
}
