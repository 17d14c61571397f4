// The update check's https request through libcurl.
#include "platform/https_exchange.h"

#include <curl/curl.h>

#include <memory>

namespace
{
// The reply collected so far and its byte budget. It lives on httpsExchange's stack and reaches
// collect through CURLOPT_WRITEDATA.
struct TREPLY_SINK
{
    std::string bytes;
    size_t limit = 0;
};

// libcurl's write callback, called once per received chunk of size * count bytes. Returning any
// count other than n makes libcurl stop the transfer and report an error, so curl_easy_perform
// fails.
size_t collect (char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<TREPLY_SINK*> (user);
    const size_t n = size * count;
    // bytes.size() never exceeds limit because this check keeps it so, which means the subtraction
    // cannot wrap. Example: with limit 100, 90 bytes held and a 20-byte chunk, 20 > 10, so the
    // transfer ends.
    if (n > sink.limit - sink.bytes.size())
        return 0;   // too long: libcurl ends the transfer with a write error
    sink.bytes.append (data, n);
    return n;
}

struct TCURL_CLOSE
{
    void operator() (CURL* handle) const { curl_easy_cleanup (handle); }
};
}

namespace platform
{
bool httpsExchange (const THTTPS_REQUEST& request, std::string& body)
{
    body.clear();
    // The handle is owned here, so every early return below still cleans it up.
    std::unique_ptr<CURL, TCURL_CLOSE> handle (curl_easy_init());
    if (handle == nullptr)
        return false;
    CURL* curl = handle.get();

    TREPLY_SINK sink;
    sink.limit = request.limit;

    // The && chain stops at the first option libcurl refuses, and then nothing is sent.
    // MAXFILESIZE rejects a reply whose announced size is too large before any of it arrives;
    // collect still enforces the limit when no size is announced.
    bool set = curl_easy_setopt (curl, CURLOPT_URL, request.url.c_str()) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_SSLVERSION, (long) CURL_SSLVERSION_TLSv1_2) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) request.connect_timeout_ms) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) request.total_timeout_ms) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK   // no SIGALRM inside a host
               && curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) request.limit) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_USERAGENT, "Trelvik_Pro") == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;

    // CURLOPT_CAINFO makes libcurl use this PEM file as its certificate bundle.
    if (set && request.extra_ca_file.size() > 0)
        set = curl_easy_setopt (curl, CURLOPT_CAINFO, request.extra_ca_file.c_str()) == CURLE_OK;

    // The explicit size spares libcurl a strlen. libcurl does not copy POSTFIELDS, so form_body
    // must outlive curl_easy_perform, and it does because request is held by reference.
    if (set && ! request.form_body.empty())
        set = curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE, (long) request.form_body.size()) == CURLE_OK
              && curl_easy_setopt (curl, CURLOPT_POSTFIELDS, request.form_body.c_str()) == CURLE_OK;   // form-encoded

    if (! set || curl_easy_perform (curl) != CURLE_OK)
        return false;

    // Only a plain answer counts; a redirect is not followed and not trusted.
    long status = 0;
    // With FOLLOWLOCATION off, a 3xx reply arrives here as it is and fails this check.
    if (curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return false;

    // body holds data only on success, since it was cleared on entry.
    body = std::move (sink.bytes);
    return true;
}
}
