// The measurement overlay inside a whole editor, driven by synthetic pointer events in the
// order the framework delivers them (the overlay first, then the editor that tracks every
// child's events): gestures, markers, the dB line, measurement, the value dialog, the
// loudness block and its reset, the peak cross, the write head and the warnings.
#include "tests/editor_fixture.h"
#include "tests/state_fixture.h"
#include "views/overlay_format.h"
#include "views/overlay_readouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using Mods = juce::ModifierKeys;
const Mods LEFT { Mods::leftButtonModifier };
const Mods RIGHT { Mods::rightButtonModifier };
const Mods MIDDLE { Mods::middleButtonModifier };
const Mods NONE {};

// An editor of 960 x 240 at 44.1 kHz and 120 bpm over a 2-beat sweep (44100 samples): the
// overlay is 960 x 169, so pixel x stands for sample x x 45.9375.
struct OverlayRig
{
    TTEST_HOME home = redirectHome();
    std::unique_ptr<TrelvikAudioProcessor> processor = std::make_unique<TrelvikAudioProcessor>();
    TSOUND_STORE& s = *processor->store;
    DATA_MANAGER& record = processor->record;
    std::unique_ptr<TrelvikAudioProcessorEditor> editor = std::make_unique<TrelvikAudioProcessorEditor> (*processor);
    LAYER_OVERLAY& overlay = editor->scope.overlay;
    ZOOM_HORIZONTAL& zoom = editor->scope.zoom;

    OverlayRig()
    {
        s.sample_rate = 44100.0;
        s.sync.index = 3;
        s.sync.beats = 2.0;
        s.dur.samples_per_beat = 22050.0;
        s.dur.seconds_per_beat = 0.5;
        editor->updateFrame();
        s.mouse_active = 0;   // no resize under way, whatever the pointer did while the editor was built
        paint();
    }

    juce::Image paint() { return renderComponent (overlay); }

    juce::MouseEvent event (juce::Point<int> p, Mods mods) { return pointerEvent (overlay, p, mods); }

    void enter (juce::Point<int> p)
    {
        overlay.mouseEnter (event (p, NONE));
        overlay.mouseMove (event (p, NONE));
    }
    void press (juce::Point<int> p, Mods mods = LEFT)
    {
        const auto e = event (p, mods);
        overlay.mouseDown (e);
        editor->mouseDown (e);
    }
    void drag (juce::Point<int> p, Mods mods = LEFT)
    {
        const auto e = event (p, mods);
        overlay.mouseDrag (e);
        editor->mouseDrag (e);
    }
    void release (juce::Point<int> p, Mods mods = LEFT)
    {
        const auto e = event (p, mods);
        overlay.mouseUp (e);
        editor->mouseUp (e);
    }
    void doubleClick (juce::Point<int> p, Mods mods = LEFT) { overlay.mouseDoubleClick (event (p, mods)); }
    void wheel (juce::Point<int> p, float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        overlay.mouseWheelMove (event (p, NONE), w);
    }
};

// What the overlay's buffered image puts on screen now: only the areas repainted since its
// last paint are drawn again, the rest is kept from before.
juce::Image showBuffered (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.getCachedComponentImage()->paint (g);
    return image;
}

// Pixels of the area the overlay drew into: it is transparent, so whatever it drew has alpha.
int drawnPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

juce::AlertWindow* openDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}
}

TEST (OverlayReadout, HoverAtSample22050ShowsItsTimes)
{
    OverlayRig rig;
    rig.enter ({ 480, 60 });
    EXPECT_EQ (rig.overlay.hover_sample, 22050);
    EXPECT_EQ (rig.overlay.ms_text, "  500.00 ms");
    EXPECT_EQ (rig.overlay.beats_text, "  1.00 beats");
    EXPECT_EQ (rig.overlay.smp_text, "  22050 smp");
    EXPECT_EQ (rig.overlay.crosshair, juce::Point<int> (480, 60));
    EXPECT_EQ (rig.record.mouse_inside, 1);
    EXPECT_EQ (rig.record.over_waves, 1);
}

TEST (OverlayReadout, MouseLevelReadsThroughTheKernelWithinTheTrace)
{
    OverlayRig rig;
    // A sweep longer than the trace: the right edge stands beyond its last sample.
    rig.s.sync.beats = 16.0;
    rig.s.dur.samples_per_beat = 200000.0;
    rig.paint();
    for (int i = TRACE_LENGTH - 64; i < TRACE_LENGTH; ++i)
        rig.s.traces[0][2][i] = 0.5f;

    for (int interpolation = 0; interpolation < 6; ++interpolation)
    {
        rig.s.interpolation = interpolation;
        for (uint8_t antialias : { 0, 1 })
        {
            rig.s.antialiasing = antialias;
            rig.enter ({ 959, 60 });
            EXPECT_GT (rig.overlay.hover_sample_exact, (double) TRACE_LENGTH);
            EXPECT_EQ (rig.overlay.level_text, " -6.02 dB") << interpolation << " " << (int) antialias;
        }
    }
    // From the frame tick only after 100 ms of rest.
    rig.s.traces[0][2][TRACE_LENGTH - 1] = 1.0f;
    rig.s.antialiasing = 0;
    rig.overlay.updateMouseLevel (true);
    EXPECT_EQ (rig.overlay.level_text, " -6.02 dB");
    rig.overlay.hover_time -= 200.0;
    rig.overlay.updateMouseLevel (true);
    EXPECT_EQ (rig.overlay.level_text, " 0.00 dB");
}

