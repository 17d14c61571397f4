// The plug-in's editor: the window content a host shows for one instance. Owns the display
// tree (scope, console, toolbar, right meters panel, instances manager), installs the
// callbacks through which they talk upward, lays them out, decides whether it is the live
// editor of the main instance, runs the paced frame tick, paints the overlays over its
// children and tracks the pointer. Several editors of different instances may be open in
// one process; exactly the one of TSOUND_STORE::main_instance is live.
//
// Message thread only (paint may also run on the OpenGL render thread, which holds the
// message-manager lock). Audio threads never call it; they raise store bytes and requests
// that the frame tick takes (docs/threads.md).
//
// Source files: plugin_editor.cpp (life cycle, callbacks, OpenGL switch), editor_layout.cpp,
// frame_tick.cpp, editor_overlays.cpp, editor_pointer.cpp.
#pragma once

#include "editor/console.h"
#include "editor/frame_pacer.h"
#include "editor/panels/instances_setup.h"
#include "editor/toolbar/toolbar.h"
#include "engine/auto_hz.h"
#include "views/drag_tracker.h"
#include "views/right_panel.h"
#include "views/scope.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

class TrelvikAudioProcessor;
class KIV_KH;
struct TSOUND_STORE;
struct DATA_MANAGER;

class TrelvikAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TrelvikAudioProcessorEditor (TrelvikAudioProcessor& processor);
    ~TrelvikAudioProcessorEditor() override;

    static constexpr int MIN_WIDTH = 720, MIN_HEIGHT = 180, MAX_WIDTH = 3840, MAX_HEIGHT = 2160;

    // Pointer (editor_pointer.cpp): the editor's own events and those of every nested child.
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;  // editor_overlays.cpp
    void resized() override;
    void setScaleFactor (float newScale) override;

    // Layout (editor_layout.cpp).
    void layoutEditor();
    void layoutLayers();
    void updateSplitRatios();

    // Frame tick (frame_tick.cpp). frameTickAt takes the clock reading, so tests can drive it.
    void frameTick();
    bool frameTickAt (int64_t nowMs);
    void updateFrame();
    void invalidateViews();
    void repaintScope (bool clearImage);
    void setChildrenVisible (bool visible);

    // Pointer state shared with the layout and the frame tick.
    void noteMouseActivity();
    void updateHover (juce::Point<int> p);

    // The FPS readout: the average moves 8 % of the way to this paint's rate; three digits at least.
    static double smoothFps (double average, double elapsedMs) noexcept;
    static juce::String fpsText (double average);

    // "Use Open GL" changed: menus close, the context follows the setting 500 ms later.
    void openGLChanged();
    // The delayed switch: takes the request and switches as followOpenGLSettingEverywhere.
    void applyOpenGLSetting();
    // Attaches or detaches this editor's context to match "Use Open GL" now.
    void followOpenGLSetting();
    // This editor and every other open editor of the store follow "Use Open GL" now, but an
    // editor whose own delayed switch is waiting (it switches when its delay ends). The
    // switch of both the delayed toggle and a restore's request, which the frame tick takes.
    void followOpenGLSettingEverywhere();

    // The automatic frequency follower's paint (editor_auto_hz.cpp): only the live editor
    // follows; it draws the readout at the top centre and flashes on a retriggered note.
    void followAutoHz (juce::Graphics& g);
    TAUTO_HZ_FOLLOWER auto_hz_follower;

    // Flips the instance's full-screen flag (no toolbar and console) and lays out again.
    // Called by the full-screen icon and by the overlay's CTRL double click.
    void toggleFullScreen();

    // Whether this editor's instance may act as the main one (it holds a position).
    bool ownsPosition() const noexcept;
    // Makes this editor's instance the main one; nothing for an instance without a position.
    void claimMainInstance();

    TSOUND_STORE* store = nullptr;
    uint8_t active = 0;
    juce::Rectangle<int> content_area;
    int content_width = 0;
    int content_height = 0;
    juce::Point<int> mouse_pos;
    uint8_t mouse_down = 0;
    uint8_t mouse_moving = 0;
    int64_t mouse_moved_ms = 0;
    uint8_t send_setup_back = 0;
    DATA_MANAGER* record = nullptr;

    SCOPE scope;
    TKIVConsole console;
    TOOLBAR toolbar;
    TKIVRight right_panel;
    INSTANCES_SETUP instances_setup;

    TFRAME_PACER pacer;   // frame_count, speed and frame divisors, last tick, monitor rate
    bool refresh_measure_pending = true;
    KIV_KH* cache = nullptr;  // owned by the waveform layer

    // Overlays and pointer (editor_overlays.cpp, editor_pointer.cpp).
    juce::Rectangle<int> fullscreen_icon;
    juce::Rectangle<int> snapshot_icon;
    uint8_t fullscreen_icon_hovered = 0;
    uint8_t snapshot_icon_hovered = 0;
    juce::Rectangle<int> meters_grip { 0, 0, 8, 8 };
    juce::Rectangle<int> split_grip { 0, 0, 8, 8 };
    uint8_t meters_grip_hovered = 0;
    uint8_t split_grip_hovered = 0;
    uint8_t split_drag_active = 0;
    double fps_average = 0.0;
    double last_overlay_ms = 0.0;
    juce::Rectangle<int> fps_box;
    juce::Rectangle<int> conflict_banner;
    TDRAG_TRACKER drag_tracker;
    std::unique_ptr<juce::FileChooser> snapshot_chooser;   // while a snapshot's file is asked for

    juce::VBlankAttachment frame_attachment;
    // Applies the "Use Open GL" switch once, after the delay openGLChanged gives it.
    struct TGL_SWITCH_TIMER : juce::Timer
    {
        std::function<void()> action;
        void timerCallback() override
        {
            stopTimer();
            if (action)
                action();
        }
    } gl_switch_timer;
    juce::OpenGLContext gl_context;

private:
    void installCallbacks();
    void onSplitChanged();
    void placeGrips();
    void drawSnapshot (juce::Graphics& g);
    void drawExtraIcons (juce::Graphics& g);
    void drawPresetConflict (juce::Graphics& g);
    void drawInactiveBanner (juce::Graphics& g);
    void drawFpsReadout (juce::Graphics& g);
    void measureMonitorRate();
    void handlePresetConflictPress (juce::Point<int> p);
    bool handleIconPress (const juce::MouseEvent& e, juce::Point<int> p);
    void attachOpenGL();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrelvikAudioProcessorEditor)
};
