// The small records the shared store is made of: positions, groups, sets, view,
// sweep timing, flash highlights, fonts, icons. Plain fields with fixed defaults;
// their operations live in store_operations.cpp. Threads: see each record and docs/threads.md.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "engine/handover.h"

#include <atomic>
#include <cstdint>

struct TSOUND_STORE;
struct DATA_MANAGER;

constexpr int TRACE_LENGTH = 960000;   // samples per trace channel
constexpr int TRACE_BLOCKS = 17;       // 0 = group sum, 1 + p = position p of the current group
constexpr int TRACE_CHANNELS = 4;      // left, right, mid, side
constexpr int POSITION_COUNT = 128;    // 8 groups of 16 positions
constexpr int GROUP_COUNT = 8;
constexpr int GROUP_SIZE = 16;
constexpr int SET_COUNT = 32;
constexpr int VERSION_NUMBER = 1310;

using TTRACES = float[TRACE_BLOCKS][TRACE_CHANNELS][TRACE_LENGTH];

// One of the 128 positions. Written on the host thread (claim, free) and the message
// thread (managers, toolbar); read by audio threads.
struct TSLOT
{
    TSLOT();

    uint8_t in_use = 0;
    uint8_t enabled = 0;
    uint8_t invert = 0;
    uint8_t editor_shown = 0;
    int32_t latency = 0;
    std::atomic<DATA_MANAGER*> data { nullptr };  // read across instances by audio threads
    juce::String name;
    juce::Rectangle<int> lane;
    juce::String track_name;
    uint8_t track_name_from_host = 0;   // track_name came from the host, not from the claim
    int32_t track_colour = 0;           // the host's track colour as displayed (engine/track_colour.h); 0: none

    TSLOT (const TSLOT& other);
    TSLOT& operator= (const TSLOT& other);

    void reset();
    void swapWith (TSLOT& other);

    // A copy shows another instance's record; the original is where that record's index points.
    bool isCopy (int id) const;
};

struct TGROUPS
{
    TSOUND_STORE* store = nullptr;
    int32_t current_group = 0;
    juce::StringArray group_names { "A", "B", "C", "D", "E", "F", "G", "H" };
    int32_t group_colours[GROUP_COUNT] = {};
    uint8_t changed = 0;
    uint8_t pack_undo_available = 0;

    void select (int group, bool clear);  // message / host thread
    void resetColours();
    void resetNames();
};

struct TEDITOR_TRACKER
{
    TSOUND_STORE* store = nullptr;
    std::atomic<uint8_t> any_editor_open { 0 };  // audio threads read it every block
    int32_t open_editor_count = 0;
    uint8_t main_pick_pending = 1;

    void countOpen();  // message thread
};

struct TPRESET_GUARD
{
    TPRESET_GUARD();

    uint8_t conflict = 0;
    uint8_t dialog_shown = 0;
    int32_t ring_index = 0;
    int64_t ids[2] = { 0, 0 };
    int32_t owners[2] = { -1, -1 };
    juce::String banner;
    juce::String help_text;

    void reset();
    void clearConflict();
};

struct TSYNC
{
    TSYNC();

    int32_t index = 2;
    double beats = 1.0;
    double durations[7] = { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };
    juce::StringArray names { "1/16", "1/8", "beat", "2 beats", "bar", "2 bars", "4 bars" };
};

struct TDUR
{
    TDUR();

    double sweep_samples = 16384.0;
    double seconds_per_beat = 0.3715170278637771;  // 60 / 161.5
    double samples_per_beat = 16384.0;
};

// Fading highlight rectangles drawn over the editor. add() is for the message thread;
// an audio thread (a MIDI note) only raises audio_request, and the frame tick turns it
// into an add() with the editor as the component.
struct TFLASH
{
    TFLASH();

    int32_t counter = -1;
    int32_t frame_limit = 20;
    float hue = 0.5f;
    juce::Array<juce::Rectangle<float>> rects;
    int32_t outline_width = 4;

    TREQUEST audio_request;
    std::atomic<float> audio_hue { 0.4f };
    std::atomic<float> audio_x { 0.0f };

