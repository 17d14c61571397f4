// The instance's state block: the host chunk and the default preset file, one fixed
// 13152-byte little-endian image. Every field sits at the offset that older blocks
// already have in projects, so every offset is pinned below; nothing in here may move.
//
// The block is a plain record: it is copied as raw bytes (memcpy in and out of the
// host chunk), so it stays trivially copyable. Behaviour lives in DATA_MANAGER's
// packPreset / applyPreset / swapSlots (engine/preset.cpp, engine/preset_apply.cpp); the
// ranges applied values are brought into are in engine/setting_ranges.h.
//
// Threads: built with its DATA_MANAGER on the host thread; packed and applied on the
// host thread (state calls, default preset); the live fields (full_screen, db_line,
// marker_a, marker_b) are read and written in place by the views on the message thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/skin.h"
#include "engine/store_records.h"

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the state block is a little-endian image");

constexpr int32_t PRESET_SIZE = 13152;        // size of a current block
constexpr int32_t PRESET_LEGACY_SIZE = 664;   // the oldest blocks: only their first 664 bytes
constexpr int32_t PRESET_TEXT_SIZE = 16;      // bytes of each stored name

#pragma pack(push, 1)

// Block bytes 144..327: the waveform view and display options.
struct TPRESET_VIEW
{
    int32_t view_position = 0;                // 144
    float scale = 1.0f;                       // 148
    uint8_t show_wave_values = 1;             // 152
    uint8_t show_transport_cursor = 0;        // 153
    uint8_t reserved_154[2] {};               // 154
    int32_t view_mode = 0;                    // 156
    int32_t sync_index = 2;                   // 160
    int32_t channel_mode = 2;                 // 164
    int32_t paint_mode = 2;                   // 168
    int32_t sound_latency = 0;                // 172
    uint8_t legacy_hidden[16] {};             // 176: old per-position "hidden" bytes of group 0
    uint8_t enabled = 1;                      // 192
    uint8_t auto_retrigger = 1;               // 193
    uint8_t values_use_sound_colour = 0;      // 194
    uint8_t values_show_bits = 0xFF;          // 195
    uint8_t peak_cross_signed = 1;            // 196
    uint8_t reserved_197[3] {};               // 197
    int32_t global_latency = 0;               // 200
    uint8_t reserved_204[8] {};               // 204
    int32_t view_version = VERSION_NUMBER;    // 212: stamped by the constructor, never read
    char sound_name[PRESET_TEXT_SIZE] {};     // 216
    uint8_t sum_with_layers = 0;              // 232
    uint8_t dual_stacked = 0;                 // 233
    uint8_t refresh_rate = 1;                 // 234
    uint8_t antialiasing = 1;                 // 235
    uint8_t wave_grid = 4;                    // 236
    uint8_t full_screen = 0;                  // 237: live
    uint8_t keep_monitoring = 0;              // 238
    uint8_t instance_index = 0;               // 239: position id of the saver
    uint8_t show_stack_zero_lines = 0;        // 240
    uint8_t show_extra_db_lines = 0;          // 241
    uint8_t hide_peak_cross = 0;              // 242
    uint8_t hide_instance_id = 1;             // 243
    uint8_t use_daw_text = 1;                 // 244
    uint8_t use_daw_colours = 1;              // 245
    uint8_t scroll = 0;                       // 246
    uint8_t id_offset = 0;                    // 247
    uint8_t free_hz_mode = 0;                 // 248
    uint8_t show_ref_db_lines = 0;            // 249
    uint8_t show_ref_time_lines = 0;          // 250
    uint8_t reserved_251 = 0;                 // 251
    uint8_t reserved_252[4] {};               // 252
    double tempo = 150.01;                    // 256
    float db_line = -6.02f;                   // 264: live
    float marker_a = 0.25f;                   // 268: live
    float marker_b = 0.75f;                   // 272: live
    uint8_t show_ball = 0;                    // 276
    uint8_t show_peak_value = 1;              // 277
    uint8_t wave_follow_mouse = 0;            // 278
    uint8_t show_fps = 0;                     // 279
    uint8_t use_gradient = 0;                 // 280
    uint8_t secure_summing = 1;               // 281
    uint8_t layers_as_sum = 1;                // 282
    uint8_t show_collisions = 0;              // 283
    float free_hz = 2.0f;                     // 284
    int32_t note = 0;                         // 288
    int32_t octave = 0;                       // 292
    float collision_scale = 1.0f;             // 296
    float collision_tilt = 0.5f;              // 300
    uint8_t sum_with_stack = 0;               // 304
    uint8_t show_corrolometer_old = 0;        // 305
    uint8_t interpolate_only_zoomed = 1;      // 306
    uint8_t show_true_peaks = 0;              // 307
    float wave_split = 0.25f;                 // 308
    float scope_width = 0.9f;                 // 312
    float roll = 0.0f;                        // 316
    uint8_t show_lufs = 0;                    // 320
    uint8_t auto_hz_mode = 0;                 // 321
    uint8_t auto_hz_octave = 2;               // 322
    uint8_t gradient_map = 2;                 // 323
    int32_t gradient_correction = 0x007F7F7F; // 324: gain, contrast, saturation in bytes 0..2
};