TEST (Overlay, WheelZoomsAroundTheMouseButNotPastTheMinimumSpan)
{
    OverlayRig rig;
    rig.wheel ({ 480, 60 }, 0.5f);
    EXPECT_NEAR (rig.zoom.start, 0.3, 1e-9);
    EXPECT_NEAR (rig.zoom.end, 0.7, 1e-9);

    rig.zoom.setRange (0.5, 0.5005);   // less than a pixel: the bar widens it to its minimum
    const double minStart = rig.zoom.start, minEnd = rig.zoom.end;
    rig.wheel ({ 480, 60 }, 0.5f);
    EXPECT_NEAR (rig.zoom.start, minStart, 1e-12);
    EXPECT_NEAR (rig.zoom.end, minEnd, 1e-12);
    rig.wheel ({ 480, 60 }, -0.5f);
    EXPECT_GT (rig.zoom.span, 0.0005);
}

TEST (Overlay, RightClickForgetsTheBounceInTheDragAreaAndResetsTheZoomElsewhere)
{
    OverlayRig rig;
    rig.zoom.setRange (0.2, 0.4);
    rig.record.last_bounce_path = "/tmp/bounce.wav";
    rig.press ({ 60, 5 }, RIGHT);
    rig.release ({ 60, 5 }, RIGHT);
    EXPECT_TRUE (rig.record.last_bounce_path.isEmpty());
    EXPECT_EQ (rig.record.drag_armed, 0);
    EXPECT_DOUBLE_EQ (rig.zoom.start, 0.2);

    rig.press ({ 500, 100 }, RIGHT);
    rig.release ({ 500, 100 }, RIGHT);
    EXPECT_EQ (rig.zoom.start, 0.0);
    EXPECT_EQ (rig.zoom.end, 1.0);

    // A left press on a bounce arms the drag-out instead of zooming.
    rig.record.last_bounce_path = "/tmp/bounce.wav";
    rig.press ({ 60, 5 }, LEFT);
    EXPECT_EQ (rig.record.drag_armed, 1);
    EXPECT_EQ (rig.overlay.zooming, 0);
}

TEST (DragOut, ArmedOnlyUntilTheOverlaysButtonIsReleased)
{
    OverlayRig rig;
    rig.zoom.setRange (0.25, 0.75);
    rig.record.last_bounce_path = "/tmp/bounce.wav";
    rig.enter ({ 60, 5 });
    rig.press ({ 60, 5 });
    EXPECT_EQ (rig.record.drag_armed, 1);
    rig.release ({ 60, 5 });   // over the overlay, not the toolbar
    EXPECT_EQ (rig.record.drag_armed, 0);

    // The next left drag in the waveform pans instead of dragging the file out.
    rig.enter ({ 480, 100 });
    rig.press ({ 480, 100 });
    rig.drag ({ 500, 100 });
    rig.drag ({ 520, 100 });
    EXPECT_NEAR (rig.zoom.start, 0.25 - 20.0 / 960.0 * 0.5, 1e-6);
    EXPECT_NEAR (rig.zoom.span, 0.5, 1e-9);
    rig.release ({ 520, 100 });
}

TEST (PanKeepsSpan, PanningIntoAnEdgeStopsThereWithTheSpan)
{
    // A span of 0.2 panned by eight drag events of dx pixels (the first reads the press: no
    // movement). The overlay pans by dx / 960 of the span, against the drag; the zoom bar
    // by dx / 960 of the sweep, with the drag.
    enum class TPATH { overlay, zoom_bar };
    struct Case { const char* name; TPATH path; double start; int dx; double expStart; };
    const Case cases[] = {
        { "overlay into 0",   TPATH::overlay,  0.05, 48,  0.0 },
        { "overlay into 1",   TPATH::overlay,  0.75, -48, 0.8 },
        { "overlay middle",   TPATH::overlay,  0.4,  48,  0.4 - 7.0 * 48.0 / 960.0 * 0.2 },
        { "zoom bar into 0",  TPATH::zoom_bar, 0.05, -10, 0.0 },
        { "zoom bar into 1",  TPATH::zoom_bar, 0.75, 10,  0.8 },
        { "zoom bar middle",  TPATH::zoom_bar, 0.4,  10,  0.4 + 7.0 * 10.0 / 960.0 },
    };
    for (const auto& c : cases)
    {
        OverlayRig rig;
        rig.zoom.setRange (c.start, c.start + 0.2);
        ASSERT_NEAR (rig.zoom.span, 0.2, 1e-6) << c.name;
        if (c.path == TPATH::overlay)
        {
            juce::Point<int> p { 480, 100 };
            rig.enter (p);
            rig.press (p);
            for (int i = 0; i < 8; ++i)
                rig.drag (p += juce::Point<int> (c.dx, 0));
            rig.release (p);
        }
        else
        {
            // The zoom bar first, then the editor that tracks every child's events.
            auto& bar = rig.zoom;
            const juce::Point<int> down = bar.bar.getCentre().toInt();
            auto p = down;
            bar.mouseDown (pointerEvent (bar, p, LEFT));
            rig.editor->mouseDown (pointerEvent (bar, p, LEFT));
            ASSERT_TRUE (bar.bar_active) << c.name;
            for (int i = 0; i < 8; ++i)
            {
                p += juce::Point<int> (c.dx, 0);
                bar.mouseDrag (pointerEvent (bar, p, LEFT, down));
                rig.editor->mouseDrag (pointerEvent (bar, p, LEFT, down));
            }
            bar.mouseUp (pointerEvent (bar, p, LEFT, down));
            rig.editor->mouseUp (pointerEvent (bar, p, LEFT, down));
        }
        EXPECT_NEAR (rig.zoom.span, 0.2, 1e-6) << c.name;
        EXPECT_NEAR (rig.zoom.end - rig.zoom.start, 0.2, 1e-6) << c.name;
        EXPECT_NEAR (rig.zoom.start, c.expStart, 1e-4) << c.name;
    }
}

