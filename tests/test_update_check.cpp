// The update check against a local HTTPS service with a certificate the test makes: the
// request as sent, the replies and their messages, the dialog's buttons, and every way the
// transport refuses (plain http, redirects, untrusted or misnamed certificates, closed
// ports, silence, oversized or DOCTYPE replies).
#include "editor/about/markup_depth.h"
#include "editor/about/update_check.h"
#include "platform/https_exchange.h"
#include "tests/editor_fixture.h"
#include "tests/fuzz/reply_document.h"
#include "tests/local_service_fixture.h"
#include "tools/host_editor_window.h"

#include <gtest/gtest.h>

namespace
{
// Messages are compared as whole strings, so the line breaks must be the same "\r\n" pairs that
// runUpdateCheck joins its lines with.
const juce::String crlf ("\r\n");
// Every refused transport or unusable reply gives this same first line. Its online build and
// result parts are empty, so one expected text covers every kind of failure.
const juce::String connectionError ("Connection error, check program has internet access.");

// Builds the whole message: the error line, the fixed local build "1.3.10", the online build, a
// blank line, then the result. With an empty error the message still starts with "\r\n"; for
// example ({}, "1.3.11", newer) gives "\r\nYour build:    1.3.10\r\nOnline build: 1.3.11\r\n\r\nA
// newer…".
juce::String expectedMessage (const juce::String& error, const juce::String& online, const juce::String& result)
{
    return error + crlf + "Your build:    1.3.10" + crlf + "Online build: " + online + crlf + crlf + result;
}

// Collects the captions of the window's TextButton children in child order, so comparing with a
// StringArray checks both which buttons exist and their order. The dynamic_cast skips children
// that are not text buttons.
juce::StringArray buttonsOf (juce::AlertWindow& window)
{
    juce::StringArray captions;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            captions.add (button->getButtonText());
    return captions;
}

// Milliseconds elapsed since a getMillisecondCounterHiRes reading, used to bound how long a
// failing check may take.
double msSince (double start) { return juce::Time::getMillisecondCounterHiRes() - start; }
}

// Each case serves one document over the local HTTPS service and checks both the message text and
// the newer flag that the dialog uses.
TEST (UpdateCheck, RepliesGiveTheirMessages)
{
    const juce::String latest ("Your version is latest one :)");
    const juce::String newer ("A newer version is available,\r\nDo you want to download ?");
    struct Case { std::string document; juce::String message; bool newer; };
    // A dotless build like "1299" compares with 1.3.10 as a plain number (see VersionComparison).
    // Bytes that form no character are dropped from the shown build. A document without a BUILD
    // gives the build-number error, an online build of "0" and no result.
    const Case cases[] = {
        { versionDocument ("1.3.10"), expectedMessage ({}, "1.3.10", latest), false },
        { versionDocument ("1.3.11"), expectedMessage ({}, "1.3.11", newer), true },
        { versionDocument ("1299"), expectedMessage ({}, "1299", latest), false },
        { versionDocument ("1311"), expectedMessage ({}, "1311", newer), true },
        { versionDocument ("1.4.0"), expectedMessage ({}, "1.4.0", newer), true },
        { versionDocument ("1.3.1\xA5\xAD\xAD\xAD" "1"), expectedMessage ({}, "1.3.11", newer), true },   // bytes of no character
        { versionDocument ("1.3.11", "build"), expectedMessage ({}, "1.3.11", newer), true },
        { "<VERSION><PRODUCT>trelvik</PRODUCT></VERSION>",
          expectedMessage ("error getting online build number", "0", {}), false },
    };

    // Each case gets a fresh service, so recorded requests and replies never carry over from one
    // case to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, TLOCAL_SERVICE::okReply (c.document));
        // Asserted first, because a service that failed to start would otherwise show up as an
        // ordinary connection error and hide the real cause.
        ASSERT_TRUE (local.running());
        const auto result = runUpdateCheck (serviceFor (local));
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (result.newer, c.newer);
    }
}