// Block bytes 328..391: the spectrum and spectrogram settings.
struct TPRESET_FFT
{
    uint8_t show_fft = 0;                     // 328
    uint8_t fft_only = 0;                     // 329
    uint8_t use_tilt = 1;                     // 330
    uint8_t zoom_fft = 1;                     // 331
    uint8_t stack_fft = 1;                    // 332
    uint8_t follow_mouse = 0;                 // 333
    uint8_t stroke = 1;                       // 334
    uint8_t fill = 1;                         // 335
    uint8_t show_values = 1;                  // 336
    uint8_t optimize_redux = 1;               // 337
    uint8_t grid = 1;                         // 338
    uint8_t enhance_bass = 1;                 // 339
    float min_db = -60.0f;                    // 340
    float max_db = 0.0f;                      // 344
    float avg_decay = 0.08f;                  // 348
    float peaks_decay = 0.5f;                 // 352
    float tilt = 0.5f;                        // 356
    // 360..367 default to the process-wide values; TPRESET's constructor fills them.
    uint8_t window_type = 2;                  // 360
    uint8_t fft_size_index = 2;               // 361
    uint8_t peaks_curve = 0;                  // 362
    uint8_t inspect_max = 0;                  // 363
    uint8_t use_bars = 0;                     // 364
    uint8_t colour_per_bar = 0;               // 365
    uint8_t colour_mix = 127;                 // 366
    uint8_t bar_count = 64;                   // 367
    uint8_t rate_index = 2;                   // 368
    uint8_t use_opengl = 0;                   // 369
    uint8_t low_end_index = 2;                // 370
    uint8_t reserved_371 = 0;                 // 371
    uint8_t spectro_show = 0;                 // 372
    uint8_t spectro_only = 0;                 // 373
    uint8_t spectro_realtime = 0;             // 374
    uint8_t spectro_scroll = 0;               // 375
    uint8_t spectro_y_res = 0;                // 376
    uint8_t colour_map = 0;                   // 377
    uint8_t tint_from_sound = 1;              // 378
    uint8_t orientation = 0;                  // 379
    float spectro_bias = 0.45f;               // 380
    float spectro_gain = 1.0f;                // 384
    uint8_t spectro_alpha = 127;              // 388
    uint8_t reserved_389[3] {};               // 389
};

// The whole block. Reserved ranges and never-packed fields start zeroed, so no byte of
// a block is ever indeterminate.
struct alignas (8) TPRESET
{
    TPRESET();   // defaults; the FFT bytes 360..367 from the process-wide settings