    void add (float newHue, juce::Rectangle<float> rect, juce::Component* component);  // message thread
    void requestFromAudio (float newHue, float x) noexcept;                            // audio thread
    void takeAudioRequest (juce::Component* editor);                                    // message thread
    // Draws the fading outlines over the editor and asks `component` to repaint them;
    // the list empties when the fade ends. Message thread (the editor's paintOverChildren).
    void draw (juce::Graphics& g, juce::Component* component);
};

struct TGRADIENT
{
    double rate = 44100.0;
    double attack_ms = 0.2;
    double release_ms = 10.0;
    double attack_coef = 0.0;
    double release_coef = 0.0;
    double envelope = 0.0;
    juce::StringArray map_names { "Hz hue", "Hz hue | Vol lum", "Sound hue | Vol lum", "Hz hue | HzVol lum sat" };
    int32_t map = 2;
    float gain = 0.0f;
    float contrast = 0.0f;
    float saturation = 0.0f;

    TGRADIENT();
    void setRate (double newRate);  // recomputes the coefficients
};

struct TSETS
{
    int32_t masks[SET_COUNT] = {};
    juce::StringArray names;
    int32_t colours[SET_COUNT] = {};
    int32_t current_set = 0;
    uint8_t sets_view = 0;

    bool isNameEmpty (int set) const;
    void reset();
};

struct TAUTO_HZ
{
    int32_t octave = 2;
    juce::StringArray modes { "Off", "FFT", "Midi in" };
    int32_t mode = 0;
    uint8_t retrigger = 1;
    juce::String readout;
};

struct TFONTS
{
    TFONTS();

    float scale = 1.0f;
    juce::Font font_12;
    juce::Font font_12_bold;
    juce::Font font_12_bold_italic;
    juce::Font font_11;
    juce::Font font_11_italic;

    void setScale (float newScale);  // message thread
};

struct TSAVE_RESULT;

// The last capture of an editor and where the next save starts; shared by every editor of
// the process. Message thread. The saving operations live in editor/snapshot.cpp.
struct TSNAPSHOT
{
    juce::Image image;
    uint8_t pending = 0;
    juce::File folder;

    // The chooser's first proposal: folder / "Trelvik yy-mm-dd HHh MMm SSs.png".
    juce::File startFile (juce::Time now) const;
    // Writes `picture` (the captured image when not given) to file (format by extension)
    // without ever losing an existing file; folder := the file's folder. The result is what
    // the message box says.
    TSAVE_RESULT saveTo (const juce::File& file, const juce::Image& picture);
    TSAVE_RESULT saveTo (const juce::File& file);
    // Asks for a file and returns at once; once one is chosen, writes the image shown when
    // it was asked (a capture meanwhile, in any editor, replaces `image`) and reports in an
    // asynchronous box owned by the editor. The editor keeps the chooser; with the editor
    // gone, nothing is written.
    void save (juce::Component* editor, std::unique_ptr<juce::FileChooser>& chooser);
};

struct TICONS
{
    TICONS();

    juce::Path snapshot_icon;
    juce::Path fullscreen_icon;
};

struct TPAINT_MODE
{
    uint8_t stroke = 1;
    uint8_t fill = 1;
    juce::String label { "both" };
    juce::String names[3] { "Stroke", "Fill", "Both" };
};

struct TVIEW
{
    int32_t selected_position = 0;
    int32_t visible_start = 0;
    int32_t visible_end = 0;
    int32_t mode = 0;
    juce::String label { "global" };
    uint8_t is_sum = 1;
    uint8_t is_layers = 0;
    uint8_t is_stack = 0;
    uint8_t is_sound = 0;
    uint8_t sum_with_layers = 0;
    uint8_t sum_with_stack = 0;
    uint8_t layout_changed = 0;   // relaxed: setMode asks the frame tick for a relayout
    float scale = 1.0f;

    void setMode (int newMode);  // message / host thread
};

// The handle through which clears reach the traces.
struct TTRACE_ACCESS
{
    TSOUND_STORE* store = nullptr;

    void clearPosition (int position);  // position 0..15 of the current group
    void clearSum();
    void clearPositions();

private:
    void clearBlock (int block);
};
