// The per-instance record: everything that belongs to one instance rather than to the
// shared store. Held by value in its processor and living exactly as long.
// Threads: the host thread constructs, destroys, packs and applies; the audio thread writes
// the block and transport fields; the message thread writes the editor fields.
#pragma once

#include "engine/preset.h"
#include "engine/dirty_region.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct TSOUND_STORE;
struct TSAVE_RESULT;
class TrelvikAudioProcessorEditor;
class LAYER_WAVES;
class LAYER_OVERLAY;
class TOOLBAR;

struct DATA_MANAGER
{
    DATA_MANAGER();
    ~DATA_MANAGER() = default;

    DATA_MANAGER (const DATA_MANAGER&) = delete;
    DATA_MANAGER& operator= (const DATA_MANAGER&) = delete;

    TSOUND_STORE* store = nullptr;
    int32_t instance_index = -1;  // -1 until a position is claimed, and for good when none was free
    // Set when the instance claims its position, never given twice in the process: a later
    // instance may be built in this record's memory, and a question asked about this one
    // must not reach it (TINSTANCE_REF, engine/slot_operations.h). Not in the state block.
    uint64_t serial = 0;
    TrelvikAudioProcessorEditor* editor = nullptr;
    uint8_t block_too_large = 0;
    int32_t oversized_block_size = 0;
    juce::Point<int> mouse_wave;
    juce::Point<int> mouse_fft;
    uint8_t mouse_inside = 0;
    uint8_t over_waves = 0;
    uint8_t over_fft = 0;
    void* drag_tracker = nullptr;
    double beat_position_raw = 0.0;
    double beat_position = 0.0;
    int32_t block_size = 256;
    int32_t block_size_x4 = 1024;
    int64_t sample_counter = 0;
    double sweep_position = 0.0;
    std::function<void (const juce::String& text, int level)> on_message;
    TDIRTY_REGION dirty_region;
    LAYER_WAVES* wave_layer = nullptr;
    LAYER_OVERLAY* overlay_layer = nullptr;
    TOOLBAR* toolbar = nullptr;
    float fft_hover_db = 0.0f;
    float fft_hover_hz = 0.0f;
    float height_scale = 1.0f;
    int32_t editor_width = 960;
    int32_t editor_height = 240;
    TREQUEST preset_applied;   // raised after a restore wrote the block and the settings; the live editor takes it
    TREQUEST skin_loaded;      // raised after a skin load; the live editor takes it for the fonts
    struct TZOOM_RANGE { double length = 1.0; double start = 0.0; };
    TZOOM_RANGE wave_zoom;
    TZOOM_RANGE zoom2;
    uint8_t first_open = 1;
    float ui_scale = 1.0f;
    uint8_t drag_armed = 0;
    juce::String last_bounce_path;
    TREQUEST sweep_restart;   // message thread raises, this instance's audio thread takes
    TREQUEST phase_shift;     // the same for a shift of sample_counter by phase_shift_samples
    std::atomic<int64_t> phase_shift_samples { 0 };
    TPRESET preset;

    // Whether this instance holds a position at all (an instance beyond the 128th does not).
    bool hasPosition() const noexcept { return instance_index >= 0 && instance_index < 128; }

    // Reports a help or status line through the installed target, if any. Message thread.
    void message (const juce::String& text, int level = 0) const
    {
        if (on_message)
            on_message (text, level);
    }

    // The state block (preset.cpp). Host thread.
    void packPreset (bool forDefaultFile);
    void applyPreset (bool fromDefaultFile);
    void swapSlots (int a, int b);
    // Copies a host chunk or default file into `preset` by its size (13152, or 664 over the
    // start; see receivePresetImage); false for any other size. Call applyPreset after it.
    bool receivePreset (const void* data, size_t size);
    uint8_t preset_held = 0;   // `preset` holds a block that was packed or received

    // Skins and default files (skin.cpp, default_files.cpp).
    void upgradeSkin (int storedVersion);
    void loadDefaultSkin();
    // Save; the result is what the caller reports in its box (showSaveResult, widgets/modal_dialog.h).
    TSAVE_RESULT saveDefaultSkin();
    void loadDefaultPreset();
    TSAVE_RESULT saveDefaultPreset();

    // Settings written through an instance's original position and its copies (store_operations.cpp).
    int findOriginalSlot (int id) const;
    void setSoundName (int id, const juce::String& name);
    void setSoundLatency (int id, int samples);
    void propagateSoundColors (int id);
};