    uint8_t reserved_0[56] {};                // 0
    int64_t preset_id = 0;                    // 56: identity of the last host save
    int32_t version = VERSION_NUMBER;         // 64: the writer's version
    int32_t editor_width = 960;               // 68
    int32_t editor_height = 240;              // 72
    uint8_t reserved_76[52] {};               // 76
    float smooth_factor = 0.5f;               // 128
    uint8_t use_smooth = 0;                   // 132
    uint8_t reserved_133[3] {};               // 133
    uint8_t show_extra_icons = 1;             // 136
    uint8_t current_group = 0;                // 137
    uint8_t optimize_fast_syncs = 1;          // 138
    uint8_t interpolation = 3;                // 139
    uint8_t reserved_140[4] {};               // 140
    TPRESET_VIEW view;                        // 144
    TPRESET_FFT fft;                          // 328
    TSKIN legacy_skin;                        // 392: read only from blocks below 1244
    uint8_t reserved_660[4] {};               // 660
    float meters_split = 0.5f;                // 664: the 664-byte blocks end here
    float corro_scale = 1.0f;                 // 668
    float corro_decay = 0.1f;                 // 672
    float vu_db_max = 3.0f;                   // 676
    float vu_db_min = -60.0f;                 // 680
    int32_t corro_samples = 192;              // 684
    float vu_power = 2.0f;                    // 688
    int32_t vu_peak_hold_ms = 1000;           // 692
    int32_t vu_rms_window_ms = 300;           // 696
    float vu_speed = 0.01f;                   // 700
    int32_t lufs_show_bits = -1;              // 704
    float lufs_size = 1.0f;                   // 708
    uint8_t reserved_712[80] {};              // 712
    uint8_t corro_glow = 0;                   // 792
    uint8_t show_corrolometer = 1;            // 793
    uint8_t show_vu_meter = 1;                // 794
    uint8_t vu_always_lr = 0;                 // 795
    uint8_t vu_show_rms = 1;                  // 796
    uint8_t vu_orient = 0;                    // 797
    uint8_t lufs_placement = 0;               // 798
    uint8_t lufs_use_sound_colour = 1;        // 799
    uint8_t reserved_800[120] {};             // 800
    int32_t group_colours[8] {};              // 920: ARGB
    char group_names[8][PRESET_TEXT_SIZE] {}; // 952
    uint8_t reserved_1080[128] {};            // 1080
    int32_t set_masks[32] {};                 // 1208
    int32_t set_colours[32] {};               // 1336: ARGB
    char set_names[32][PRESET_TEXT_SIZE] {};  // 1464
    uint8_t reserved_1976[512] {};            // 1976
    uint8_t copies[8] { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };   // 2488: copy position ids, 0xFF = none
    TSKIN3 skin;                              // 2496: the skin named "preset"
    uint8_t reserved_4956[8196] {};           // 4956
};

#pragma pack(pop)

// The image is the contract: pin every offset and size.
#define TRELVIK_PIN(T, field, offset) static_assert (offsetof (T, field) == (offset), #T "::" #field)
#define TRELVIK_PIN_VIEW(field, offset) static_assert (offsetof (TPRESET, view) + offsetof (TPRESET_VIEW, field) == (offset), "TPRESET_VIEW::" #field)
#define TRELVIK_PIN_FFT(field, offset) static_assert (offsetof (TPRESET, fft) + offsetof (TPRESET_FFT, field) == (offset), "TPRESET_FFT::" #field)

static_assert (sizeof (TSKIN) == 268, "legacy skin image");
static_assert (sizeof (TSKIN3) == 2460, "skin image");
static_assert (sizeof (TPRESET_VIEW) == 184, "view part of the block");
static_assert (sizeof (TPRESET_FFT) == 64, "FFT part of the block");
static_assert (sizeof (TPRESET) == PRESET_SIZE, "state block image");
static_assert (std::is_trivially_copyable<TPRESET>::value, "the block is copied as raw bytes");
static_assert (std::is_standard_layout<TPRESET>::value, "offsetof needs a standard layout");

