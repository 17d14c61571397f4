// Spectrogram: one image column per analysis frame, one row per logarithmically spaced
// frequency, alpha = level, colour from a colour map. Settings, image sets, the row table,
// the colour maps, the column writer and the merge of the positions' columns.
// Threads: columns and the merge are written on audio threads; everything that swaps an
// image view or rebuilds a table runs on the message (or host) thread inside a
// THANDOVER_REBUILD on fft_handover (docs/threads.md). An audio thread never resizes:
// it raises TSPECTRO_SETTINGS::resize_request and the frame tick does the work.
#pragma once

#include <juce_graphics/juce_graphics.h>
#include "engine/handover.h"

#include <atomic>
#include <cstdint>

struct TSOUND_STORE;

constexpr int SPECTRO_MAX_FRAMES = 2048;   // columns of the backing image
constexpr int SPECTRO_MAX_ROWS = 4096;     // rows of the backing image
constexpr int SPECTRO_MIN_ROWS = 512;
constexpr int SPECTRO_STOPS = 64;          // stops of a colour map
constexpr int SPECTRO_MAP_CODES = SPECTRO_STOPS * 257;   // the stops, and 256 blends after each

// Direct access to the pixels of an image set's two views, taken on the message thread
// whenever the views change; the writers use it instead of Image::BitmapData, whose
// change notifications are not for audio threads. The backing images never move.
struct TSPECTRO_PIXELS
{
    uint32_t* image = nullptr;    // pixel (0, 0) of view [1]
    int32_t stride = 0;           // pixels from one line of the backing image to the next
    int32_t width = 0;            // frames
    int32_t height = 0;           // rows
    uint32_t* column = nullptr;   // pixel (0, 0) of view [3]
    int32_t column_stride = 0;    // pixels from one row of the column to the next
    // Raised by every clear and resize of view [1] (message thread, inside the rebuild): a
    // view that keeps a copy of the drawn image redraws it whole when this has moved.
    std::atomic<uint32_t> generation { 0 };
};

// An image set: [0] backing ARGB 2048 x 4096, [1] the frames x rows view of it,
// [2] column backing ARGB 1 x 4096, [3] its 1 x rows view. The backings are
// zero-allocated and their pages stay untouched until a column is written.
// Message thread.
void createSpectroImages (juce::Image images[4], TSPECTRO_PIXELS& pixels);
// Points the views at frames x rows (clamped to the backing); false when already that size.
bool setSpectroViews (juce::Image images[4], TSPECTRO_PIXELS& pixels, int frames, int rows);
// Transparent black over view [1] only, so pages outside the view stay untouched.
void clearSpectroView (TSPECTRO_PIXELS& pixels);

struct TSPECTRO_SETTINGS
{
    TSPECTRO_SETTINGS();   // creates the merged image set, logs "Init TSPECTRO_SETTINGS"

    uint8_t show = 0;              // "Spectrogram"
    uint8_t only = 0;              // "Spectro only"
    uint8_t scroll = 0;            // "Spectro scroll"
    uint8_t realtime = 0;          // "Spectro RT mode"
    uint8_t merging = 0;           // copy of merge_spectrograms, written by the sum owner's block
    uint8_t tint_from_sound = 1;   // "Tint from sound"
    int32_t orientation = 0;       // " Orient: "
    float alpha = 0.5f;            // "Spectro Alpha "
    float gain = 1.0f;             // "Spectro Gain "
    float bias = 0.45f;            // "Spectro Bias "
    int32_t y_res_exponent = 0;    // rows = clamp (512 * 2^x, 512, 4096)
    int32_t y_res_index = 0;       // " Y rez: "
    int32_t colour_map = 0;        // " Color: "
    juce::StringArray colour_map_names { "heat", "hue max", "ocean", "pinky", "matrix", "greyscale" };
    juce::Image images[4];         // merged spectrogram of the current group
    TSPECTRO_PIXELS pixels;        // direct access to images [1] and [3]

    // Raised by an audio thread whose tempo change altered the sweep; the frame tick
    // takes it and runs resizeSpectrograms (-1).
    TREQUEST resize_request;

    // Message thread: the merged view [1] to transparent black.
    void clearImage();
};

// The handle through which the merge reaches the store.
struct TSPECTRO_MERGE
{
    TSOUND_STORE* store = nullptr;
    uint8_t byte_0 = 0;   // kept from the record's layout; nothing reads them
    uint8_t byte_1 = 1;

    // Message thread, inside resizeSpectrograms: the merged views take the size of the
    // first in-use, enabled position's spectrogram.
    void resizeImages();
    // Sum owner's audio thread: adds column `column` of every enabled position's
    // spectrogram into the merged image. Positions of another size are left out.
    void mergeColumn();
};

// Row y shows fractional FFT bin spectro_row_table[y]; row 0 is the top bin.
extern float spectro_row_table[SPECTRO_MAX_ROWS];
extern int32_t spectro_row_count;
// The colour map the column writer reads, and its stops unpacked for the audio thread.
extern juce::ColourGradient spectro_gradient;
extern uint32_t spectro_stop_argb[SPECTRO_STOPS];
extern float spectro_stop_position[SPECTRO_STOPS];
extern int32_t spectro_stop_count;
extern uint32_t spectro_map_version;   // changes with every colour-map build

// Message or host thread; each takes fft_handover.
void buildSpectroRowTable (int rows);   // rows clamped to 1..4096
void buildSpectroColorMap (int type);   // 0 "heat" .. 5 "greyscale", others "heat"

// Rows for a Y-resolution exponent: clamp (trunc (2^e * 512), 512, 4096).
int spectroRowsForExponent (int exponent);
// Columns for a sweep: clamp (round (sweep / frame length), 1, 2048).
int spectroFramesForSweep (double sweepSamples, int frameLength);

// Message thread, inside resizeSpectrograms: `active` of the sum analyser and of every
// position analyser whose slot in the current group is in use.
void setAnalysersActive (TSOUND_STORE& store, uint8_t value);

// Any thread (an audio thread on a tempo change): asks the frame tick for resizeSpectrograms (-1).
void requestSpectrogramResize (TSOUND_STORE& store);
// Message thread (the frame tick): runs a pending resize request; true when it did.
bool serviceSpectrogramResize (TSOUND_STORE& store);

// The colour of the map at v (0..1), as the column writer forms it. Any thread.
uint32_t spectroMapColour (float v);