// The version request is exactly one POST carrying the form body product=trelvik; no retry or
// second request follows a good reply.
TEST (UpdateCheck, RequestIsOneFormPostToTheVersionPath)
{
    TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, TLOCAL_SERVICE::okReply (versionDocument ("1.3.10")));
    ASSERT_TRUE (local.running());
    runUpdateCheck (serviceFor (local));

    const auto seen = local.requests();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].method, "POST");
    EXPECT_EQ (seen[0].path, "/vessmo/public/version.php");
    EXPECT_EQ (seen[0].body, "product=trelvik");
    EXPECT_EQ (seen[0].content_type, "application/x-www-form-urlencoded");
}

// The change log is fetched with a GET, and its text comes back unchanged: markup and "&" stay
// literal characters rather than being parsed.
TEST (UpdateCheck, ChangeLogIsAGetOfPlainText)
{
    const std::string text = "1.3.11\r\n- <b>not markup</b> & more\r\n";
    TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, TLOCAL_SERVICE::okReply (text, "text/plain"));
    ASSERT_TRUE (local.running());
    EXPECT_EQ (fetchChangeLog (serviceFor (local)), juce::String (text));

    const auto seen = local.requests();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].method, "GET");
    EXPECT_EQ (seen[0].path, "/vessmo/public/trelvik_pro_change_log.txt");

    tolerateDisplayErrors();   // the dialog is a window of its own
    auto dialog = makeChangeLogDialog (juce::String (text), nullptr);
    EXPECT_EQ (dialog->getName(), "Change log:");
    // The change-log dialog offers a single "ok" button and nothing else.
    EXPECT_EQ (buttonsOf (*dialog), juce::StringArray ("ok"));
}

// Each reply here reaches the service as one request, but its answer must be thrown away. A valid
// body after a 500 status counts for nothing, and so does a DOCTYPE whose entity would expand to a
// newer build. Redirects are not followed, to either scheme.
TEST (UpdateCheck, RefusedRepliesParseNothing)
{
    struct Case { const char* name; std::string reply; };
    const Case cases[] = {
        { "oversized", TLOCAL_SERVICE::okReply ("<VERSION><BUILD>1.3.11</BUILD>" + std::string (20000, ' ') + "</VERSION>") },
        { "doctype", TLOCAL_SERVICE::okReply ("<?xml version=\"1.0\"?><!DOCTYPE VERSION [<!ENTITY b \"1.3.11\">]>"
                                              "<VERSION><BUILD>&b;</BUILD></VERSION>") },
        { "entity only", TLOCAL_SERVICE::okReply ("<!ENTITY b \"1.3.11\"><VERSION><BUILD>1.3.11</BUILD></VERSION>") },
        { "not xml", TLOCAL_SERVICE::okReply ("1.3.11", "text/plain") },
        { "server error", "HTTP/1.1 500 Oops\r\nContent-Length: 39\r\nConnection: close\r\n\r\n<VERSION><BUILD>1.3.11</BUILD></VERSION>" },
        { "redirect to http", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:9/vessmo/public/version.php\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n" },
        { "redirect to https", "HTTP/1.1 301 Moved\r\nLocation: https://127.0.0.1:9/elsewhere\r\n"
                               "Content-Length: 0\r\nConnection: close\r\n\r\n" },
    };

    // For every case the expected result is the same connection-error message with newer false,
    // whatever the reply would have said.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, c.reply);
        ASSERT_TRUE (local.running());
        const auto result = runUpdateCheck (serviceFor (local));
        EXPECT_EQ (result.message, expectedMessage (connectionError, {}, {}));
        EXPECT_FALSE (result.newer);
        EXPECT_EQ (local.requests().size(), 1u);   // asked once, nothing followed
    }
}

