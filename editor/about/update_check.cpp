// The update check: reading the service's reply, comparing builds, the message and the
// two dialogs. Message thread. The request itself is in update_transport.cpp.
#include "editor/about/update_check.h"
#include "widgets/modal_dialog.h"

#include "editor/about/markup_depth.h"
#include "engine/log.h"
#include "engine/store_records.h"
#include "engine/utf8_text.h"

#include <cstring>

namespace
{
const juce::String crlf ("\r\n");

// The digits a text starts with (after blanks), without leading zeros; "" for none or zero.
juce::String leadingNumber (const juce::String& text)
{
    auto t = text.trimStart();
    int n = 0;
    while (n < t.length() && juce::CharacterFunctions::isDigit (t[n]))
        ++n;
    auto digits = t.substring (0, n);
    while (digits.startsWithChar ('0'))
        digits = digits.substring (1);
    return digits;
}

// Numbers as digit strings (no leading zeros): longer is larger, then by digits.
int compareNumbers (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return a.compare (b) < 0 ? -1 : (a.compare (b) > 0 ? 1 : 0);
}

int compareDotted (const juce::String& a, const juce::String& b)
{
    juce::StringArray pa, pb;
    pa.addTokens (a, ".", {});
    pb.addTokens (b, ".", {});
    for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
        if (const int c = compareNumbers (leadingNumber (pa[i]), leadingNumber (pb[i])))
            return c;
    return 0;
}

// What the service calls its build, kept short and on one line: it is shown as it came.
// Read from its bytes: only valid characters are shown, whatever the parser made of the reply.
juce::String plainBuildText (const juce::String& text)
{
    juce::String out;
    for (auto c : textFromUtf8Bytes (text.toRawUTF8(), std::strlen (text.toRawUTF8())).trim())
    {
        if (out.length() >= 32)
            break;
        out << (c < 32 || c == 127 ? juce::juce_wchar (' ') : c);
    }
    return out;
}

bool declaresDocumentType (const juce::String& body)
{
    return body.containsIgnoreCase ("<!DOCTYPE") || body.containsIgnoreCase ("<!ENTITY");
}

// A version reply holds no processing instruction but the XML declaration it may start with;
// the framework's parser loops for ever on one followed by text inside an element.
bool holdsProcessingInstruction (const juce::String& body)
{
    auto rest = body.trimStart();
    if (rest.startsWith ("<?xml"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
}

// Nested no deeper than a version reply is, in markup the scan reads as the parser does.
bool nestsLikeAVersionReply (const juce::String& body)
{
    const int depth = elementNesting (body);
    return depth >= 0 && depth <= UPDATE_REPLY_DEPTH;
}

void addButtons (juce::AlertWindow& window, bool newer)
{
    if (newer)
        window.addButton ("go to downloads", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("show change log", 2);
    window.addButton ("close", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

juce::Component* topLevelOf (juce::Component* anchor)
{
    return anchor != nullptr ? anchor->getTopLevelComponent() : nullptr;
}
}

std::unique_ptr<juce::XmlElement> parseReplyDocument (const THTTP_REPLY& reply)
{
    // A document type may declare entities; nothing the service sends needs one. The
    // parser recurses per level: deep nesting could exhaust a small GUI-thread stack.
    if (! reply.ok || declaresDocumentType (reply.body) || holdsProcessingInstruction (reply.body)
        || ! nestsLikeAVersionReply (reply.body))
        return {};

    juce::XmlDocument document (reply.body);
    return document.getDocumentElement();
}

TVERSION_REPLY parseVersionReply (const THTTP_REPLY& reply)
{
    const auto root = parseReplyDocument (reply);
    if (root == nullptr)
        return {};

    TVERSION_REPLY parsed;
    parsed.parsed = true;
    parsed.online_text = "0";
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("BUILD"))
        {
            parsed.online_text = plainBuildText (child->getAllSubText());
            break;
        }
    return parsed;
}

bool isZeroBuild (const juce::String& onlineText)
{
    return leadingNumber (onlineText.removeCharacters (".")).isEmpty();
}

bool isNewerBuild (const juce::String& onlineText)
{
    if (isZeroBuild (onlineText))
        return false;
    if (onlineText.containsChar ('.'))
        return compareDotted (onlineText, VERSION_TEXT) > 0;
    return compareNumbers (leadingNumber (onlineText), juce::String (VERSION_NUMBER)) > 0;
}

TUPDATE_RESULT composeUpdateMessage (const TVERSION_REPLY& reply)
{
    juce::String error, online, text;
    TUPDATE_RESULT result;

    if (! reply.parsed)
    {
        error = "Connection error, check program has internet access.";
    }
    else
    {
        online = reply.online_text;
        if (isZeroBuild (online))
            error = "error getting online build number";
        result.newer = isNewerBuild (online);
        if (error.isEmpty())
            text = result.newer ? "A newer version is available," + crlf + "Do you want to download ?"
                                : juce::String ("Your version is latest one :)");
    }

    result.message = error + crlf + "Your build:    " + VERSION_TEXT + crlf + "Online build: " + online
                     + crlf + crlf + text;
    return result;
}

TUPDATE_RESULT runUpdateCheck (const TUPDATE_SERVICE& service)
{
    const auto reply = fetchFromService (service, UPDATE_VERSION_PATH, UPDATE_FORM_BODY, service.reply_limit);
    return composeUpdateMessage (parseVersionReply (reply));
}

juce::String fetchChangeLog (const TUPDATE_SERVICE& service)
{
    return fetchFromService (service, UPDATE_CHANGE_LOG_PATH, {}, service.change_log_limit).body;
}

std::unique_ptr<juce::AlertWindow> makeVersionsDialog (const TUPDATE_RESULT& result, juce::Component* owner)
{
    auto window = std::make_unique<juce::AlertWindow> ("Versions:", result.message,
                                                       juce::MessageBoxIconType::QuestionIcon, owner);
    addButtons (*window, result.newer);
    return window;
}

std::unique_ptr<juce::AlertWindow> makeChangeLogDialog (const juce::String& changeLog, juce::Component* owner)
{
    auto window = std::make_unique<juce::AlertWindow> ("Change log:", juce::String(),
                                                       juce::MessageBoxIconType::InfoIcon, owner);
    window->addTextBlock (changeLog);
    window->addButton ("ok", 0, juce::KeyPress (juce::KeyPress::returnKey));
    return window;
}

void checkForUpdates (juce::Component* anchor)
{
    checkForUpdates (anchor, defaultUpdateService());
}

void checkForUpdates (juce::Component* anchor, const TUPDATE_SERVICE& service)
{
    const auto result = runUpdateCheck (service);

    // The host may close the editor while a dialog is open: then the choice does nothing.
    juce::Component::SafePointer<juce::Component> safe (anchor);
    openModalDialog (makeVersionsDialog (result, topLevelOf (anchor)), anchor,
                     [safe, service, newer = result.newer] (juce::AlertWindow&, int choice)
    {
        if (choice == 2)
        {
            const auto changeLog = fetchChangeLog (service);
            if (auto* owner = safe.getComponent())
                openModalDialog (makeChangeLogDialog (changeLog, topLevelOf (owner)), owner, nullptr);
        }
        else if (choice == 1 && newer)
        {
            // Only the fixed page of the configured service, never an address from a reply.
            const auto page = downloadPageAddress (service);
            if (page.isNotEmpty())
                juce::URL (page).launchInDefaultBrowser();
        }
    });
}
