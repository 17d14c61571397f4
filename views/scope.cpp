// The scope: children, layout of the layers, the side view.
#include "views/scope.h"

#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

// The zoom bars are shared with the layers by pointer. The order of addAndMakeVisible sets the
// stacking: the overlay sits above both layers, and the zoom bars sit above the overlay. The
// colour selector and about panel are added hidden.
SCOPE::SCOPE()
    : store (getSoundStore()),
      resizer (this, &constrainer)
{
    wave_layer.zoom = &zoom;
    overlay.zoom = &zoom;
    overlay.store = store;
    fft_layer.zoom = &zoom;
    fft_layer.zoom_vertical = &zoom_vertical;
    fft_layer.store = store;

    addAndMakeVisible (wave_layer);
    addAndMakeVisible (fft_layer);
    addAndMakeVisible (overlay);
    zoom_vertical.min_span = 16;
    addAndMakeVisible (zoom_vertical);
    addAndMakeVisible (zoom);
    addChildComponent (colour_selector);
    addChildComponent (about);

    wave_layer.setComponentID ("wavform_view");
    fft_layer.setComponentID ("layer_fft");
    overlay.setComponentID ("overlay");
    zoom.setComponentID ("zoom");
    zoom_vertical.setComponentID ("zoom_vertical");
    colour_selector.setComponentID ("color_selector");
    about.setComponentID ("about");
    setOpaque (true);
    resizer.setRepaintsOnMouseActivity (true);
    resizer.setComponentID ("RESIZE");

    colour_selector.on_skin_changed = [this]
    {
        // The toolbar refreshes its cells on the next acting frame; repaint it now.
        relaxedStore (store->refresh_toolbar, 1);
        if (auto* parent = getParentComponent())
            if (auto* bar = parent->findChildWithID ("toolbar"))
                bar->repaint();
        relaxedStore (store->redraw_waves, 1);
        repaintLayers();
    };
    zoom.on_change = [this]
    {
        store->fft.redraw = 1;
        // In scroll mode a zoom change only posts the message; the waves are flagged for redraw
        // and repainted only when not scrolling.
        if (record != nullptr && store->scroll != 0)
            record->message ("For no blurry wavform, disable scroll or reduce loop length instead of zoom ", 1);
        if (store->scroll == 0)
        {
            relaxedStore (store->redraw_waves, 1);
            repaintLayers();
        }
    };
    zoom_vertical.on_change = [this] { store->fft.redraw = 1; };
    resizer.on_double_click = [this] { toggleSideView(); };
}

SCOPE::~SCOPE()
{
    if (record != nullptr)
    {
        // The horizontal and vertical zoom states are written back to the record as span and
        // start.
        record->wave_zoom = { zoom.span, zoom.start };
        record->zoom2 = { zoom_vertical.span, zoom_vertical.start };
    }
}

// Passes the same record pointer to every child that holds one; nothing else changes.
void SCOPE::setRecord (DATA_MANAGER* newRecord)
{
    record = newRecord;
    wave_layer.record = newRecord;
    fft_layer.record = newRecord;
    overlay.record = newRecord;
    zoom.record = newRecord;
    zoom_vertical.record = newRecord;
    colour_selector.record = newRecord;
    about.record = newRecord;
    resizer.record = newRecord;
}

void SCOPE::paint (juce::Graphics& g)
{
    g.fillAll (store->skin_main.getColour (COLOUR_BACKGROUND));
    g.setColour (juce::Colour (0xaa202020));
    // The border is drawn 8 pixels wider than the area, so its right side lies past the area's
    // right edge.
    g.drawRect (area.withWidth (juce::jmax (0, area.getWidth() + 8)).toFloat(), 2.0f);
}