TEST (UpdateCheck, UnsafeAddressesAreNeverAsked)
{
    // A plain-http service with a perfect answer: the check refuses it before connecting.
    TLOCAL_SERVICE plain (TLOCAL_SERVICE::MODE::plain, TLOCAL_SERVICE::okReply (versionDocument ("1.3.11")));
    ASSERT_TRUE (plain.running());
    // A default service with only its base changed, so the refusal can come only from the
    // plain-http base.
    TUPDATE_SERVICE service;
    service.base_url = plain.baseUrl();
    EXPECT_EQ (runUpdateCheck (service).message, expectedMessage (connectionError, {}, {}));
    // The plain service recorded no request at all, which shows the base was refused before any
    // connection was made.
    EXPECT_TRUE (plain.requests().empty());
    // A base that is not https yields no download page address either.
    EXPECT_EQ (downloadPageAddress (service), "");

    struct Case { const char* base; bool accepted; };
    // Only https with a host and an optional port is accepted. Any user part, path, query or space
    // refuses the base, as does http written in either case.
    const Case cases[] = {
        { "https://example.org", true }, { "https://example.org:8443", true }, { "http://example.org", false },
        { "HTTP://example.org", false }, { "ftp://example.org", false }, { "https://", false },
        { "https://user@example.org", false }, { "https://example.org/path", false }, { "https://exa mple.org", false },
        { "https://example.org?x=1", false }, { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isHttpsBase (c.base), c.accepted) << c.base;

    // The download page is the base followed by "/vessmo-user-area/".
    service.base_url = "https://example.org";
    EXPECT_EQ (downloadPageAddress (service), "https://example.org/vessmo-user-area/");
    // The built-in service passes the same base check that other bases must pass.
    EXPECT_TRUE (isHttpsBase (defaultUpdateService().base_url));
}

TEST (UpdateCheck, CertificatesAreChecked)
{
    TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, TLOCAL_SERVICE::okReply (versionDocument ("1.3.11")));
    ASSERT_TRUE (local.running());

    // Calls fetchFromService directly with a 16384-byte limit, so success and failure are read
    // from .ok rather than from message text.
    auto untrusted = serviceFor (local);
    untrusted.extra_ca_file = {};                     // the machine's trust only
    EXPECT_FALSE (fetchFromService (untrusted, UPDATE_VERSION_PATH, UPDATE_FORM_BODY, 16384).ok);

    auto misnamed = serviceFor (local);
    misnamed.base_url = local.baseUrl ("localhost");  // the certificate names 127.0.0.1 only
    EXPECT_FALSE (fetchFromService (misnamed, UPDATE_VERSION_PATH, UPDATE_FORM_BODY, 16384).ok);

    // Neither failed fetch reached the service as an HTTP request, so both were refused during the
    // certificate checks.
    EXPECT_TRUE (local.requests().empty());
    // The same call with the test's own CA file succeeds. That shows the two failures above came
    // from trust and naming, not from the service.
    EXPECT_TRUE (fetchFromService (serviceFor (local), UPDATE_VERSION_PATH, UPDATE_FORM_BODY, 16384).ok);
}

// A closed port must fail faster than the connect timeout. A silent service must fail after
// roughly the total timeout, neither early nor unbounded.
TEST (UpdateCheck, ClosedPortAndSilenceEndInTime)
{
    TUPDATE_SERVICE closed;
    closed.base_url = "https://127.0.0.1:" + juce::String (TLOCAL_SERVICE::closedPort());
    const double start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (runUpdateCheck (closed).message, expectedMessage (connectionError, {}, {}));
    // The refusal comes well within connect_timeout_ms, so the connect timeout itself never had to
    // expire.
    EXPECT_LT (msSince (start), closed.connect_timeout_ms);

    // A service that takes the request and never answers: the total time bounds the wait.
    TLOCAL_SERVICE silent (TLOCAL_SERVICE::MODE::https, {}, true);
    ASSERT_TRUE (silent.running());
    auto service = serviceFor (silent);
    // This total timeout of 1500 ms is what ends the wait, since the silent service never answers.
    service.total_timeout_ms = 1500;
    const double asked = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (runUpdateCheck (service).message, expectedMessage (connectionError, {}, {}));
    const double waited = msSince (asked);
    // At least 1000 ms shows the check really waited, and the upper bound is the 1500 ms total
    // plus a margin of 3000 ms.
    EXPECT_GE (waited, 1000.0);
    EXPECT_LT (waited, 1500.0 + 3000.0);
}

