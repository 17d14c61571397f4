// One bounded https request through the system's own stack: libcurl on Linux, WinHTTP on
// Windows. The update check's only way out; the caller has checked the address already.
// Message thread; blocks for at most the request's time limits.
#pragma once

#include <cstddef>
#include <string>

namespace platform
{
    struct THTTPS_REQUEST
    {
        std::string url;              // "https://host[:port]/path"
        std::string form_body;        // empty: GET; otherwise a form-encoded POST
        std::string extra_ca_file;    // a PEM file of extra trust (tests); empty: the system's
        int connect_timeout_ms = 0;
        int total_timeout_ms = 0;
        size_t limit = 0;             // longest reply taken
    };

    // True when the service answered 200 with at most `limit` bytes, which land in `body`.
    // No redirect is followed, the certificate and host name are verified, TLS 1.2 at least.
    bool httpsExchange (const THTTPS_REQUEST& request, std::string& body);

    // The TLS versions a stack that takes them as flags is asked for: TLS 1.2 and 1.3, or
    // TLS 1.2 alone where the pair is refused (WinHTTP before Windows 11 knows no 1.3).
    // tls13 is 0 where the system's headers have no such flag. offer (flags) sets the
    // flags and says whether the stack took them. Returns the flags taken, 0 for none.
    template <typename OFFER>
    unsigned long offerTlsVersions (unsigned long tls12, unsigned long tls13, OFFER&& offer)
    {
        if (tls13 != 0 && offer (tls12 | tls13))
            return tls12 | tls13;
        return offer (tls12) ? tls12 : 0;
    }
}
