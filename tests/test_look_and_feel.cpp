// The look-and-feel: colour scheme, font sizes at each scale, menu flags and borders,
// frames and corner resizers that draw nothing, and "arial" resolving to an installed family.
#include "widgets/kiv_look.h"
#include "tests/fixture.h"

#include <gtest/gtest.h>

// Each case pairs a colour id with its full ARGB value, alpha included, so a change in
// transparency fails just like a change in hue. The id is printed in hex on failure to show which
// case broke.
TEST (LookAndFeel, ColourSchemeIsSet)
{
    redirectHome();
    TKIV_LOOK look;
    struct Case { int id; juce::uint32 argb; };
    const Case cases[] = {
        { juce::ResizableWindow::backgroundColourId, 0xFF303030 },
        { juce::AlertWindow::backgroundColourId, 0xFF252525 },
        { juce::Label::backgroundColourId, 0x00000000 },
        { juce::PopupMenu::backgroundColourId, 0xD0454545 },
        { juce::PopupMenu::headerTextColourId, 0xFF808000 },
        { juce::PopupMenu::highlightedTextColourId, 0xFF00FF50 },
        { juce::TextButton::buttonOnColourId, 0xFF306030 },
        { juce::Slider::trackColourId, 0xFF404040 },
        { juce::TextPropertyComponent::outlineColourId, 0xFF555555 },
        { juce::BubbleComponent::backgroundColourId, 0xEE454545 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;
}

TEST (LookAndFeel, FontSizesFollowTheScale)
{
    redirectHome();
    TKIV_LOOK look;
    juce::TextButton button;
    juce::Label label20, label10;
    button.setSize (100, 30);
    label20.setSize (100, 20);
    label10.setSize (100, 10);

    // Menu and alert heights grow linearly with the scale: a 16-point menu font gives 16 × 1.5 =
    // 24 and 16 × 2.5 = 40. The button would reach 14 × 2.5 = 35 but stops at 30, its own height.
    // The 20-high label goes 14 → 20 instead of 21. The 10-high label stays at 12 at every scale.
    struct Case { float scale; float menu, alert, button, label20, label10; };
    const Case cases[] = {
        { 1.0f, 16.0f, 14.0f, 14.0f, 14.0f, 12.0f },
        { 1.5f, 24.0f, 21.0f, 21.0f, 20.0f, 12.0f },
        { 2.5f, 40.0f, 35.0f, 30.0f, 20.0f, 12.0f },   // the button's height caps its font
    };
    for (const auto& c : cases)
    {
        // scale is a plain field set between rows, so one look serves all three cases and each
        // getter must read it at call time.
        look.scale = c.scale;
        EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), c.menu) << c.scale;
        EXPECT_FLOAT_EQ (look.getAlertWindowMessageFont().getHeight(), c.alert) << c.scale;
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, button.getHeight()).getHeight(), c.button) << c.scale;
        EXPECT_FLOAT_EQ (look.getLabelFont (label20).getHeight(), c.label20) << c.scale;
        EXPECT_FLOAT_EQ (look.getLabelFont (label10).getHeight(), c.label10) << c.scale;
    }
    // The font keeps the requested name "arial" even on machines where resolveTypefaceName maps it
    // to another family.
    EXPECT_EQ (look.getPopupMenuFont().getTypefaceName(), "arial");
}

TEST (LookAndFeel, MenusHaveNoBorderButAShadowAndWindowsNoFrame)
{
    redirectHome();
    TKIV_LOOK look;
    // The flags must equal the drop-shadow flag exactly, so any extra window flag fails the check.
    EXPECT_EQ (look.getMenuWindowFlags(), juce::ComponentPeer::windowHasDropShadow);
    EXPECT_EQ (look.getPopupMenuBorderSize(), 0);
    // Both border-size entry points are checked, since either one may be the one asked.
    EXPECT_EQ (look.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 0);

    // The image starts cleared to transparent zero, so after both draws any non-zero pixel means
    // something was painted. ASSERT stops at the first such pixel instead of reporting up to 3600
    // failures.
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    {
        // The inner scope ends the Graphics before the pixels are read back.
        juce::Graphics g (image);
        look.drawCornerResizer (g, 60, 60, true, true);
        look.drawResizableFrame (g, 60, 60, juce::BorderSize<int> (4));
    }
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0u) << x << "," << y;
}

