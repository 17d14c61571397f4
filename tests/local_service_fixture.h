// A stand-in for the update service on 127.0.0.1: HTTPS with a certificate the test makes
// (trusted only through the service's extra CA file, never by the machine), or plain HTTP
// to show that such a service is never asked. It serves a bounded number of connections,
// stops by itself after its lifetime, and records what each request carried.
// Threads: the test's thread starts and reads it; one thread of its own serves.
#pragma once

#include "editor/about/update_check.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TSEEN_REQUEST
{
    std::string method, path, content_type, body;
};

class TLOCAL_SERVICE
{
public:
    enum class MODE { https, plain };

    // reply: the raw HTTP answer sent after each request. silent: read the request and
    // never answer (until the client hangs up or the lifetime ends).
    TLOCAL_SERVICE (MODE mode, std::string reply, bool silent = false, int maxConnections = 4, int lifetimeMs = 15000);
    ~TLOCAL_SERVICE();

    bool running() const { return port > 0; }
    juce::String baseUrl (const char* host = "127.0.0.1") const;
    juce::File caFile() const { return ca_file; }   // the certificate to trust (https only)
    std::vector<TSEEN_REQUEST> requests();

    // A raw 200 answer with this body.
    static std::string okReply (const std::string& body, const char* contentType = "text/xml");

    // A port on 127.0.0.1 that nothing listens on (bound, read, released).
    static int closedPort();

private:
    void serve();

    struct TTLS;
    MODE mode;
    std::string reply;
    bool silent;
    int max_connections;
    int lifetime_ms;
    int listen_fd = -1;
    int port = 0;
    juce::File ca_file;
    std::unique_ptr<TTLS> tls;
    std::mutex lock;
    std::vector<TSEEN_REQUEST> seen;
    std::atomic<bool> stop { false };
    std::thread server;
};

// The update check pointed at a local service: its certificate trusted, short timeouts.
TUPDATE_SERVICE serviceFor (const TLOCAL_SERVICE& local);

// A version reply naming `build` in the element `tag`.
std::string versionDocument (const std::string& build, const char* tag = "BUILD");
