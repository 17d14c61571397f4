// The one network exchange of the system, through libcurl: a request to the update
// service that can neither hang the editor nor be steered elsewhere. Message thread.
#include "editor/about/update_check.h"

#include <curl/curl.h>

#include <string>

#ifndef TRELVIK_UPDATE_BASE_URL
 #error "TRELVIK_UPDATE_BASE_URL comes from the build (CMake cache variable)"
#endif

namespace
{
struct TREPLY_SINK
{
    std::string bytes;
    size_t limit = 0;
};

size_t collect (char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<TREPLY_SINK*> (user);
    const size_t n = size * count;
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

// "https://" and a host (with an optional port), nothing more: no user part, no path,
// no query, nothing a URL parser could read two ways.
bool isHttpsBase (const juce::String& base)
{
    const juce::String scheme ("https://");
    if (! base.startsWith (scheme) || base.length() <= scheme.length())
        return false;
    const auto authority = base.substring (scheme.length());
    for (auto c : authority)
        if (c <= 32 || c >= 127 || juce::String ("/?#@\\%").containsChar (c))
            return false;
    return true;
}

juce::String downloadPageAddress (const TUPDATE_SERVICE& service)
{
    return isHttpsBase (service.base_url) ? service.base_url + UPDATE_DOWNLOAD_PATH : juce::String();
}

TUPDATE_SERVICE defaultUpdateService()
{
    TUPDATE_SERVICE service;
    service.base_url = TRELVIK_UPDATE_BASE_URL;
    return service;
}

THTTP_REPLY fetchFromService (const TUPDATE_SERVICE& service, const juce::String& path,
                              const juce::String& postBody, size_t limit)
{
    if (! isHttpsBase (service.base_url) || ! path.startsWith ("/"))
        return {};

    std::unique_ptr<CURL, TCURL_CLOSE> handle (curl_easy_init());
    if (handle == nullptr)
        return {};
    CURL* curl = handle.get();

    const auto url = (service.base_url + path).toStdString();
    const auto body = postBody.toStdString();
    const auto caFile = service.extra_ca_file.toStdString();
    TREPLY_SINK sink;
    sink.limit = limit;

    bool set = curl_easy_setopt (curl, CURLOPT_URL, url.c_str()) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_SSLVERSION, (long) CURL_SSLVERSION_TLSv1_2) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_CONNECTTIMEOUT_MS, (long) service.connect_timeout_ms) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_TIMEOUT_MS, (long) service.total_timeout_ms) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK   // no SIGALRM inside a host
               && curl_easy_setopt (curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) limit) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_USERAGENT, "Trelvik_Pro") == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK
               && curl_easy_setopt (curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;

    if (set && caFile.size() > 0)
        set = curl_easy_setopt (curl, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK;

    if (set && ! body.empty())
        set = curl_easy_setopt (curl, CURLOPT_POSTFIELDSIZE, (long) body.size()) == CURLE_OK
              && curl_easy_setopt (curl, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK;   // form-encoded

    if (! set || curl_easy_perform (curl) != CURLE_OK)
        return {};

    // Only a plain answer counts; a redirect is not followed and not trusted.
    long status = 0;
    if (curl_easy_getinfo (curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
        return {};

    THTTP_REPLY reply;
    reply.ok = true;
    reply.body = juce::String::fromUTF8 (sink.bytes.data(), (int) sink.bytes.size());
    return reply;
}