TRELVIK_PIN (TPRESET, reserved_0, 0);
TRELVIK_PIN (TPRESET, preset_id, 56);
TRELVIK_PIN (TPRESET, version, 64);
TRELVIK_PIN (TPRESET, editor_width, 68);
TRELVIK_PIN (TPRESET, editor_height, 72);
TRELVIK_PIN (TPRESET, reserved_76, 76);
TRELVIK_PIN (TPRESET, smooth_factor, 128);
TRELVIK_PIN (TPRESET, use_smooth, 132);
TRELVIK_PIN (TPRESET, reserved_133, 133);
TRELVIK_PIN (TPRESET, show_extra_icons, 136);
TRELVIK_PIN (TPRESET, current_group, 137);
TRELVIK_PIN (TPRESET, optimize_fast_syncs, 138);
TRELVIK_PIN (TPRESET, interpolation, 139);
TRELVIK_PIN (TPRESET, reserved_140, 140);
TRELVIK_PIN (TPRESET, view, 144);
TRELVIK_PIN (TPRESET, fft, 328);
TRELVIK_PIN (TPRESET, legacy_skin, 392);
TRELVIK_PIN (TPRESET, reserved_660, 660);
TRELVIK_PIN (TPRESET, meters_split, 664);
TRELVIK_PIN (TPRESET, corro_scale, 668);
TRELVIK_PIN (TPRESET, corro_decay, 672);
TRELVIK_PIN (TPRESET, vu_db_max, 676);
TRELVIK_PIN (TPRESET, vu_db_min, 680);
TRELVIK_PIN (TPRESET, corro_samples, 684);
TRELVIK_PIN (TPRESET, vu_power, 688);
TRELVIK_PIN (TPRESET, vu_peak_hold_ms, 692);
TRELVIK_PIN (TPRESET, vu_rms_window_ms, 696);
TRELVIK_PIN (TPRESET, vu_speed, 700);
TRELVIK_PIN (TPRESET, lufs_show_bits, 704);
TRELVIK_PIN (TPRESET, lufs_size, 708);
TRELVIK_PIN (TPRESET, reserved_712, 712);
TRELVIK_PIN (TPRESET, corro_glow, 792);
TRELVIK_PIN (TPRESET, show_corrolometer, 793);
TRELVIK_PIN (TPRESET, show_vu_meter, 794);
TRELVIK_PIN (TPRESET, vu_always_lr, 795);
TRELVIK_PIN (TPRESET, vu_show_rms, 796);
TRELVIK_PIN (TPRESET, vu_orient, 797);
TRELVIK_PIN (TPRESET, lufs_placement, 798);
TRELVIK_PIN (TPRESET, lufs_use_sound_colour, 799);
TRELVIK_PIN (TPRESET, reserved_800, 800);
TRELVIK_PIN (TPRESET, group_colours, 920);
TRELVIK_PIN (TPRESET, group_names, 952);
TRELVIK_PIN (TPRESET, reserved_1080, 1080);
TRELVIK_PIN (TPRESET, set_masks, 1208);
TRELVIK_PIN (TPRESET, set_colours, 1336);
TRELVIK_PIN (TPRESET, set_names, 1464);
TRELVIK_PIN (TPRESET, reserved_1976, 1976);
TRELVIK_PIN (TPRESET, copies, 2488);
TRELVIK_PIN (TPRESET, skin, 2496);
TRELVIK_PIN (TPRESET, reserved_4956, 4956);

