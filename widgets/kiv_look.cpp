/*
 * Look-and-feel of the popup menus and the editor's standard controls. The constructor fills a
 * colour table, and the overrides set fonts scaled by scale and custom menu, header and toggle
 * drawing. Every font is asked for by the family "arial", and getTypefaceForFont replaces it with
 * an installed family when it is missing. acquireDefault and releaseDefault count users so that
 * the instance stays the desktop default while any user holds it. makeStoreLook creates the
 * instance that storeLook later casts back from the store.
 */
#include "widgets/kiv_look.h"
#include "engine/log.h"
#include "engine/sound_store.h"

namespace
{
// Fonts are named "arial" throughout; where that family is missing (a Linux desktop)
// the metric-compatible Liberation Sans keeps the layouts as designed.
constexpr const char* ARIAL_STAND_IN = "Liberation Sans";

juce::Font arialFont (float height, int style = juce::Font::plain)
{
    return juce::Font ("arial", height, style);
}
}

TKIV_LOOK::TKIV_LOOK()
{
    writeLog ("Init TKIV_LOOK");

    const std::pair<int, juce::uint32> scheme[] = {
        { juce::ResizableWindow::backgroundColourId, 0xFF303030 },
        { juce::AlertWindow::backgroundColourId, 0xFF252525 },
        { juce::AlertWindow::outlineColourId, 0xFF151515 },
        { juce::AlertWindow::textColourId, 0xFFA0A0A0 },
        { juce::TextEditor::backgroundColourId, 0xFF252525 },
        { juce::TextEditor::outlineColourId, 0xFF555555 },
        { juce::TextEditor::highlightedTextColourId, 0xFFBBBBBB },
        { juce::TextEditor::textColourId, 0xFFA0A0A0 },
        { juce::Label::backgroundColourId, 0x00000000 },
        { juce::Label::textColourId, 0xFFA0A0A0 },
        { juce::ComboBox::backgroundColourId, 0xFF303030 },
        { juce::ComboBox::outlineColourId, 0xFF555555 },
        { juce::ComboBox::textColourId, 0xFFA0A0A0 },
        { juce::ComboBox::arrowColourId, 0xFF808080 },
        { juce::ListBox::backgroundColourId, 0xFF303030 },
        { juce::ListBox::outlineColourId, 0xFF555555 },
        { juce::ListBox::textColourId, 0xFFA0A0A0 },
        { juce::PopupMenu::backgroundColourId, 0xD0454545 },
        { juce::PopupMenu::textColourId, 0xFFA0A0A0 },
        { juce::PopupMenu::headerTextColourId, 0xFF808000 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFF252525 },
        { juce::PopupMenu::highlightedTextColourId, 0xFF00FF50 },
        { juce::TextButton::buttonColourId, 0xFF303030 },
        { juce::TextButton::buttonOnColourId, 0xFF306030 },
        { juce::TextButton::textColourOffId, 0xFFA0A0A0 },
        { juce::TextButton::textColourOnId, 0xFF80AA80 },
        { juce::ToggleButton::textColourId, 0xFFA0A0A0 },
        { juce::ToggleButton::tickColourId, 0xFF808080 },
        { juce::ScrollBar::thumbColourId, 0xFF505050 },
        { juce::Slider::textBoxOutlineColourId, 0xFF454545 },
        { juce::Slider::textBoxTextColourId, 0xFFA0A0A0 },
        { juce::Slider::backgroundColourId, 0xFF202020 },
        { juce::Slider::textBoxBackgroundColourId, 0xFF202020 },
        { juce::Slider::trackColourId, 0xFF404040 },
        { juce::PropertyComponent::labelTextColourId, 0xFFA0A0A0 },
        { juce::PropertyComponent::backgroundColourId, 0xFF303030 },
        { juce::TextPropertyComponent::backgroundColourId, 0xFF252525 },
        { juce::TextPropertyComponent::textColourId, 0xFFA0A0A0 },
        { juce::TextPropertyComponent::outlineColourId, 0xFF555555 },
        { juce::BooleanPropertyComponent::backgroundColourId, 0xFF303030 },
        { juce::BooleanPropertyComponent::outlineColourId, 0xFF555555 },
        { juce::BubbleComponent::backgroundColourId, 0xEE454545 },
        { juce::BubbleComponent::outlineColourId, 0xFF252525 },
    };

    for (auto& [id, argb] : scheme)
        setColour (id, juce::Colour (argb));
}

TKIV_LOOK::~TKIV_LOOK() = default;

void TKIV_LOOK::acquireDefault()
{
    // Installs itself on the first acquire, and again whenever another look-and-feel has become
    // the default in between; later acquires only add to the count.
    if (default_users++ == 0 || &juce::LookAndFeel::getDefaultLookAndFeel() != this)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (this);
        // Typefaces found before went through another look-and-feel's mapping of "arial".
        juce::Typeface::clearTypefaceCache();
    }
}

