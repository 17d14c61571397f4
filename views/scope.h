// The display area of the editor: owns the waveform, spectrum and overlay layers, the two
// zoom bars, the skin editor and about panels and the split bar, lays them out, decides
// whether the waveform and the spectrum share the height or overlap, and opens or closes
// the side view (the right meters panel). Message thread only.
//
// The editor builds one SCOPE, hands the record to it (setRecord), adds `resizer` to it as
// its last child, sets `toolbar`, installs the KIV_CONT / KIV_RESIZE callbacks and calls
// layoutLayers from its own layout pass; its frame tick repaints through repaintLayers.
#pragma once

#include "engine/data_manager.h"
#include "views/about.h"
#include "views/color_selector.h"
#include "views/layer_fft.h"
#include "views/layer_overlay.h"
#include "views/layer_waves.h"
#include "views/split_bar.h"
#include "views/split_shares.h"
#include "views/zoom_horizontal.h"

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;
class TOOLBAR;

class SCOPE : public juce::Component
{
public:
    SCOPE();
    // Saves both zoom ranges into the record (the next editor restores them).
    ~SCOPE() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The record pointer for the scope and every child that keeps one (layers, zoom bars,
    // skin editor, about panel, split bar). May be null.
    void setRecord (DATA_MANAGER* newRecord);

    // Places the layers inside layers_area for the current display mode and gives the
    // overlay their bounds. With placeVerticalZoom the second zoom bar goes along the
    // spectrum's right edge (rotated, alpha 0.75) when the spectrum shares the view;
    // without it (the scope's own resize) the bar is hidden until the next editor layout.
    void layoutLayers (bool placeVerticalZoom = true);
    void layoutResizeBorder();
    void applySideWidth();
    void toggleSideView();
    void repaintLayers();
    // Shows the skin editor panel (the paint menu's "Edit Skin"); opening it takes the
    // skin's backup for "cancel" and preselects the colour of the current view.
    void showSkinEditor();

    TOOLBAR* toolbar = nullptr;
    juce::Rectangle<int> saved_bounds;
    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    LAYER_WAVES wave_layer;
    LAYER_FFT fft_layer;
    LAYER_OVERLAY overlay;
    ZOOM_HORIZONTAL zoom;
    ZOOM_HORIZONTAL zoom_vertical;
    COLOR_SELECTOR colour_selector;
    ABOUT about;
    KIV_CONT constrainer;
    KIV_RESIZE resizer;
    juce::Rectangle<int> layers_area;
    juce::Rectangle<int> area;
    int last_width = 0;
    int last_height = 0;

private:
    // Gives the split bar and then the scope the width up to splitX, keeping x, y, height.
    void setRightEdge (int splitX);
    int topLevelRight();
    void placeVerticalZoomBar();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SCOPE)
};