TEST (Overlay, LeftDragPansAndZoomsAndTheWavesDrawReducedMeanwhile)
{
    OverlayRig rig;
    rig.zoom.setRange (0.25, 0.75);
    rig.enter ({ 480, 100 });
    rig.press ({ 480, 100 });
    EXPECT_EQ (rig.overlay.zooming, 1);
    rig.drag ({ 500, 100 });   // the tracker still holds the press: no movement yet
    rig.drag ({ 520, 100 });   // 20 pixels right of the last event: pans left by 20 / 960 of the span
    EXPECT_EQ (rig.s.measuring, 1);
    EXPECT_NEAR (rig.zoom.start, 0.25 - 20.0 / 960.0 * 0.5, 1e-6);
    EXPECT_NEAR (rig.zoom.span, 0.5, 1e-9);

    rig.s.redraw_waves = 0;
    rig.release ({ 520, 100 });
    EXPECT_EQ (rig.s.measuring, 0);
    EXPECT_EQ (rig.s.redraw_waves, 1);

    // Mostly downwards: zooms in.
    rig.press ({ 480, 20 });
    for (int y = 30; y <= 110; y += 10)
        rig.drag ({ 480, y });
    EXPECT_LT (rig.zoom.span, 0.5);
    rig.release ({ 480, 110 });
}

TEST (Overlay, ShiftDragRollsWithNegativeFractionsWrappingAndMiddleDragScales)
{
    OverlayRig rig;
    rig.press ({ 480, 100 }, LEFT.withFlags (Mods::shiftModifier));
    EXPECT_EQ (rig.overlay.rolling, 1);
    rig.drag ({ 470, 100 }, LEFT.withFlags (Mods::shiftModifier));
    rig.drag ({ 460, 100 }, LEFT.withFlags (Mods::shiftModifier));
    EXPECT_NEAR (rig.s.roll, 1.0 - 10.0 / 960.0, 1e-6);
    rig.drag ({ 0, 100 }, LEFT.withFlags (Mods::shiftModifier));
    EXPECT_EQ (rig.s.roll, 0.0f);
    rig.release ({ 0, 100 });
    EXPECT_EQ (rig.overlay.rolling, 0);

    int repaints = 0;
    rig.overlay.on_repaint = [&repaints] { ++repaints; };
    rig.press ({ 480, 100 }, MIDDLE);
    rig.drag ({ 480, 100 }, MIDDLE);
    rig.drag ({ 480, 122 }, MIDDLE);
    rig.drag ({ 480, 122 }, MIDDLE);   // reads the 22 pixels down of the last event: 0.1 x 5 x 0.25 smaller
    EXPECT_FLOAT_EQ (rig.s.view.scale, 0.875f);
    for (int y = 200; y < 4000; y += 200)
        rig.drag ({ 480, y }, MIDDLE);
    EXPECT_FLOAT_EQ (rig.s.view.scale, 0.2f);
    EXPECT_EQ (rig.overlay.scaling, 1);
    EXPECT_GT (repaints, 0);
    rig.release ({ 480, 4000 }, MIDDLE);
    EXPECT_EQ (rig.overlay.scaling, 0);
}

TEST (Overlay, MarkersClampAndLandInTheStateBlock)
{
    OverlayRig rig;
    rig.s.show_ref_time_lines = 1;
    rig.paint();
    ASSERT_EQ (rig.overlay.marker_a_x, 240);
    ASSERT_EQ (rig.overlay.marker_b_x, 720);

    rig.enter ({ 241, 50 });
    rig.press ({ 241, 50 });
    EXPECT_EQ (rig.overlay.dragging_marker_a, 1);
    rig.drag ({ 2000, 50 });
    EXPECT_FLOAT_EQ (rig.overlay.marker_a, 0.99f);
    EXPECT_FLOAT_EQ (rig.record.preset.view.marker_a, 0.99f);
    rig.drag ({ -50, 50 });
    EXPECT_FLOAT_EQ (rig.overlay.marker_a, 0.0f);
    EXPECT_FLOAT_EQ (rig.record.preset.view.marker_a, 0.0f);
    rig.drag ({ 480, 50 });
    rig.release ({ 480, 50 });
    EXPECT_FLOAT_EQ (rig.record.preset.view.marker_a, 0.5f);

    // Marker B through the zoom range, and no marker grabbed beyond 3 pixels.
    rig.zoom.setRange (0.5, 1.0);
    rig.paint();
    EXPECT_EQ (rig.overlay.marker_b_x, 480);
    rig.press ({ 484, 50 });
    EXPECT_EQ (rig.overlay.dragging_marker_b, 0);
    rig.release ({ 484, 50 });
    rig.press ({ 482, 50 });
    rig.drag ({ 960, 50 });
    EXPECT_FLOAT_EQ (rig.record.preset.view.marker_b, 0.99f);
    rig.release ({ 960, 50 });
}

