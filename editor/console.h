// The one-line status and help bar along the bottom of the editor. Views, widgets and
// panels send it text through DATA_MANAGER::on_message (text, level), which the editor
// routes here; it keeps only the last message. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;

class TKIVConsole : public juce::Component
{
public:
    TKIVConsole();

    TSOUND_STORE* store = nullptr;
    juce::Rectangle<int> area;
    int32_t level = 0;  // 0 normal colour, above 0 highlight colour
    juce::String text;
    juce::Colour text_colour = juce::Colour::fromHSV (0.555f, 0.3f, 0.55f, 1.0f);
    juce::Colour highlight_colour = juce::Colour::fromHSV (0.1f, 0.8f, 0.75f, 1.0f);
    juce::Font font { "arial", 12.0f, juce::Font::bold | juce::Font::italic };

    // The routing target of DATA_MANAGER::on_message: keeps the text and repaints.
    void showMessage (const juce::String& newText, int newLevel);

    // The product label shows at the right end while the message leaves room for it.
    bool showsLabel() const noexcept { return text.length() < 120; }
    static juce::String labelText();

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TKIVConsole)
};