TRELVIK_PIN_VIEW (view_position, 144);
TRELVIK_PIN_VIEW (scale, 148);
TRELVIK_PIN_VIEW (show_wave_values, 152);
TRELVIK_PIN_VIEW (show_transport_cursor, 153);
TRELVIK_PIN_VIEW (reserved_154, 154);
TRELVIK_PIN_VIEW (view_mode, 156);
TRELVIK_PIN_VIEW (sync_index, 160);
TRELVIK_PIN_VIEW (channel_mode, 164);
TRELVIK_PIN_VIEW (paint_mode, 168);
TRELVIK_PIN_VIEW (sound_latency, 172);
TRELVIK_PIN_VIEW (legacy_hidden, 176);
TRELVIK_PIN_VIEW (enabled, 192);
TRELVIK_PIN_VIEW (auto_retrigger, 193);
TRELVIK_PIN_VIEW (values_use_sound_colour, 194);
TRELVIK_PIN_VIEW (values_show_bits, 195);
TRELVIK_PIN_VIEW (peak_cross_signed, 196);
TRELVIK_PIN_VIEW (reserved_197, 197);
TRELVIK_PIN_VIEW (global_latency, 200);
TRELVIK_PIN_VIEW (reserved_204, 204);
TRELVIK_PIN_VIEW (view_version, 212);
TRELVIK_PIN_VIEW (sound_name, 216);
TRELVIK_PIN_VIEW (sum_with_layers, 232);
TRELVIK_PIN_VIEW (dual_stacked, 233);
TRELVIK_PIN_VIEW (refresh_rate, 234);
TRELVIK_PIN_VIEW (antialiasing, 235);
TRELVIK_PIN_VIEW (wave_grid, 236);
TRELVIK_PIN_VIEW (full_screen, 237);
TRELVIK_PIN_VIEW (keep_monitoring, 238);
TRELVIK_PIN_VIEW (instance_index, 239);
TRELVIK_PIN_VIEW (show_stack_zero_lines, 240);
TRELVIK_PIN_VIEW (show_extra_db_lines, 241);
TRELVIK_PIN_VIEW (hide_peak_cross, 242);
TRELVIK_PIN_VIEW (hide_instance_id, 243);
TRELVIK_PIN_VIEW (use_daw_text, 244);
TRELVIK_PIN_VIEW (use_daw_colours, 245);
TRELVIK_PIN_VIEW (scroll, 246);
TRELVIK_PIN_VIEW (id_offset, 247);
TRELVIK_PIN_VIEW (free_hz_mode, 248);
TRELVIK_PIN_VIEW (show_ref_db_lines, 249);
TRELVIK_PIN_VIEW (show_ref_time_lines, 250);
TRELVIK_PIN_VIEW (reserved_251, 251);
TRELVIK_PIN_VIEW (reserved_252, 252);
TRELVIK_PIN_VIEW (tempo, 256);
TRELVIK_PIN_VIEW (db_line, 264);
TRELVIK_PIN_VIEW (marker_a, 268);
TRELVIK_PIN_VIEW (marker_b, 272);
TRELVIK_PIN_VIEW (show_ball, 276);
TRELVIK_PIN_VIEW (show_peak_value, 277);
TRELVIK_PIN_VIEW (wave_follow_mouse, 278);
TRELVIK_PIN_VIEW (show_fps, 279);
TRELVIK_PIN_VIEW (use_gradient, 280);
TRELVIK_PIN_VIEW (secure_summing, 281);
TRELVIK_PIN_VIEW (layers_as_sum, 282);
TRELVIK_PIN_VIEW (show_collisions, 283);
TRELVIK_PIN_VIEW (free_hz, 284);
TRELVIK_PIN_VIEW (note, 288);
TRELVIK_PIN_VIEW (octave, 292);
TRELVIK_PIN_VIEW (collision_scale, 296);
TRELVIK_PIN_VIEW (collision_tilt, 300);
TRELVIK_PIN_VIEW (sum_with_stack, 304);
TRELVIK_PIN_VIEW (show_corrolometer_old, 305);
TRELVIK_PIN_VIEW (interpolate_only_zoomed, 306);
TRELVIK_PIN_VIEW (show_true_peaks, 307);
TRELVIK_PIN_VIEW (wave_split, 308);
TRELVIK_PIN_VIEW (scope_width, 312);
TRELVIK_PIN_VIEW (roll, 316);
TRELVIK_PIN_VIEW (show_lufs, 320);
TRELVIK_PIN_VIEW (auto_hz_mode, 321);
TRELVIK_PIN_VIEW (auto_hz_octave, 322);
TRELVIK_PIN_VIEW (gradient_map, 323);
TRELVIK_PIN_VIEW (gradient_correction, 324);