TEST (Overlay, DbLineDragKeepsTheLastFiniteLevelAndTheCap)
{
    OverlayRig rig;
    rig.s.show_ref_db_lines = 1;
    rig.overlay.setDbLine (-6.02f);
    rig.paint();
    EXPECT_NEAR (rig.overlay.db_line.y_top, 84.5f - 42.25f, 0.05f);

    rig.enter ({ 300, 42 });
    rig.press ({ 300, 42 });
    ASSERT_EQ (rig.overlay.dragging_db_line, 1);
    rig.drag ({ 300, 21 });
    EXPECT_NEAR (rig.overlay.db_line.db, 20.0f * std::log10 (1.0f - 2.0f * 21.0f / 169.0f), 1e-3);
    EXPECT_EQ (rig.record.preset.view.db_line, rig.overlay.db_line.db);

    // A scale that puts y = 0 beyond +12 dB: the cap applies on the drag too.
    rig.s.view.scale = 0.2f;
    rig.paint();
    rig.drag ({ 300, -40 });
    EXPECT_EQ (rig.overlay.db_line.db, 12.0f);
    EXPECT_EQ (rig.overlay.db_line.label, "12.00");
    EXPECT_EQ (rig.record.preset.view.db_line, 12.0f);
    EXPECT_TRUE (std::isfinite (rig.overlay.db_line.gain));

    // A flat scale (no height) gives no level: the line keeps the last one.
    rig.record.dirty_region.full_scale_low_y = rig.record.dirty_region.full_scale_high_y = 50.0f;
    rig.drag ({ 300, 10 });
    EXPECT_EQ (rig.overlay.db_line.db, 12.0f);
    rig.release ({ 300, 10 });
    EXPECT_EQ (rig.overlay.dragging_db_line, 0);
}

TEST (Measurement, CtrlDragMeasuresAndAltZoomsToTheSpan)
{
    OverlayRig rig;
    rig.enter ({ 240, 40 });
    rig.press ({ 240, 40 }, LEFT.withFlags (Mods::ctrlModifier));
    EXPECT_EQ (rig.overlay.measuring, 1);
    EXPECT_EQ (rig.overlay.zoom_to_measure, 0);
    rig.drag ({ 480, 80 }, LEFT.withFlags (Mods::ctrlModifier));
    EXPECT_EQ (rig.overlay.measure_rect, juce::Rectangle<float> (240.0f, 40.0f, 240.0f, 40.0f));
    rig.paint();
    EXPECT_FLOAT_EQ (rig.overlay.zoom_from, 0.25f);
    EXPECT_FLOAT_EQ (rig.overlay.zoom_to, 0.5f);
    rig.release ({ 480, 80 }, LEFT.withFlags (Mods::ctrlModifier));
    EXPECT_EQ (rig.overlay.measuring, 0);
    EXPECT_EQ (rig.zoom.start, 0.0);

    // Dragged leftwards the rectangle still starts at the smaller x; ALT zooms to it on release.
    rig.press ({ 480, 40 }, LEFT.withFlags (Mods::altModifier));
    EXPECT_EQ (rig.overlay.zoom_to_measure, 1);
    rig.drag ({ 240, 20 }, LEFT.withFlags (Mods::altModifier));
    EXPECT_EQ (rig.overlay.measure_rect, juce::Rectangle<float> (240.0f, 20.0f, 240.0f, 20.0f));
    const auto image = rig.paint();
    // The shading outside the span darkens it; inside it does not.
    EXPECT_GT (image.getPixelAt (100, 150).getAlpha(), 0);
    rig.release ({ 240, 20 }, LEFT.withFlags (Mods::altModifier));
    EXPECT_NEAR (rig.zoom.start, 0.25, 1e-6);
    EXPECT_NEAR (rig.zoom.end, 0.5, 1e-6);
}

TEST (AltZoomAtRelease, ZoomsToTheMeasuredSpanWithNoPaintBetween)
{
    // A fresh editor each time: nothing was measured or painted with a measurement before.
    struct Case { const char* name; double start, end; int from, to; double expStart, expEnd; };
    const Case cases[] = {
        { "whole sweep shown",         0.0, 1.0, 240, 480, 0.25, 0.5 },
        { "second half, dragged left", 0.5, 1.0, 480, 0,   0.5,  0.75 },
    };
    const auto alt = LEFT.withFlags (Mods::altModifier);
    for (const auto& c : cases)
    {
        OverlayRig rig;
        rig.zoom.setRange (c.start, c.end);
        rig.enter ({ c.from, 40 });
        rig.press ({ c.from, 40 }, alt);
        rig.drag ({ c.to, 80 }, alt);
        rig.release ({ c.to, 80 }, alt);
        EXPECT_NEAR (rig.zoom.start, c.expStart, 1e-6) << c.name;
        EXPECT_NEAR (rig.zoom.end, c.expEnd, 1e-6) << c.name;
    }
}

TEST (CrosshairLeaves, TheAreaLeftIsRepaintedInTheBufferedImage)
{
    OverlayRig rig;
    rig.s.fft.show_fft = 1;
    rig.s.refresh_layout = 1;
    rig.editor->updateFrame();
    const auto waves = rig.overlay.wave_area, spectrum = rig.overlay.fft_area;
    ASSERT_FALSE (spectrum.isEmpty());

    struct Case { const char* name; juce::Point<int> from, to; };
    const Case cases[] = {
        { "waveform to spectrum", { 480, waves.getCentreY() }, { 480, spectrum.getCentreY() } },
        { "spectrum to waveform", { 480, spectrum.getCentreY() }, { 480, waves.getCentreY() } },
    };
    for (const auto& c : cases)
    {
        rig.enter (c.from);
        // The horizontal crosshair line, left of the read-outs beside the mouse.
        const juce::Rectangle<int> line { 20, c.from.y, 180, 1 };
        ASSERT_GT (drawnPixels (showBuffered (rig.overlay), line), 100) << c.name;

        rig.overlay.mouseMove (rig.event (c.to, NONE));
        EXPECT_EQ (drawnPixels (showBuffered (rig.overlay), line), 0) << c.name;
    }
}