TEST (LookAndFeel, SectionHeadersAreOliveAndSitInTheLowerPartOfTheirRow)
{
    redirectHome();
    TKIV_LOOK look;
    juce::Image image (juce::Image::ARGB, 300, 40, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, 300, 40 }, "HEADER", juce::PopupMenu::Options());
    }
    // A pixel counts as olive when it is nearly opaque, red and green are within 12 of 0x80, and
    // blue is under 12; this allows for antialiased edges. topRows counts olive pixels in the top
    // 10 of the 40 rows.
    int olive = 0, topRows = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 200 && std::abs (c.getRed() - 0x80) < 12 && std::abs (c.getGreen() - 0x80) < 12 && c.getBlue() < 12)
            {
                ++olive;
                topRows += y < 10 ? 1 : 0;
            }
        }
    // More than 20 olive pixels proves the header text was drawn at all. No olive pixel in the top
    // quarter proves it sits low in its row.
    EXPECT_GT (olive, 20);
    EXPECT_EQ (topRows, 0);
}

TEST (LookAndFeel, ArialResolvesToAnInstalledFamily)
{
    redirectHome();
    TKIV_LOOK look;
    // The expectation depends on the machine. "arial" comes back unchanged where Arial is
    // installed, and maps to Liberation Sans where it is not.
    const bool arialInstalled = juce::Font::findAllTypefaceNames().contains ("Arial", true);
    const auto expected = arialInstalled ? juce::String ("arial") : juce::String ("Liberation Sans");

    EXPECT_EQ (TKIV_LOOK::resolveTypefaceName ("arial"), expected);
    // A name other than "arial" passes through as given.
    EXPECT_EQ (TKIV_LOOK::resolveTypefaceName ("Verdana"), "Verdana");

    // Resolution must also keep the requested style: a bold request has to yield the Bold face of
    // the resolved family.
    auto typeface = look.getTypefaceForFont (juce::Font ("arial", 12.0f, juce::Font::bold));
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().equalsIgnoreCase (arialInstalled ? "Arial" : "Liberation Sans"));
    EXPECT_EQ (typeface->getStyle(), "Bold");
}

TEST (LookAndFeel, DefaultIsTakenByTheFirstUserAndHandedBackByTheLast)
{
    redirectHome();
    TKIV_LOOK look;
    // Acquisition is counted. After two acquires the look stays the default until the second
    // release, and the extra third release leaves the count at zero rather than negative.
    look.acquireDefault();
    look.acquireDefault();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
    look.releaseDefault();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
    look.releaseDefault();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), &look);
    look.releaseDefault();   // one release too many changes nothing
    EXPECT_EQ (look.defaultUsers(), 0);
}

TEST (LookAndFeel, TheStoreHoldsItWithoutTheEngineIncludingTheWidgets)
{
    // The engine sits below the widgets, views and editor: none of its files includes theirs.
    const auto engine = juce::File (TRELVIK_TEST_DATA).getParentDirectory().getSiblingFile ("engine");
    // The engine folder is found as a sibling of the test data's parent and searched recursively.
    // The ASSERT keeps a wrong path from passing with no files checked.
    const auto files = engine.findChildFiles (juce::File::findFiles, true, "*.h;*.cpp");
    ASSERT_FALSE (files.isEmpty());
    for (const auto& file : files)
    {
        juce::StringArray lines;
        file.readLines (lines);
        // trimStart catches indented includes too. Only quoted includes that start with one of the
        // three folder prefixes count as a breach.
        for (const auto& line : lines)
            for (auto* above : { "widgets/", "views/", "editor/" })
                EXPECT_FALSE (line.trimStart().startsWith ("#include \"" + juce::String (above)))
                    << file.getFileName() << ": " << line;
    }
}