TRELVIK_PIN_FFT (show_fft, 328);
TRELVIK_PIN_FFT (fft_only, 329);
TRELVIK_PIN_FFT (use_tilt, 330);
TRELVIK_PIN_FFT (zoom_fft, 331);
TRELVIK_PIN_FFT (stack_fft, 332);
TRELVIK_PIN_FFT (follow_mouse, 333);
TRELVIK_PIN_FFT (stroke, 334);
TRELVIK_PIN_FFT (fill, 335);
TRELVIK_PIN_FFT (show_values, 336);
TRELVIK_PIN_FFT (optimize_redux, 337);
TRELVIK_PIN_FFT (grid, 338);
TRELVIK_PIN_FFT (enhance_bass, 339);
TRELVIK_PIN_FFT (min_db, 340);
TRELVIK_PIN_FFT (max_db, 344);
TRELVIK_PIN_FFT (avg_decay, 348);
TRELVIK_PIN_FFT (peaks_decay, 352);
TRELVIK_PIN_FFT (tilt, 356);
TRELVIK_PIN_FFT (window_type, 360);
TRELVIK_PIN_FFT (fft_size_index, 361);
TRELVIK_PIN_FFT (peaks_curve, 362);
TRELVIK_PIN_FFT (inspect_max, 363);
TRELVIK_PIN_FFT (use_bars, 364);
TRELVIK_PIN_FFT (colour_per_bar, 365);
TRELVIK_PIN_FFT (colour_mix, 366);
TRELVIK_PIN_FFT (bar_count, 367);
TRELVIK_PIN_FFT (rate_index, 368);
TRELVIK_PIN_FFT (use_opengl, 369);
TRELVIK_PIN_FFT (low_end_index, 370);
TRELVIK_PIN_FFT (reserved_371, 371);
TRELVIK_PIN_FFT (spectro_show, 372);
TRELVIK_PIN_FFT (spectro_only, 373);
TRELVIK_PIN_FFT (spectro_realtime, 374);
TRELVIK_PIN_FFT (spectro_scroll, 375);
TRELVIK_PIN_FFT (spectro_y_res, 376);
TRELVIK_PIN_FFT (colour_map, 377);
TRELVIK_PIN_FFT (tint_from_sound, 378);
TRELVIK_PIN_FFT (orientation, 379);
TRELVIK_PIN_FFT (spectro_bias, 380);
TRELVIK_PIN_FFT (spectro_gain, 384);
TRELVIK_PIN_FFT (spectro_alpha, 388);
TRELVIK_PIN_FFT (reserved_389, 389);

#undef TRELVIK_PIN
#undef TRELVIK_PIN_VIEW
#undef TRELVIK_PIN_FFT

// ---- operations on the image (engine/preset.cpp); any thread ----------------------------

// Copies a received image over the block by its size: 13152 bytes whole; 664 bytes over
// the first 664, laid over a zero-filled block when `holdsBlock` is false (a record without
// a position, which cannot pack its block first), so no byte is left over from anything else.
// Any other size (or no data): false, the block untouched.
bool receivePresetImage (TPRESET& block, const void* data, size_t size, bool holdsBlock) noexcept;

// A stored name: the text's UTF-8 cut to at most 16 bytes at a character boundary, then
// padded with spaces; `terminated` (group and set names) pads with 15 spaces and a zero
// byte, so a short name ends in a zero.
void writePresetText (char (&field)[PRESET_TEXT_SIZE], const juce::String& text, bool terminated);
// A stored name back: at most 16 bytes up to the first zero, invalid or cut UTF-8
// sequences dropped, trailing white space removed.
juce::String readPresetText (const char (&field)[PRESET_TEXT_SIZE]);

// The bit fields: values_show[i] as bit i (0..3), the eight LUFS "Show:" items as bits 0..7
// (a stored -1 turns all eight on).
uint8_t packValueBits (const uint8_t (&values_show)[4]) noexcept;
void unpackValueBits (uint8_t bits, uint8_t (&values_show)[4]) noexcept;
int32_t packLufsBits() noexcept;
void unpackLufsBits (int32_t bits) noexcept;

// gradient_correction's bytes: round ((v + 0.5) * 255) kept to 8 bits, and back as
// byte / 255 - 0.5 with results below 0.01 in magnitude taken as 0.
uint8_t gradientCorrectionByte (float value) noexcept;
float gradientCorrectionValue (uint8_t byte) noexcept;
// colour_mix and spectro_alpha: (int) (v * 255) of a value held to 0..1.
uint8_t unitToByte (float value) noexcept;