TEST (PeakHoldExpires, EverySweepModeStartsTheExpiredHoldsDecaying)
{
    struct Case { const char* name; int sync; uint8_t freeHz; uint8_t spectrumAlone; };
    const Case cases[] = {
        { "2 beats (the band)",       3, 0, 0 },
        { "1/16 beat, optimize off",  0, 0, 0 },
        { "1/8 beat, optimize off",   1, 0, 0 },
        { "free Hz at 50 Hz",         3, 1, 0 },
        { "spectrum shown alone",     3, 0, 1 },
    };
    for (const auto& c : cases)
    {
        OverlayRig rig;
        auto& s = rig.s;
        s.sync.index = c.sync;
        s.sync.beats = s.sync.durations[c.sync];
        s.optimize_fast_syncs = 0;
        s.free_hz_mode = c.freeHz;
        s.free_hz = 50.0f;
        s.fft.show_fft = s.fft.fft_only = c.spectrumAlone;
        s.show_true_peaks = 1;
        ASSERT_EQ (rig.editor->active, 1) << c.name;

        const int shown = s.view.selected_position;
        TPEAK* holds[] = { &s.dsp.peak_sum, &s.dsp.peaks[shown], &s.dsp.true_peak_sum, &s.dsp.true_peaks[shown] };
        const auto frameAt = [&] (double sweeps)
        {
            rig.record.beat_position = sweeps * s.sync.beats;
            rig.editor->updateFrame();
        };
        frameAt (2.25);
        for (auto* hold : holds)
        {
            hold->hold_expired = 1;
            hold->decaying = 0;
        }
        frameAt (2.75);   // still the same sweep: the holds wait for the next one
        for (auto* hold : holds)
            EXPECT_EQ (hold->decaying, 0) << c.name;
        frameAt (3.25);
        for (auto* hold : holds)
            EXPECT_EQ (hold->decaying, 1) << c.name;
    }
}

TEST (Overlay, DoubleClicksToggleTheSpectrumAndFullScreen)
{
    OverlayRig rig;
    rig.enter ({ 480, 60 });
    rig.s.refresh_layout = rig.s.refresh_toolbar = 0;
    rig.doubleClick ({ 480, 60 });
    EXPECT_EQ (rig.s.fft.show_fft, 1);
    EXPECT_EQ (rig.s.refresh_layout, 1);
    EXPECT_EQ (rig.s.refresh_toolbar, 1);

    // Over the spectrum part the second click toggles the spectrum alone.
    rig.editor->updateFrame();
    rig.enter ({ 480, 160 });
    ASSERT_EQ (rig.overlay.over_fft, 1);
    rig.doubleClick ({ 480, 160 });
    EXPECT_EQ (rig.s.fft.fft_only, 1);

    const int height = rig.editor->getHeight();
    rig.doubleClick ({ 480, 60 }, LEFT.withFlags (Mods::ctrlModifier));
    EXPECT_EQ (rig.record.preset.view.full_screen, 1);
    EXPECT_EQ (std::abs (rig.editor->getHeight() - height), 1);
    EXPECT_EQ (rig.editor->toolbar.isVisible(), false);
    rig.doubleClick ({ 480, 60 }, LEFT.withFlags (Mods::ctrlModifier));
    EXPECT_EQ (rig.record.preset.view.full_screen, 0);
    EXPECT_EQ (rig.editor->getHeight(), height);

    // Only the left button double-clicks.
    rig.doubleClick ({ 480, 60 }, RIGHT.withFlags (Mods::ctrlModifier));
    EXPECT_EQ (rig.record.preset.view.full_screen, 0);
}

TEST (Overlay, AskValueAppliesClampedCancelKeepsAndClosesWithTheOverlay)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    OverlayRig rig;
    rig.s.show_ref_db_lines = 1;
    rig.paint();

    // A double click on the dB line asks for its value.
    rig.enter ({ 300, 42 });
    rig.doubleClick ({ 300, 42 });
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Enter Db value:");
    EXPECT_EQ (dialog->getTextEditorContents ("text"), "-6");
    juce::StringArray buttons;
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button->getButtonText());
    EXPECT_EQ (buttons.joinIntoString ("|"), "Apply|Cancel");
    dialog->getTextEditor ("text")->setText ("20");
    dialog->exitModalState (1);
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_EQ (rig.overlay.db_line.db, 12.0f);
    EXPECT_EQ (rig.record.preset.view.db_line, 12.0f);

    // Cancel answers nothing (-1 stays).
    struct Case { const char* typed; int button; double answer; };
    for (const auto& c : { Case { "text", 1, 0.0 }, Case { "60", 0, -1.0 }, Case { "60", 1, 60.0 } })
    {
        double answer = -1.0;
        rig.overlay.askValue ("Enter position 0-100%:", 25.0, 0.0, 100.0, [&answer] (double v) { answer = v; });
        dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("text")->setText (c.typed);
        dialog->exitModalState (c.button);
        EXPECT_TRUE (runUntilNoModal());
        EXPECT_DOUBLE_EQ (answer, c.answer) << c.typed;
    }

    // The host closes the editor while the dialog is open: the dialog goes with it and the
    // answer goes nowhere.
    bool answered = false;
    rig.overlay.askValue ("Enter Db value:", 0.0, -24.0, 12.0, [&answered] (double) { answered = true; });
    ASSERT_NE (openDialog(), nullptr);
    rig.editor.reset();
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_FALSE (answered);
}

