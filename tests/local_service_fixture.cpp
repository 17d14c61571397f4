// The local stand-in for the update service (see local_service_fixture.h): a key and a
// certificate for 127.0.0.1 made in memory with OpenSSL, one listening socket on the
// loopback address, one serving thread with bounded waits everywhere.
#include "tests/local_service_fixture.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

// Owns the key, certificate and server context made by make; OpenSSL's free calls accept null, so
// the destructor also releases a half-finished make.
struct TLOCAL_SERVICE::TTLS
{
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* ctx = nullptr;

    ~TTLS()
    {
        SSL_CTX_free (ctx);
        X509_free (cert);
        EVP_PKEY_free (key);
    }

    // Builds one v3 extension from its text form with the certificate as both subject and issuer,
    // appends it at the end, and frees the local copy because X509_add_ext stores a duplicate.
    bool addExtension (int nid, const char* value)
    {
        X509V3_CTX v3;
        X509V3_set_ctx_nodb (&v3);
        X509V3_set_ctx (&v3, cert, cert, nullptr, nullptr, 0);
        auto* ext = X509V3_EXT_conf_nid (nullptr, &v3, nid, value);
        if (ext == nullptr)
            return false;
        const bool ok = X509_add_ext (cert, ext, -1) == 1;
        X509_EXTENSION_free (ext);
        return ok;
    }

    // A self-signed certificate for the IP address 127.0.0.1, valid for an hour.
    bool make()
    {
        key = EVP_EC_gen ("prime256v1");
        cert = X509_new();
        if (key == nullptr || cert == nullptr)
            return false;
        // Version value 2 is X.509 v3, which the extensions below require.
        X509_set_version (cert, 2);
        // nextInt gives 0 to 2^30 - 1, so the serial falls between 1 and 2^30 and is never zero.
        ASN1_INTEGER_set (X509_get_serialNumber (cert), (long) juce::Random::getSystemRandom().nextInt (1 << 30) + 1);
        // Starting validity a minute in the past keeps small clock differences from making the
        // certificate not yet valid.
        X509_gmtime_adj (X509_getm_notBefore (cert), -60);
        X509_gmtime_adj (X509_getm_notAfter (cert), 3600);
        X509_set_pubkey (cert, key);
        auto* name = X509_get_subject_name (cert);
        X509_NAME_add_entry_by_txt (name, "CN", MBSTRING_ASC, (const unsigned char*) "Trelvik test service", -1, -1, 0);
        X509_set_issuer_name (cert, name);
        if (! addExtension (NID_basic_constraints, "critical,CA:TRUE")
            || ! addExtension (NID_key_usage, "critical,digitalSignature,keyCertSign")
            || ! addExtension (NID_subject_alt_name, "IP:127.0.0.1"))
            return false;
        // X509_sign returns the signature length, so 0 marks a failure.
        if (X509_sign (cert, key, EVP_sha256()) == 0)
            return false;

        ctx = SSL_CTX_new (TLS_server_method());
        return ctx != nullptr && SSL_CTX_use_certificate (ctx, cert) == 1 && SSL_CTX_use_PrivateKey (ctx, key) == 1;
    }

    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the string
    // before the BIO is freed.
    std::string certificatePem() const
    {
        auto* bio = BIO_new (BIO_s_mem());
        PEM_write_bio_X509 (bio, cert);
        char* data = nullptr;
        const long size = BIO_get_mem_data (bio, &data);
        std::string pem (data, (size_t) size);
        BIO_free (bio);
        return pem;
    }
};

namespace
{
using Clock = std::chrono::steady_clock;

// One accepted connection, TLS or plain, with reads and writes bounded by socket timeouts.
struct TCONNECTION
{
    int fd = -1;
    SSL* ssl = nullptr;

    // SSL_shutdown sends the TLS close notice; the socket is closed separately afterwards.
    ~TCONNECTION()
    {
        if (ssl != nullptr)
        {
            SSL_shutdown (ssl);
            SSL_free (ssl);
        }
        if (fd >= 0)
            ::close (fd);
    }