void SCOPE::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    area = { 0, 0, width, height };
    layoutResizeBorder();

    // The side view is open when the window reaches beyond the split bar.
    const auto* top = getTopLevelComponent();
    // The side view counts as open when the top-level window reaches more than 8 pixels past the
    // resizer's right. For example, a window from 0 with width 1200 and a resizer right of 900
    // gives 1200 > 908. The area then loses 8 pixels of width.
    if (top != this && top->getX() + top->getWidth() > resizer.getRight() + 8)
    {
        resizer.side_open = 1;
        area.setWidth (juce::jmax (0, area.getWidth() - 8));
    }
    else
    {
        resizer.side_open = 0;
    }
    last_width = area.getWidth();
    last_height = area.getHeight();

    // Below a width of 500, the selector and about panels start at x 0; otherwise they start at
    // 40% of the width. In both cases they reach down to 95% of the height.
    const int side = width < 500 ? 0 : (int) ((float) width * 0.4f);
    const juce::Rectangle<int> panel (side, area.getY(), juce::jmax (0, area.getRight() - side),
                                      juce::jmax (0, (int) ((float) height * 0.95f) - area.getY()));
    colour_selector.setBounds (panel);
    about.setBounds (panel);

    const bool fullScreen = record != nullptr && record->preset.view.full_screen != 0;
    const float uiScale = record != nullptr ? record->ui_scale : 1.0f;
    // The zoom bar is 20 pixels times the UI scale, and zero in full screen. With height 600 and
    // scale 1.5, the bar is 30 pixels high and the layers end at 570.
    const float zoomHeight = (fullScreen ? 0.0f : 1.0f) * 20.0f * uiScale;
    const int zoomTop = (int) ((float) height - zoomHeight);
    layers_area = area.withBottom (juce::jmax (area.getY(), zoomTop));
    wave_layer.setBounds (layers_area);
    fft_layer.setBounds (layers_area);
    overlay.setBounds (layers_area);

    const juce::Rectangle<int> bar (area.getX(), zoomTop, area.getWidth(), (int) zoomHeight);
    zoom.setBounds (bar);
    zoom_vertical.setTransform ({});
    // The vertical zoom is reset onto the horizontal bar untransformed, and layoutLayers (false)
    // keeps it hidden.
    zoom_vertical.setBounds (bar);

    layoutLayers (false);

    // The split callback runs only while the constrainer reports that a resize is in progress.
    if (constrainer.resizing != 0 && constrainer.on_split_changed)
        constrainer.on_split_changed();
}

// Places the wave and spectrum layers for four cases: no spectrum, spectrum alone, spectrum over
// stacked waves, and a vertical split. Only the split case sets split_present. The overlay's areas
// are read after the layers have been placed. Every call sets meters_visibility_changed.
void SCOPE::layoutLayers (bool placeVerticalZoom)
{
    const auto& fft = store->fft;
    const bool stack = store->view.is_stack != 0;

    if (fft.show_fft == 0)
    {
        store->split_present = 0;
        fft_layer.setVisible (false);
        wave_layer.setBounds (layers_area);
        wave_layer.setVisible (true);
    }
    else if (fft.fft_only != 0)
    {
        store->split_present = 0;
        fft_layer.setBounds (layers_area);
        fft_layer.setOpaque (true);
        fft_layer.setVisible (true);
        wave_layer.setVisible (false);
    }
    else if (stack)
    {
        // The spectrum is drawn over the stacked waveforms.
        store->split_present = 0;
        fft_layer.setBounds (layers_area);
        wave_layer.setBounds (layers_area);
        fft_layer.setOpaque (false);
        fft_layer.setVisible (true);
        wave_layer.setVisible (true);
    }
    else
    {
        // Waveform above, spectrum below; the spectrum keeps at least 50 pixels.
        store->split_present = 1;
        const int h = layers_area.getHeight();
        const int split = waveSplitPixel (h, store->wave_split);
        const int y = layers_area.getY();
        fft_layer.setBounds (layers_area.getX(), y + split, layers_area.getWidth(), juce::jmax (0, h - split));
        fft_layer.setOpaque (true);
        fft_layer.setVisible (true);
        wave_layer.setBounds (layers_area.getX(), y, layers_area.getWidth(), split);
        wave_layer.setVisible (true);
    }

    overlay.wave_area = wave_layer.getBoundsInParent();
    overlay.fft_area = fft_layer.getBoundsInParent();

    // The vertical zoom bar is placed only for a visible spectrum outside stack view, and only
    // when the caller asks for it; otherwise it is hidden.
    if (fft_layer.isVisible() && ! stack && placeVerticalZoom)
        placeVerticalZoomBar();
    else
        zoom_vertical.setVisible (false);

    store->meters_visibility_changed = 1;
}