TEST (OverlayCancel, CancelKeepsWhatARestoreWroteMeanwhileAndApplyStillWritesTheAnswer)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    enum { DB_LINE, MARKER_A, MARKER_B };
    constexpr int APPLY = 1, CANCEL = 0;
    struct Case { const char* what; int value; int button; juce::Point<int> click; const char* typed; float expected; };
    // Before: the line at -6 dB (y 42 and 127), markers at 25 % and 75 % (x 240 and 720);
    // restored meanwhile: -12 dB, 10 %, 90 %.
    const Case cases[] = {
        { "dB line, Cancel", DB_LINE, CANCEL, { 300, 42 }, "-3", -12.0f },
        { "dB line, Apply", DB_LINE, APPLY, { 300, 42 }, "-3", -3.0f },
        { "marker A, Cancel", MARKER_A, CANCEL, { 240, 84 }, "40", 0.1f },
        { "marker A, Apply", MARKER_A, APPLY, { 240, 84 }, "40", 0.4f },
        { "marker B, Cancel", MARKER_B, CANCEL, { 720, 84 }, "40", 0.9f },
        { "marker B, Apply", MARKER_B, APPLY, { 720, 84 }, "40", 0.4f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OverlayRig rig;
        rig.s.show_ref_db_lines = 1;
        rig.s.show_ref_time_lines = 1;
        rig.paint();
        ASSERT_EQ (rig.overlay.marker_a_x, 240);
        ASSERT_EQ (rig.overlay.marker_b_x, 720);

        auto block = blockOf (hostSave (*rig.processor));
        block.view.db_line = -12.0f;
        block.view.marker_a = 0.1f;
        block.view.marker_b = 0.9f;
        auto stored = [] (const TPRESET_VIEW& v, int value) { return value == DB_LINE ? v.db_line : value == MARKER_A ? v.marker_a : v.marker_b; };

        answerModalLater (c.button, [&rig, &block, &c] (juce::Component& dialog)
        {
            hostRestore (*rig.processor, block);
            typeInto (dialog, c.typed);
        });
        rig.enter (c.click);
        rig.doubleClick (c.click);
        EXPECT_TRUE (runUntilNoModal());

        EXPECT_FLOAT_EQ (stored (rig.record.preset.view, c.value), c.expected);
        EXPECT_FLOAT_EQ (stored (blockOf (hostSave (*rig.processor)).view, c.value), c.expected);
    }
}

TEST (LoudnessBox, PlacedBySettingAndADoubleClickAsksEveryMeterToReset)
{
    OverlayRig rig;
    rig.s.dsp.show_lufs = 1;
    lufs_placement = 0;
    rig.paint();
    const auto bottom = rig.overlay.loudness_box;
    const float fh = rig.s.fonts.font_12.getHeight();
    EXPECT_EQ (bottom.getY(), (float) (int) (169.0f - 8.2f * fh - 10.0f));
    EXPECT_EQ (bottom.getRight(), 950.0f);

    lufs_placement = 1;
    rig.s.meters_split = 0.5f;
    rig.paint();
    EXPECT_EQ (rig.overlay.loudness_box.getY(), 84.0f);

    // The meters are the audio threads': the double click only raises their requests.
    auto& dsp = rig.s.dsp;
    std::vector<float> block (4410);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / 44100.0);
    const float* channels[] = { block.data(), block.data() };
    ASSERT_TRUE (dsp.loudness[3].prepareToPlay (44100.0, 2, 4410, 20));
    for (int i = 0; i < 10; ++i)
        dsp.loudness[3].processBlock (channels, 2, 4410);
    const float momentary = dsp.loudness[3].getMomentary();
    ASSERT_GT (momentary, -300.0f);

    rig.doubleClick (rig.overlay.loudness_box.getCentre().toInt());
    EXPECT_TRUE (dsp.loudness_sum.reset_request.pending());
    for (auto& meter : dsp.loudness)
        EXPECT_TRUE (meter.reset_request.pending());
    EXPECT_EQ (dsp.loudness[3].getMomentary(), momentary);   // untouched by the message thread

    dsp.loudness[3].processBlock (channels, 2, 0);            // the audio thread's next block
    EXPECT_FALSE (dsp.loudness[3].reset_request.pending());
    EXPECT_EQ (dsp.loudness[3].getMomentary(), -300.0f);
    EXPECT_EQ (rig.s.fft.show_fft, 0);                        // the click did nothing else
}

