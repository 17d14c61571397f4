// The choice widgets of the settings pages, each bound to an int index into its item list:
//   kiv_combobox  one line "prefix + current item"; a click opens the list as its own menu,
//                 which applies the pick when it closes
//   kiv_listbox   every item in a cell, side by side or stacked
//   kiv_mx        the items in a grid of 4 columns by 3 rows
// They write the index, refresh the caption, then call on_select with the new index.
// An empty item list makes every action a no-op. Message thread only.
#pragma once

#include "widgets/kiv_item_base.h"

class kiv_choice : public kiv_item_base
{
public:
    kiv_choice (juce::String prefix, int32_t* index, juce::StringArray items, std::function<void (int)> onSelect);

    int32_t* index = nullptr;
    juce::StringArray items;
    std::function<void (int)> on_select;
    juce::String prefix;

    juce::String label() const override { return prefix; }
    int current() const noexcept { return readBound (index, -1); }

protected:
    void refreshCaption();
    void fireSelect (int i);
    // index := i, caption refreshed.
    void setIndex (int i);
    // clamp (index - sign (deltaY), 0, count - 1); -1 when there are no items.
    int wheelTarget (float deltaY) const;
};

class kiv_combobox : public kiv_choice
{
public:
    kiv_combobox (juce::String caption, int32_t* index, juce::StringArray items, std::function<void (int)> onSelect);

    // The list's result: r = 0 (dismissed) changes nothing; else the index is r - 1, and a
    // pick inside the list fires on_select, also when it re-picks the current item.
    void applyListResult (int r);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
};

class kiv_listbox : public kiv_choice
{
public:
    kiv_listbox (juce::String caption, int32_t* index, juce::StringArray items, int horizontal,
                 std::function<void (int)> onSelect);

    int horizontal = 1;
    juce::Array<juce::Rectangle<int>> cells;
    int hover_cell = -1;
    bool drag_selects = true;

    // The first item whose cell holds p; -1 for none.
    int cellAt (juce::Point<int> p) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    virtual void layoutCells();
};

class kiv_mx : public kiv_listbox
{
public:
    kiv_mx (juce::String caption, int32_t* index, juce::StringArray items, std::function<void (int)> onSelect);

    int columns = 4;
    int rows = 3;

protected:
    void layoutCells() override;
};
