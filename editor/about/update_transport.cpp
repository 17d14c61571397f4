// The one network exchange of the system (through platform::httpsExchange): a request to
// the update service that can neither hang the editor nor be steered elsewhere. Message thread.
#include "editor/about/update_check.h"

#include "engine/utf8_text.h"
#include "platform/https_exchange.h"

#include <string>

#ifndef TRELVIK_UPDATE_BASE_URL
 #error "TRELVIK_UPDATE_BASE_URL comes from the build (CMake cache variable)"
#endif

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

    platform::THTTPS_REQUEST request;
    request.url = (service.base_url + path).toStdString();
    request.form_body = postBody.toStdString();
    request.extra_ca_file = service.extra_ca_file.toStdString();
    request.connect_timeout_ms = service.connect_timeout_ms;
    request.total_timeout_ms = service.total_timeout_ms;
    request.limit = limit;
    std::string bytes;
    if (! platform::httpsExchange (request, bytes))
        return {};

    THTTP_REPLY reply;
    reply.ok = true;
    reply.body = textFromUtf8Bytes (bytes.data(), bytes.size());
    return reply;
}