TEST (OverlayReadout, PeakCrossOnlyInItsConditions)
{
    OverlayRig rig;
    auto& peak = rig.s.dsp.peak_sum;
    peak.peak = 0.5;
    peak.sign = -1.0;
    peak.index = 11025;

    struct Case { const char* name; uint8_t cross; int channel; uint8_t fft_only; int view; uint8_t free_hz; bool visible; };
    const Case cases[] = {
        { "shown",            1, 2, 0, 0, 0, true },
        { "option off",       0, 2, 0, 0, 0, false },
        { "channel L",        1, 0, 0, 0, 0, false },
        { "spectrum alone",   1, 2, 1, 0, 0, false },
        { "layers use sum",   1, 2, 0, 1, 0, true },
        { "free Hz mode",     1, 2, 0, 0, 1, false },
    };
    for (const auto& c : cases)
    {
        rig.s.show_peak_cross = c.cross;
        rig.s.channel_mode = c.channel;
        rig.s.fft.show_fft = c.fft_only;
        rig.s.fft.fft_only = c.fft_only;
        rig.s.view.setMode (c.view);
        rig.s.free_hz_mode = c.free_hz;
        rig.overlay.updatePeakCross();
        rig.paint();   // the drawing recomputes it, free-Hz mode included
        EXPECT_EQ (rig.overlay.peak_cross_visible == 1, c.visible) << c.name;
    }

    rig.s.free_hz_mode = 0;
    rig.s.view.setMode (0);
    rig.s.show_peak_cross = 1;
    rig.s.channel_mode = 2;
    rig.s.fft.show_fft = rig.s.fft.fft_only = 0;
    rig.overlay.updatePeakCross();
    EXPECT_EQ (rig.overlay.peak_cross_x, 240);
    EXPECT_EQ (rig.overlay.peak_cross_y, 126);   // -0.5, signed: below the centre of 169 pixels
    EXPECT_EQ (rig.overlay.peak_cross_area, juce::Rectangle<int> (235, 121, 10, 10));
    const auto image = rig.paint();
    EXPECT_GT (countPixels (image, rig.overlay.peak_cross_area, rig.s.skin_main.getColour (COLOUR_PEAK_CROSS)), 8);

    // No sweep: no place for the cross, and no division by zero.
    rig.record.dirty_region.sweep_samples = 0.0;
    rig.overlay.updatePeakCross();
    EXPECT_EQ (rig.overlay.peak_cross_x, -100);
}

TEST (Overlay, PlayPositionFollowsTheSongPositionThroughTheZoom)
{
    OverlayRig rig;
    struct Case { double beat; double start, end; uint8_t scroll; float x; };
    const Case cases[] = {
        { 0.5, 0.0, 1.0, 0, 240.0f },    // a quarter of a 2-beat sweep
        { 2.5, 0.0, 1.0, 0, 240.0f },    // the next sweep
        { 1.0, 0.25, 0.75, 0, 480.0f },
        { 0.5, 0.25, 0.75, 1, 240.0f },  // scroll mode ignores the zoom
        { 0.5, 0.4, 0.4, 0, 0.0f },      // no range: no NaN
    };
    for (const auto& c : cases)
    {
        rig.zoom.start = c.start;
        rig.zoom.end = c.end;
        rig.zoom.span = c.end - c.start;
        rig.s.scroll = c.scroll;
        rig.record.beat_position = c.beat;
        rig.overlay.updatePlayPosition();
        EXPECT_NEAR (rig.record.dirty_region.play_x, c.x, 1e-3) << c.beat << " " << c.start;
    }
}

TEST (Overlay, WarningsForALargeBlockTooManyInstancesAndALongSweep)
{
    OverlayRig rig;
    const auto warnings = rig.s.skin_main.getColour (COLOUR_WARNINGS);
    const auto centre = juce::Rectangle<int> (0, 60, 960, 50);
    EXPECT_EQ (countPixels (rig.paint(), centre, warnings, 0), 0);

    // A sweep past the trace length: the warning over the display.
    rig.s.sync.beats = 16.0;
    rig.s.dur.samples_per_beat = 70000.0;
    EXPECT_GT (countPixels (rig.paint(), centre, warnings), 20);
    rig.s.sync.beats = 2.0;
    rig.s.dur.samples_per_beat = 22050.0;

    // A host block above 4096: only the warning on dark grey.
    rig.record.block_too_large = 1;
    rig.record.oversized_block_size = 8192;
    rig.s.dsp.show_lufs = 1;
    const auto image = rig.paint();
    EXPECT_GT (countPixels (image, image.getBounds(), juce::Colour (0xff303030), 0), 960 * 169 * 9 / 10);
    EXPECT_GT (countPixels (image, centre, warnings), 20);
    EXPECT_EQ (blockTooLargeText (8192, 44100.0),
               "! Maximum ASIO buffer size is 4096 samples (92.9 ms) ! Reduce your asio size in daw preferences. "
               "Current: 8192 samples (185.8 ms)");
    EXPECT_EQ (tooManyInstancesText(), "Maximum numer of instances (128) reached...");
    EXPECT_EQ (bufferLimitText(), "warning, reached max lengh of buffer: 960000 samples");
}

TEST (OverlayReadout, ValueBoxShrinksWithoutALevelAndVanishesWithNoEntries)
{
    OverlayRig rig;
    struct Case { const char* name; int view; bool entries; int filledRows; };
    // 84 x 60 at text scale 1.2; the layers view has no level line: 10 x 1.2 rows less.
    const Case cases[] = { { "sum", 0, true, 60 }, { "layers", 1, true, 48 }, { "no entries", 0, false, 0 } };
    for (const auto& c : cases)
    {
        rig.s.view.setMode (c.view);
        for (auto& entry : rig.s.values_show)
            entry = c.entries ? 1 : 0;
        rig.enter ({ 300, 120 });
        const auto image = rig.paint();
        const auto box = rig.overlay.value_box;
        ASSERT_EQ (box, juce::Rectangle<int> (867, 24, 84, 60)) << c.name;
        const auto below = box.withTop (box.getY() + c.filledRows);
        EXPECT_EQ (drawnPixels (image, below.reduced (3, 0)), 0) << c.name;
        if (c.filledRows > 0)
            EXPECT_GT (drawnPixels (image, box.withHeight (c.filledRows).reduced (6)), 2000) << c.name;
    }
}

