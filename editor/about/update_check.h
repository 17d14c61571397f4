// The update check behind the about panel's "check for updates": asks the maker's web
// service for the latest build, compares it with this one and shows the result, from
// where the user may read the change log or open the download page.
//
// The exchange, the reply parser, the version comparison and the message are plain
// functions so that tests drive them against a local service; checkForUpdates only adds
// the dialogs and the browser. Everything here runs on the message thread and blocks it
// while a request is in flight, which is why every request is bounded in time and size;
// the dialogs open without a loop of their own (editor/modal_dialog.h).
//
// The transport is deliberately narrow: https only, certificate and host name verified,
// no redirect followed, a few seconds to connect, a bounded total time, a capped reply.
// The browser only ever opens the fixed download address, never one taken from a reply.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <vector>

// Where and how the service is asked. The base address comes from the build (the CMake
// cache variable TRELVIK_UPDATE_BASE_URL) and must be https.
struct TUPDATE_SERVICE
{
    juce::String base_url;                 // "https://host[:port]", no path
    juce::String extra_ca_file;            // tests: a PEM file of their own CA; empty = the system's trust
    int connect_timeout_ms = 4000;
    int total_timeout_ms = 10000;
    size_t reply_limit = 4 * 1024;         // version reply: a few short elements
    size_t change_log_limit = 256 * 1024;  // change-log text
};

// The service as this build was configured.
TUPDATE_SERVICE defaultUpdateService();

constexpr const char* UPDATE_VERSION_PATH = "/vessmo/public/version.php";
constexpr const char* UPDATE_CHANGE_LOG_PATH = "/vessmo/public/trelvik_pro_change_log.txt";
constexpr const char* UPDATE_DOWNLOAD_PATH = "/vessmo-user-area/";
constexpr const char* UPDATE_FORM_BODY = "product=trelvik";

// The deepest element nesting a version reply may have: its root holds a few plain
// elements. The parser recurses once per level, so deeper replies are refused unread.
constexpr int UPDATE_REPLY_DEPTH = 8;

// "https://host[:port]" and nothing more (no user part, path, query or odd character).
bool isHttpsBase (const juce::String& base);

// The download page of the service, or empty when its base address is not https.
juce::String downloadPageAddress (const TUPDATE_SERVICE& service);

// What one request brought back: ok only for a 200 reply that arrived whole within the
// limits; otherwise body is empty. The body keeps the reply's valid UTF-8 characters only.
struct THTTP_REPLY
{
    bool ok = false;
    juce::String body;
};

// One request to base_url + path: a form POST of postBody, or a GET when postBody is
// empty. Refuses (ok false, nothing sent) a base address that is not https.
THTTP_REPLY fetchFromService (const TUPDATE_SERVICE& service, const juce::String& path,
                              const juce::String& postBody, size_t limit);

// The version reply read: parsed is false without a usable XML document (no reply, a
// DOCTYPE or entity declaration, a processing instruction other than a leading XML
// declaration, nesting deeper than UPDATE_REPLY_DEPTH, not XML);
// online_text is the first "BUILD" child's text (matched without regard to case), or "0"
// when there is none.
struct TVERSION_REPLY
{
    bool parsed = false;
    juce::String online_text;
};

TVERSION_REPLY parseVersionReply (const THTTP_REPLY& reply);

// The reply's document as the framework's parser made it, before anything of it is read:
// null where parseVersionReply finds no usable document. Tests and the fuzz target check
// what the parser made of a reply through it.
std::unique_ptr<juce::XmlElement> parseReplyDocument (const THTTP_REPLY& reply);

// The online build as the service writes it: dotted ("1.3.11") or the plain number
// ("1311"). Zero means no usable number (no leading digit, or only zeros).
bool isZeroBuild (const juce::String& onlineText);

// Whether the online build is newer than this one. Dotted builds compare component by
// component with VERSION_TEXT ("1.4.0" and "2.0.0" are newer than "1.3.10"); a plain
// number compares with VERSION_NUMBER (1311 is newer, 1299 is not). Digit strings of any
// length compare without overflow.
bool isNewerBuild (const juce::String& onlineText);

// The first dialog's message and whether it offers the download.
struct TUPDATE_RESULT
{
    juce::String message;
    bool newer = false;
};

TUPDATE_RESULT composeUpdateMessage (const TVERSION_REPLY& reply);

// The whole question without a dialog: fetch, parse, compose.
TUPDATE_RESULT runUpdateCheck (const TUPDATE_SERVICE& service);

// The change-log text (empty when the request fails), as plain text.
juce::String fetchChangeLog (const TUPDATE_SERVICE& service);

// The first dialog: "Versions:", question icon, its buttons in order
// ("go to downloads" 1 / Return, only when newer; "show change log" 2; "close" 0 / Escape).
std::unique_ptr<juce::AlertWindow> makeVersionsDialog (const TUPDATE_RESULT& result, juce::Component* owner);

// The second dialog: "Change log:", information icon, the text as a text block, "ok".
std::unique_ptr<juce::AlertWindow> makeChangeLogDialog (const juce::String& changeLog, juce::Component* owner);

// The button of the about panel: asks, shows the result and returns while the versions
// dialog is open; its choice then asks for the change log and shows it, or opens the
// download page. anchor finds the top-level component the dialogs belong to; when it has
// gone away by the time of the choice (the host closed the editor), the choice does nothing.
void checkForUpdates (juce::Component* anchor);
// The same against another service (tests).
void checkForUpdates (juce::Component* anchor, const TUPDATE_SERVICE& service);