void TKIV_LOOK::releaseDefault()
{
    // An extra release with a count of 0 changes nothing.
    if (default_users <= 0)
        return;
    // Resets the default only if it is still this instance, so a look-and-feel installed elsewhere
    // is left in place.
    if (--default_users == 0 && &juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

juce::String TKIV_LOOK::resolveTypefaceName (const juce::String& name)
{
    // Only the family "arial" is remapped, with any capitalisation; every other name passes
    // through unchanged.
    if (! name.equalsIgnoreCase ("arial"))
        return name;

    // The font list is scanned once per process; fonts installed while the program runs are not
    // seen.
    static const bool arialInstalled = juce::Font::findAllTypefaceNames().contains ("Arial", true);
    if (arialInstalled)
        return name;

    static const bool standInInstalled = juce::Font::findAllTypefaceNames().contains (ARIAL_STAND_IN, true);
    // Without either family, the platform's default sans-serif font is used.
    return standInInstalled ? juce::String (ARIAL_STAND_IN) : juce::Font::getDefaultSansSerifFontName();
}

juce::Typeface::Ptr TKIV_LOOK::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    const auto resolved = resolveTypefaceName (name);
    if (resolved != name)
    {
        // The font is copied so the caller's font keeps its original name; only the copy gets the
        // resolved family.
        juce::Font mapped (font);
        mapped.setTypefaceName (resolved);
        return juce::LookAndFeel_V4::getTypefaceForFont (mapped);
    }
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

// ---- buttons --------------------------------------------------------------------------

juce::Font TKIV_LOOK::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Never taller than the button: at scale 1.5 the size is 21, so an 18 px button gets 18.
    return arialFont (juce::jmin (14.0f * scale, (float) buttonHeight));
}

void TKIV_LOOK::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // For a 20 px toggle at scale 1, size = min(15, 15) = 15 and the tick box is 16.5 px square,
    // placed at y = 1.75 so it is centred.
    const float size = juce::jmin (15.0f * scale, (float) button.getHeight() * 0.75f);
    const float tick = size * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tick) * 0.5f, tick, tick,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (size);
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tick) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

// ---- alert windows ----------------------------------------------------------------------

juce::Font TKIV_LOOK::getAlertWindowMessageFont()
{
    return arialFont (14.0f * scale);
}

// ---- popup menus ------------------------------------------------------------------------

void TKIV_LOOK::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    // A rounded fill followed by two outlines drawn at small offsets.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 15.0f);
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4C));
    g.drawRoundedRectangle (1.0f, 1.0f, w, h, 15.0f, 1.0f);
    g.setColour (juce::Colour (0x60202020));
    g.drawRoundedRectangle (-2.0f, -2.0f, w, h, 15.0f, 3.0f);
}

void TKIV_LOOK::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                    const juce::PopupMenu::Options&)
{
    const auto w = (float) width, h = (float) height;
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (juce::Colour (0x80CCCCCC));
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, 8.0f, 1.0f);
    g.setColour (juce::Colour (0x40CCCCCC));
    g.drawRoundedRectangle (1.0f, 1.0f, w, h, 8.0f, 1.0f);
    g.setColour (juce::Colour (0x80202020));
    g.drawRoundedRectangle (-1.0f, -1.0f, w, h, 8.0f, 4.0f);
}

void TKIV_LOOK::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName,
                                                       const juce::PopupMenu::Options&)
{
    // The text takes the top 80 % of the row and is aligned to its bottom: a row 30 px high gives
    // 24.
    const int rowHeight = (int) ((float) area.getHeight() * 0.8f);
    g.setFont (getPopupMenuFont().boldened());

    g.setColour (juce::Colour (0x30202020));
    // A dark copy drawn 2 px right and 2 px lower goes down first, as a shadow under the coloured
    // header text.
    g.drawFittedText (sectionName, area.getX() + 14, area.getY() + 2, area.getWidth() - 16, rowHeight,
                      juce::Justification::bottomLeft, 1);

    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, rowHeight,
                      juce::Justification::bottomLeft, 1);
}

juce::Font TKIV_LOOK::getPopupMenuFont()
{
    return arialFont (16.0f * scale);
}

int TKIV_LOOK::getMenuWindowFlags()
{
    return juce::ComponentPeer::windowHasDropShadow;
}

int TKIV_LOOK::getPopupMenuBorderSize()
{
    // With no border, the custom rows reach the edges of the rounded background.
    return 0;
}

int TKIV_LOOK::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 0;
}

// ---- labels and windows -----------------------------------------------------------------

juce::Font TKIV_LOOK::getLabelFont (juce::Label& label)
{
    // The size is 14 * scale, capped by the label's height and never below 12. At scale 0.5 the 7
    // is raised to 12, even in a label only 10 px tall.
    return arialFont (juce::jmax (12.0f, juce::jmin (14.0f * scale, (float) label.getHeight())));
}

// Both are left empty, so resizable windows draw no corner resizer and no frame.
void TKIV_LOOK::drawCornerResizer (juce::Graphics&, int, int, bool, bool) {}

void TKIV_LOOK::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) {}

// ---- the store's one ----------------------------------------------------------------------

std::unique_ptr<juce::LookAndFeel> makeStoreLook()
{
    return std::make_unique<TKIV_LOOK>();
}

TKIV_LOOK& storeLook (TSOUND_STORE& store)
{
    // The store's look_and_feel must hold an instance made by makeStoreLook; the static_cast does
    // not check the type.
    return static_cast<TKIV_LOOK&> (store.look_and_feel.get());
}