TEST (UpdateCheck, VersionComparison)
{
    struct Case { const char* online; bool zero; bool newer; };
    const Case cases[] = {
        { "1.3.10", false, false }, { "1.3.11", false, true }, { "1.3.9", false, false }, { "1.4.0", false, true },
        { "2.0.0", false, true }, { "1.3.10.1", false, true }, { "1.3", false, false }, { "01.03.011", false, true },
        { "1310", false, false }, { "1311", false, true }, { "1299", false, false }, { "1311beta", false, true },
        { "99999999999999999999999999", false, true }, { "1.99999999999999999999999.0", false, true },
        { "0", true, false }, { "", true, false }, { "abc", true, false }, { "0.0.0", true, false }, { "-1311", true, false },
        { " 1.3.11 ", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.online);
        EXPECT_EQ (isZeroBuild (c.online), c.zero);
        EXPECT_EQ (isNewerBuild (c.online), c.newer);
    }
}

TEST (UpdateCheck, ParserTakesTheFirstBuildAndShowsItAsPlainShortText)
{
    struct Case { const char* body; bool parsed; const char* online; };
    // The BUILD tag name is matched in any case and its text is trimmed. Nested markup is
    // flattened to its text, with a newline shown as a space. The result is cut to 32 characters,
    // so the 40-digit build keeps only its first 32. A BUILD that is not a direct child of the
    // root parses but gives "0".
    const Case cases[] = {
        { "<V><BUILD>1.3.11</BUILD><BUILD>9.9.9</BUILD></V>", true, "1.3.11" },
        { "<V><Build> 1.3.12 </Build></V>", true, "1.3.12" },
        { "<V><X><BUILD>1.3.11</BUILD></X></V>", true, "0" },          // a child of the root only
        { "<V><BUILD>1.3.11\n<i>x</i></BUILD></V>", true, "1.3.11 x" },
        { "<V><BUILD>1234567890123456789012345678901234567890</BUILD></V>", true, "12345678901234567890123456789012" },
        { "<V>", false, "" },
        { "", false, "" },
        { " \r\n<?xml version=\"1.0\"?><V><BUILD>1.3.11</BUILD></V>", true, "1.3.11" },
        { "<?xml version=\"1.0\"?><?style x?><V><BUILD>1.3.11</BUILD></V>", false, "" },
        { "<V><?pi x?>text<BUILD>1.3.11</BUILD></V>", false, "" },   // the parser would never return
        { "<V><BUILD>1.3.11</BUILD><?pi x?>/V>", false, "" },
    };
    // A processing instruction after the XML declaration, or anywhere inside the root, refuses the
    // whole reply. Leading whitespace before the declaration is accepted.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        const auto parsed = parseVersionReply ({ true, c.body });
        EXPECT_EQ (parsed.parsed, c.parsed);
        EXPECT_EQ (parsed.online_text, c.online);
    }
    // A reply marked as failed is never parsed, even when its body holds a valid build.
    EXPECT_FALSE (parseVersionReply ({ false, "<V><BUILD>1.3.11</BUILD></V>" }).parsed);
}