void SCOPE::placeVerticalZoomBar()
{
    // A bar of spectrum height along the spectrum's right edge, centred vertically.
    zoom_vertical.setVisible (false);
    zoom_vertical.setTransform ({});
    const auto spectrum = fft_layer.getBounds();
    // speed is the spectrum's width over its height, or 1 for a spectrum without height.
    zoom_vertical.speed = spectrum.getHeight() > 0 ? (float) spectrum.getWidth() / (float) spectrum.getHeight() : 1.0f;
    zoom_vertical.setBounds (zoom.getBounds());
    zoom_vertical.setOpaque (false);
    zoom_vertical.vertical = true;

    const int length = spectrum.getHeight();
    const int thickness = zoom.getHeight();
    // The bar is laid out with its centre at the origin, then rotated a quarter turn and moved.
    // For a spectrum {0, 0, 800, 300} with a 20-pixel-thick bar, it ends up covering x 780..800
    // and y 0..300.
    zoom_vertical.setBounds (-length / 2, -thickness / 2, length, thickness);
    const float x0 = (float) (spectrum.getRight() - thickness);
    zoom_vertical.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi)
                                    .translated (x0 + (float) thickness * 0.5f,
                                                 (float) spectrum.getY() + (float) spectrum.getHeight() * 0.5f));
    zoom_vertical.setAlpha (0.75f);
    zoom_vertical.setVisible (true);
}

void SCOPE::layoutResizeBorder()
{
    // The resizer reaches 16 pixels above and below the scope.
    resizer.setBounds (0, -16, juce::jmax (0, getWidth()), getHeight() + 32);
}

int SCOPE::topLevelRight()
{
    const auto* top = getTopLevelComponent();
    return top->getX() + top->getWidth();
}

void SCOPE::setRightEdge (int splitX)
{
    // The resizer and the scope keep their left edges and end at splitX. Where splitX lies left of
    // an edge, that component gets zero width.
    const auto barX = juce::jmin (resizer.getX(), splitX);
    resizer.setBounds (barX, resizer.getY(), juce::jmax (0, splitX - barX), resizer.getHeight());
    const auto scopeX = juce::jmin (getX(), splitX);
    setBounds (scopeX, getY(), juce::jmax (0, splitX - scopeX), getHeight());
}

void SCOPE::applySideWidth()
{
    // Without saved bounds (width under 10), the current bounds are used, narrowed by 10% of the
    // last width. A width of 1000 with last_width 1000 gives 900.
    if (saved_bounds.getWidth() < 10)
        saved_bounds = getBounds().withWidth (juce::jmax (0, getWidth() - (int) ((float) last_width * 0.1f)));

    const int splitX = saved_bounds.getRight();
    setRightEdge (splitX);

    const int right = topLevelRight();
    // The width share is stored only when the top-level window has a positive right edge.
    if (right > 0)
        store->scope_width = scopeWidthShare (right, splitX);
    if (constrainer.on_split_changed)
        constrainer.on_split_changed();
}

void SCOPE::toggleSideView()
{
    const int right = topLevelRight();
    // If the resizer already reaches the top-level right edge, the side view is closed, so this
    // opens it at the saved width. Otherwise the current bounds are saved, the scope is extended
    // to the edge, and the share is set to 1.
    if (resizer.getRight() == right)
    {
        applySideWidth();
        store->meters_panel_open = 1;
        return;
    }
    saved_bounds = getBounds();
    setRightEdge (right);
    store->meters_panel_open = 0;
    store->scope_width = 1.0f;
}

// Repaints the three layers and then the scope itself.
void SCOPE::repaintLayers()
{
    wave_layer.repaint();
    fft_layer.repaint();
    overlay.repaint();
    repaint();
}

void SCOPE::showSkinEditor()
{
    // The selector was added hidden, so this is what brings it on screen.
    colour_selector.setVisible (true);
}