    // Returns the byte count, 0 when the peer closed, and a negative value on error or after the
    // 2-second timeout.
    int read (char* buffer, int size) { return ssl != nullptr ? SSL_read (ssl, buffer, size) : (int) ::recv (fd, buffer, (size_t) size, 0); }
    void write (const std::string& bytes)
    {
        // MSG_NOSIGNAL keeps a hung-up peer from raising SIGPIPE on the plain path; the TLS path
        // relies on the constructor ignoring SIGPIPE.
        if (ssl != nullptr)
            SSL_write (ssl, bytes.data(), (int) bytes.size());
        else
            ::send (fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
};

// Reads the head and a Content-Length body (at most 64 KB); false when the client sent none.
bool readRequest (TCONNECTION& c, TSEEN_REQUEST& request)
{
    std::string bytes;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    // Input past 64 KB without a complete request ends in false.
    while (bytes.size() < 65536)
    {
        // The head is parsed only once: after headEnd is set, the first test fails on every later
        // pass.
        if (headEnd == std::string::npos && (headEnd = bytes.find ("\r\n\r\n")) != std::string::npos)
        {
            const juce::String head (bytes.substr (0, headEnd));
            juce::StringArray lines;
            lines.addLines (head);
            // "Content-Length: 12" sets wanted to 12; with no such line wanted stays 0 and the
            // body is empty.
            for (auto& line : lines)
                if (line.startsWithIgnoreCase ("Content-Length:"))
                    wanted = (size_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
                else if (line.startsWithIgnoreCase ("Content-Type:"))
                    request.content_type = line.fromFirstOccurrenceOf (":", false, false).trim().toStdString();
            // A request line "POST /check HTTP/1.1" yields method "POST" and path "/check".
            const auto first = juce::StringArray::fromTokens (lines[0], " ", {});
            request.method = first[0].toStdString();
            request.path = first[1].toStdString();
        }
        // Complete once the bytes hold the head, the 4-byte blank line and the body; headEnd 100
        // with wanted 12 needs 116 bytes.
        if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + wanted)
        {
            request.body = bytes.substr (headEnd + 4, wanted);
            return true;
        }
        const int n = c.read (buffer, (int) sizeof (buffer));
        if (n <= 0)
            return false;
        bytes.append (buffer, (size_t) n);
    }
    return false;
}
}

TLOCAL_SERVICE::TLOCAL_SERVICE (MODE m, std::string r, bool s, int maxConnections, int lifetimeMs)
    : mode (m), reply (std::move (r)), silent (s), max_connections (maxConnections), lifetime_ms (lifetimeMs)
{
    // A client that hung up must not end the test process when the server writes to it.
    std::signal (SIGPIPE, SIG_IGN);

    // Any failure here returns with port still 0, so running() reports false and no thread starts.
    if (mode == MODE::https)
    {
        tls = std::make_unique<TTLS>();
        if (! tls->make())
            return;
        // The file name carries the process id, and getNonexistentChildFile avoids clashing with
        // an existing file.
        ca_file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("trelvik_test_ca_" + juce::String (::getpid()) + "_", ".pem", false);
        if (! ca_file.replaceWithText (tls->certificatePem()))
            return;
    }

    // Port 0 lets the system choose a free loopback port; getsockname then reads the chosen number
    // back.
    listen_fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (listen_fd < 0 || ::bind (listen_fd, (sockaddr*) &address, sizeof (address)) != 0
        || ::listen (listen_fd, 8) != 0 || ::getsockname (listen_fd, (sockaddr*) &address, &length) != 0)
        return;

    port = ntohs (address.sin_port);
    // The thread starts last, so serve sees listen_fd and tls already set.
    server = std::thread ([this] { serve(); });
}

TLOCAL_SERVICE::~TLOCAL_SERVICE()
{
    // serve checks stop at least every 50 ms; joining before closing listen_fd keeps the thread
    // from polling a closed descriptor.
    stop = true;
    if (server.joinable())
        server.join();
    if (listen_fd >= 0)
        ::close (listen_fd);
    ca_file.deleteFile();
}

juce::String TLOCAL_SERVICE::baseUrl (const char* host) const
{
    return juce::String (mode == MODE::https ? "https://" : "http://") + host + ":" + juce::String (port);
}

std::vector<TSEEN_REQUEST> TLOCAL_SERVICE::requests()
{
    // A copy is taken under the lock because the serving thread appends to seen while the test
    // reads it.
    std::lock_guard<std::mutex> guard (lock);
    return seen;
}

std::string TLOCAL_SERVICE::okReply (const std::string& body, const char* contentType)
{
    // Connection: close matches the server ending each connection after one reply.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + std::string (contentType) + "\r\nContent-Length: "
           + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

int TLOCAL_SERVICE::closedPort()
{
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    int found = 0;
    // The socket is bound but never listens, so once closed the port number it got is one nothing
    // listens on.
    if (fd >= 0 && ::bind (fd, (sockaddr*) &address, sizeof (address)) == 0
        && ::getsockname (fd, (sockaddr*) &address, &length) == 0)
        found = ntohs (address.sin_port);
    if (fd >= 0)
        ::close (fd);
    return found;
}

void TLOCAL_SERVICE::serve()
{
    const auto end = Clock::now() + std::chrono::milliseconds (lifetime_ms);
    int served = 0;
    // The loop ends on stop, after max_connections accepts, or at the lifetime's end.
    while (! stop && served < max_connections && Clock::now() < end)
    {
        pollfd waiting { listen_fd, POLLIN, 0 };
        // The 50 ms wait bounds how long stop and the deadline go unchecked.
        if (::poll (&waiting, 1, 50) <= 0)
            continue;

        TCONNECTION c;
        c.fd = ::accept (listen_fd, nullptr, nullptr);
        if (c.fd < 0)
            continue;
        // Every accepted connection counts, including ones whose handshake or request fails.
        ++served;
        // Two-second send and receive timeouts bound each read and write on this connection.
        timeval timeout { 2, 0 };
        ::setsockopt (c.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));
        ::setsockopt (c.fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));

        if (tls != nullptr)
        {
            c.ssl = SSL_new (tls->ctx);
            SSL_set_fd (c.ssl, c.fd);
            // Continuing destroys c, which frees the SSL object and closes the socket.
            if (SSL_accept (c.ssl) != 1)
                continue;   // the client refused the certificate, or never spoke TLS
        }

        TSEEN_REQUEST request;
        // Only a complete request is recorded.
        if (! readRequest (c, request))
            continue;
        {
            std::lock_guard<std::mutex> guard (lock);
            seen.push_back (request);
        }

        if (silent)
        {
            // Say nothing until the client gives up (its end of the socket closes) or time is up.
            while (! stop && Clock::now() < end)
            {
                pollfd client { c.fd, POLLIN, 0 };
                if (::poll (&client, 1, 50) > 0)
                {
                    char bytes[256];
                    // A return of 0 means the client closed its end.
                    if (::recv (c.fd, bytes, sizeof (bytes), 0) <= 0)
                        break;
                }
            }
            continue;
        }
        // One reply per connection; c closes when the iteration ends.
        c.write (reply);
    }
}

TUPDATE_SERVICE serviceFor (const TLOCAL_SERVICE& local)
{
    TUPDATE_SERVICE service;
    service.base_url = local.baseUrl();
    service.extra_ca_file = local.caFile().getFullPathName();
    // These timeouts sit well below the server's default 15-second lifetime.
    service.connect_timeout_ms = 2000;
    service.total_timeout_ms = 5000;
    return service;
}

std::string versionDocument (const std::string& build, const char* tag)
{
    // Build "1234" gives <VERSION><PRODUCT>trelvik</PRODUCT><BUILD>1234</BUILD></VERSION> after
    // the XML declaration.
    return "<?xml version=\"1.0\"?><VERSION><PRODUCT>trelvik</PRODUCT><" + std::string (tag) + ">" + build
           + "</" + tag + "></VERSION>";
}