// A numeric reference becomes whatever code it names: one that names no character would
// make the parsed document (and the build text) hold a string that is not UTF-8, which the
// framework reads past its end. Such a reply is unusable; references to characters read as
// before. What the parser made is checked whole, before the build text is filtered.
TEST (UpdateReplyReferences, OnlyReferencesToCharactersAreRead)
{
    struct Case { const char* label; const char* body; bool parsed; const char* online; };
    const Case cases[] = {
        { "decimal, too large",        "<V><BUILD>&#8393896;</BUILD></V>", false, "" },
        { "decimal, one past the end", "<V><BUILD>&#1114112;</BUILD></V>", false, "" },
        { "hex, one past the end",     "<V><BUILD>&#x110000;</BUILD></V>", false, "" },
        { "hex, the largest int",      "<V><BUILD>&#x7FFFFFFF;</BUILD></V>", false, "" },
        { "hex, all bits",             "<V><BUILD>&#xFFFFFFFF;</BUILD></V>", false, "" },
        { "high surrogate",            "<V><BUILD>&#xD800;</BUILD></V>", false, "" },
        { "low surrogate, decimal",    "<V><BUILD>1&#57343;</BUILD></V>", false, "" },
        { "zero",                      "<V><BUILD>&#0;</BUILD></V>", false, "" },
        { "zero, hex",                 "<V><BUILD>1&#x0;</BUILD></V>", false, "" },
        { "negative",                  "<V><BUILD>&#-1;</BUILD></V>", false, "" },
        { "a control code",            "<V><BUILD>&#1;</BUILD></V>", false, "" },
        { "U+FFFE",                    "<V><BUILD>&#xFFFE;</BUILD></V>", false, "" },
        { "in an attribute",           "<V a=\"&#xD800;\"><BUILD>1.3.11</BUILD></V>", false, "" },
        { "in another element",        "<V><X>&#x110000;</X><BUILD>1.3.11</BUILD></V>", false, "" },
        { "decimal digits",            "<V><BUILD>&#49;.&#51;.&#49;&#49;</BUILD></V>", true, "1.3.11" },
        { "hex digits",                "<V><BUILD>&#x31;.&#X33;.&#x031;1</BUILD></V>", true, "1.3.11" },
        { "a tab, shown as a space",   "<V><BUILD>1&#9;2</BUILD></V>", true, "1 2" },
        { "the last before surrogates","<V><BUILD>1&#xD7FF;</BUILD></V>", true, "1\xed\x9f\xbf" },
        { "the first after them",      "<V><BUILD>1&#xE000;</BUILD></V>", true, "1\xee\x80\x80" },
        { "the last character",        "<V><BUILD>1&#x10FFFF;</BUILD></V>", true, "1\xf4\x8f\xbf\xbf" },
        { "e acute",                   "<V><BUILD>1.3.11&#233;</BUILD></V>", true, "1.3.11\xc3\xa9" },
        { "kept as text in CDATA",     "<V><BUILD><![CDATA[&#xD800;]]></BUILD></V>", true, "&#xD800;" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Bodies are read as UTF-8, so the expected texts with multi-byte characters compare byte
        // for byte with what the parser produced.
        const THTTP_REPLY reply { true, juce::String::fromUTF8 (c.body) };
        const auto document = parseReplyDocument (reply);
        // parseReplyDocument returns null exactly for the refused cases. Any document it does
        // return is checked to hold only UTF-8 text throughout.
        EXPECT_EQ (document != nullptr, c.parsed);
        if (document != nullptr)
            EXPECT_TRUE (documentHoldsOnlyUtf8 (*document));
        // parseVersionReply must agree with the document check: a refused document gives an
        // unparsed reply with empty online text.
        const auto parsed = parseVersionReply (reply);
        EXPECT_EQ (parsed.parsed, c.parsed);
        EXPECT_EQ (parsed.online_text, juce::String::fromUTF8 (c.online));
    }
}

// "go to downloads" appears, and appears first, only when the online build is newer. Otherwise the
// dialog offers only the change log and close.
TEST (UpdateCheck, DialogOffersDownloadFirstOnlyWhenNewer)
{
    tolerateDisplayErrors();
    auto newer = makeVersionsDialog ({ "m", true }, nullptr);
    EXPECT_EQ (newer->getName(), "Versions:");
    EXPECT_EQ (buttonsOf (*newer), juce::StringArray ("go to downloads", "show change log", "close"));

    auto latest = makeVersionsDialog ({ "m", false }, nullptr);
    EXPECT_EQ (buttonsOf (*latest), juce::StringArray ("show change log", "close"));
}

TEST (UpdateReplyDepth, DeepRepliesAreRefusedShallowOnesRead)
{
    // A reply with its build where the service puts it, then `levels` nested elements.
    auto nestedReply = [] (int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i)
        {
            open += "<a>";
            close += "</a>";
        }
        // The root and BUILD make depth 2. The nested <a> elements sit inside the root, so the
        // total nesting is levels + 1.
        return "<VERSION><BUILD>1.3.11</BUILD>" + open + close + "</VERSION>";
    };
    const juce::String newer ("A newer version is available,\r\nDo you want to download ?");
    const auto accepted = expectedMessage ({}, "1.3.11", newer);
    const auto refused = expectedMessage (connectionError, {}, {});

    struct Case { const char* name; std::string document; juce::String message; };
    // nestedReply (UPDATE_REPLY_DEPTH - 1) nests exactly UPDATE_REPLY_DEPTH deep and is accepted,
    // so the limit is inclusive; one level more is refused. The 8000 trailing spaces show the size
    // limit lies below that length.
    const Case cases[] = {
        { "as the service writes it", versionDocument ("1.3.11"), accepted },
        { "at the depth limit", nestedReply (UPDATE_REPLY_DEPTH - 1), accepted },
        { "one level deeper", nestedReply (UPDATE_REPLY_DEPTH), refused },
        { "deep", nestedReply (500), refused },
        { "longer than a version reply", versionDocument ("1.3.11") + std::string (8000, ' '), refused },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, TLOCAL_SERVICE::okReply (c.document));
        ASSERT_TRUE (local.running());
        EXPECT_EQ (runUpdateCheck (serviceFor (local)).message, c.message);
    }
}