TEST (ValueBoxLines, TheBoxHoldsTheLinesItShows)
{
    // 84 x 60 at text scale 1.2, 12 rows a line; the layers view has no level text, which
    // takes a line off only where "ball db" would have shown it.
    OverlayRig rig;
    struct Case { const char* name; int view; uint8_t entries[4]; int lines; };
    const Case cases[] = {
        { "sum, all four",              0, { 1, 1, 1, 1 }, 4 },
        { "layers, all four",           1, { 1, 1, 1, 1 }, 3 },
        { "sum, ball db off",           0, { 0, 1, 1, 1 }, 3 },
        { "layers, ball db off",        1, { 0, 1, 1, 1 }, 3 },
        { "layers, smp alone",          1, { 0, 0, 0, 1 }, 1 },
        { "layers, ball db alone",      1, { 1, 0, 0, 0 }, 0 },
    };
    for (const auto& c : cases)
    {
        rig.s.view.setMode (c.view);
        std::copy (std::begin (c.entries), std::end (c.entries), std::begin (rig.s.values_show));
        rig.enter ({ 300, 120 });
        const auto image = rig.paint();
        EXPECT_EQ (valueBoxLines (rig.s.values_show, rig.overlay.level_text.isEmpty()), c.lines) << c.name;
        const auto box = rig.overlay.value_box;
        const int filledRows = c.lines == 0 ? 0 : 60 - (4 - c.lines) * 12;
        EXPECT_EQ (drawnPixels (image, box.withTop (box.getY() + filledRows).reduced (3, 0)), 0) << c.name;
        const auto inside = box.withHeight (filledRows).reduced (6);
        if (filledRows > 0)
            EXPECT_EQ (drawnPixels (image, inside), inside.getWidth() * inside.getHeight()) << c.name;
    }
}

TEST (OverlayReadout, SpectrogramLevelBesideTheRestingMouseReportedForTheFrameTick)
{
    // Over a spectrogram shown alone the overlay writes its level under the mouse; the frame
    // tick repaints that box while the image scrolls. Nothing to repaint where no level is written.
    OverlayRig rig;
    rig.s.fft.show_fft = 1;
    rig.s.fft.fft_only = 1;
    rig.s.fft.spectro.show = 1;
    rig.s.fft.spectro.scroll = 1;
    struct Case { const char* name; int view; uint8_t only; bool shown; };
    const Case cases[] = {
        { "sum view, spectrogram alone", 0, 1, true },
        { "sound view, spectrogram alone", 3, 1, true },
        { "layers view, spectrogram alone: no level text", 1, 1, false },
        { "curves over the spectrogram: the level is the pointer's height", 0, 0, false },
    };
    for (const auto& c : cases)
    {
        rig.s.view.setMode (c.view);
        rig.s.fft.spectro.only = c.only;
        rig.enter ({ 300, 100 });
        ASSERT_EQ (rig.overlay.over_fft, 1) << c.name;
        rig.paint();
        EXPECT_EQ (rig.overlay.spectroReadoutShown(), c.shown) << c.name;
        if (c.shown)
        {
            EXPECT_TRUE (rig.overlay.spectro_readout_box.contains (rig.overlay.label_box)) << c.name;
            EXPECT_TRUE (rig.overlay.spectro_readout_box.contains (rig.overlay.db_text_box)) << c.name;
        }
    }

    rig.s.view.setMode (0);
    rig.s.fft.spectro.only = 1;
    rig.enter ({ 300, 100 });
    rig.paint();
    ASSERT_TRUE (rig.overlay.spectroReadoutShown());
    rig.overlay.mouseExit (rig.event ({ 300, 100 }, NONE));
    EXPECT_FALSE (rig.overlay.spectroReadoutShown());
}

TEST (OverlayReadout, OutlinedTextKeptFromFrameToFrameDrawsWhatStrokingItGives)
{
    // The outlined text as stroking and filling its glyph outline draws it, each time anew.
    const auto reference = [] (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, text, (float) area.getX() + 1.0f, (float) area.getY() + 1.0f,
                              (float) area.getWidth() - 1.0f, (float) area.getHeight() - 1.0f, juce::Justification::topLeft, 2, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        const juce::Colour outline (0xC0102030);
        const auto half = [] (juce::Colour c) { return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * 0.5f))); };
        g.setColour (outline);
        g.strokePath (path, stroke);
        g.setColour (half (outline));
        g.strokePath (path, stroke, juce::AffineTransform::translation (1.0f, 1.0f));
        g.setColour (half (outline.contrasting (1.0f)));
        g.fillPath (path);
        g.setColour (juce::Colours::yellow);
        g.fillPath (path);
    };
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);
    // The same text twice (the second from what was kept), another text in the same box,
    // and the first again in another box.
    struct Step { const char* text; juce::Rectangle<int> area; };
    for (const auto& step : { Step { "-6.02 dB", { 10, 10, 80, 30 } }, Step { "-6.02 dB", { 10, 10, 80, 30 } },
                              Step { "-12.50 dB", { 10, 10, 80, 30 } }, Step { "-6.02 dB", { 14, 12, 80, 30 } } })
    {
        juce::Image drawn (juce::Image::RGB, 100, 50, true), expected (juce::Image::RGB, 100, 50, true);
        {
            juce::Graphics g (drawn);
            drawOutlinedText (g, step.text, step.area, juce::Colours::yellow, juce::Colour (0xC0102030), font, juce::Justification::topLeft);
        }
        {
            juce::Graphics g (expected);
            reference (g, step.text, step.area, font);
        }
        int differing = 0, inked = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
            {
                differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                inked += expected.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << step.text;
        EXPECT_GT (inked, 50) << step.text;
    }
}