// elementNesting returns the deepest element nesting, 0 when there are no elements, and -1 when
// the text would be read differently by the parser than by a plain reading.
TEST (UpdateReplyDepth, ScanCountsOnlyRealElements)
{
    struct Case { const char* text; int nesting; };
    // Siblings and self-closing tags add no depth. Markup inside quoted values, comments, CDATA
    // and processing instructions is not counted. Any close tag closes the innermost open element,
    // so "<a></b><c>" stays at depth 1.
    const Case cases[] = {
        { "", 0 },
        { "1.3.11", 0 },
        { "<V><BUILD>1.3.11</BUILD></V>", 2 },
        { "<?xml version=\"1.0\"?>\r\n<V>\n  <BUILD>1.3.11</BUILD>\n</V>\n", 2 },
        { "<a><b><c/></b></a>", 3 },
        { "<a><b></b><b></b><b/></a>", 2 },                         // siblings
        { "<a/><a/><a/>", 1 },                                      // self-closing
        { "<a><b/ ></a>", -1 },                                     // not self-closing to the parser
        { "<a x=\"1>2\" y='/>' z=\"<b><b><b>\"><c/></a>", 2 },     // '>', "/>" and tags in values
        { "<a x = \"&quot;\"/>", 1 },
        { "<a><!-- <b><b><b> --></a>", 1 },                         // a comment
        { "<a><![CDATA[<b><b><b>]]></a>", 1 },                      // CDATA
        { "<a><?pi <b><b><b> ?></a>", 1 },                          // a processing instruction
        { "<a>1 &lt; 2 &amp;&gt;&quot;&apos; &#60; &#x3C;</a>", 1 },
        { "<a></b><c>", 1 },                                        // any close tag closes, as in the parser
        { "<a><a><a>", 3 },                                         // unclosed: the parser refuses it later
        // What the parser reads differently from a plain reading: refused.
        { "<a \"x><b><b><b>\"/>", -1 },                              // a stray quote
        { "<a x=\"&unknown;\"><b></a></a>;\">", -1 },                // an entity the parser searches on for
        { "<a>&nbsp;</a>", -1 },
        { "<a x=1><b/></a>", -1 },                                  // an unquoted value
        { "<a x><b/></a>", -1 },
        { "<a <!-- c -->><b/></a>", -1 },
        { "< a><b/></a>", -1 },
        { "<!DOCTYPE a><a/>", -1 },
        { "</a><b/>", -1 },
        { "<a><!-- open", -1 },
        { "<a><![CDATA[ open", -1 },
        { "<a><?pi open", -1 },
        { "<a x=\"open", -1 },
        { "<a", -1 },
        { "<a>&#;&#x;</a>", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (elementNesting (juce::String::fromUTF8 (c.text)), c.nesting) << c.text;

    // Iterative: a nesting far beyond any stack's recursion is counted on a small stack.
    struct TSCAN_THREAD : juce::Thread
    {
        juce::String text;
        int nesting = 0;
        // The 64 KiB stack is far too small for 200000 levels of recursion, so finishing at all
        // shows the scan works iteratively.
        TSCAN_THREAD() : juce::Thread ("scan", 64 * 1024) {}
        void run() override { nesting = elementNesting (text); }
    } scan;
    const int levels = 200000;
    // 200000 "<a>" followed by 200000 "</a>" gives 1.4 million characters nested 200000 deep.
    scan.text = juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    ASSERT_TRUE (scan.startThread());
    // Waits at most 20 seconds, so a scan that hangs fails the test instead of blocking it.
    ASSERT_TRUE (scan.waitForThreadToExit (20000));
    EXPECT_EQ (scan.nesting, levels);
}

TEST (UpdateTlsFallback, Tls12AloneWhereThePairIsRefused)
{
    // The flags are combined with bitwise or, so "both" asks for tls12 and tls13 together in a
    // single offer.
    const unsigned long tls12 = 0x800, tls13 = 0x2000, both = tls12 | tls13;
    struct Case { const char* stack; unsigned long tls13_flag; bool takes_pair; bool takes_tls12;
                  unsigned long taken; std::vector<unsigned long> asked; };
    const Case cases[] = {
        { "knows TLS 1.3", tls13, true, true, both, { both } },
        { "refuses TLS 1.3", tls13, false, true, tls12, { both, tls12 } },
        { "refuses both", tls13, false, false, 0, { both, tls12 } },
        { "headers without TLS 1.3", 0, true, true, tls12, { tls12 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stack);
        std::vector<unsigned long> asked;
        // offerTlsVersions first offers the pair and falls back to tls12 alone if the pair is
        // refused. It returns the flags taken, or 0 when both are refused. With a tls13 flag of 0,
        // only tls12 is ever offered.
        const auto taken = platform::offerTlsVersions (tls12, c.tls13_flag, [&] (unsigned long flags) {
            asked.push_back (flags);
            return flags == tls12 ? c.takes_tls12 : c.takes_pair;
        });
        EXPECT_EQ (taken, c.taken);
        EXPECT_EQ (asked, c.asked);
    }
}

// Runs the same answer with the panel kept and with the panel destroyed. With the panel kept there
// are two requests and the change log stays open; with it gone there is one request and no dialog.
TEST (ModalOwnerGone, TheVersionsChoiceShowsTheChangeLogAndAsksNothingAfterThePanelWentAway)
{
    // Without a display no modal window can open, so the test is skipped rather than failed.
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    auto* modals = juce::ModalComponentManager::getInstance();
    struct Case { bool ownerGone; size_t requests; int dialogs; };
    for (const auto& c : { Case { false, 2, 1 }, Case { true, 1, 0 } })
    {
        SCOPED_TRACE (c.ownerGone);
        TLOCAL_SERVICE local (TLOCAL_SERVICE::MODE::https, TLOCAL_SERVICE::okReply (versionDocument ("1.3.10")));
        ASSERT_TRUE (local.running());
        auto panel = std::make_unique<juce::Component>();

        // "show change log", after the host closed the editor (the panel with it) meanwhile.
        answerModalLater (2, [&panel, &c] (juce::Component&)
        {
            if (c.ownerGone)
                panel.reset();
        });
        checkForUpdates (panel.get(), serviceFor (local));
        // checkForUpdates returns while the versions dialog is still modal, so the answer and its
        // effects happen later, inside the message loop.
        EXPECT_EQ (modals->getNumModalComponents(), 1);   // returned with the versions dialog open

        // Until the answer has closed the versions dialog (and the change log it asked for has
        // opened), then until the dialog's callbacks have run: with the panel gone they ask nothing.
        runMessageLoopUntil ([&]
        {
            // Waits until both the request count and the open-dialog count reach the case's
            // targets, for at most 10000 ms.
            return local.requests().size() >= c.requests && modals->getNumModalComponents() == c.dialogs;
        }, 10000);
        // Flushes messages posted after the condition held, so a late request or dialog would
        // still be counted by the checks below.
        runPostedMessages();
        EXPECT_EQ (local.requests().size(), c.requests);
        EXPECT_EQ (modals->getNumModalComponents(), c.dialogs);   // the change log, or nothing
        // Closes whatever dialog remains and waits for none to stay modal, so the next case starts
        // with no modal windows.
        modals->cancelAllModalComponents();
        EXPECT_TRUE (runUntilNoModal());
    }
}
