// Construction, first-use initialisation and destruction of the shared store,
// and the constructors of its small records.
#include "engine/sound_store.h"
#include "engine/relaxed.h"
#include "engine/data_manager.h"
#include "engine/log.h"
#include "platform/platform.h"

#include <cmath>
#include <mutex>

// The loudness display options start with every part shown, at scale 1 and placement 0, and live
// for the whole process beside the store.
int32_t lufs_placement = 0;
float lufs_size = 1.0f;
uint8_t lufs_use_sound_colour = 1;
uint8_t lufs_show_header = 1;
uint8_t lufs_show_source_name = 1;
uint8_t lufs_show_short_term = 1;
uint8_t lufs_show_max_short_term = 1;
uint8_t lufs_show_momentary = 1;
uint8_t lufs_show_max_momentary = 1;
uint8_t lufs_show_integrated = 1;
uint8_t lufs_show_range = 1;

// ---- records -------------------------------------------------------------------------

TSLOT::TSLOT()
{
    static std::once_flag logged;  // 256 records are built; the line appears once per process
    std::call_once (logged, [] { writeLog ("Init 128x Sound Instances "); });
}

// The copy goes through operator=, so copying a slot uses the same relaxed loads and stores as
// assigning one.
TSLOT::TSLOT (const TSLOT& other)
{
    *this = other;
}

TSLOT& TSLOT::operator= (const TSLOT& other)
{
    // Audio threads read these per block while positions move: relaxed accesses.
    relaxedStore (in_use, relaxedLoad (other.in_use));
    relaxedStore (enabled, relaxedLoad (other.enabled));
    relaxedStore (invert, relaxedLoad (other.invert));
    relaxedStore (editor_shown, relaxedLoad (other.editor_shown));
    relaxedStore (latency, relaxedLoad (other.latency));
    // Only the record reference is copied, so both slots then reach the same per-instance record.
    data.store (other.data.load());
    name = other.name;
    lane = other.lane;
    track_name = other.track_name;
    track_name_from_host = other.track_name_from_host;
    track_colour = other.track_colour;
    return *this;
}

TZERO_CROSS::TZERO_CROSS()
{
    // This is a third-order low-pass built by the bilinear transform. The denominator is s^3 +
    // 2s^2 + 2s + 1 evaluated at k, and the numerator is k^3 (1, 3, 3, 1) / d. Summing gives b =
    // 8k^3/d and 1 + a1 + a2 + a3 = 8k^3/d, so the gain at DC is exactly 1.
    const double k = std::tan (0.003141592565358979);
    const double k2 = k * k, k3 = k2 * k;
    const double d = k3 + 2.0 * k2 + 2.0 * k + 1.0;
    b0 = b3 = k3 / d;
    b1 = b2 = 3.0 * k3 / d;
    a1 = (3.0 * k3 + 2.0 * k2 - 2.0 * k - 3.0) / d;
    a2 = (3.0 * k3 - 2.0 * k2 - 2.0 * k + 3.0) / d;
    a3 = (k3 - 2.0 * k2 + 2.0 * k - 1.0) / d;
}

void TENVELOPE::prepare (double sampleRate)
{
    // At 44100 Hz the exponent is about -0.1425. That gives an attack_coef of exp(-1.425) ≈ 0.24
    // and a release_coef of exp(-0.0285) ≈ 0.972, so the release is much slower.
    exponent = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    attack_coef = std::exp (exponent / 0.1);
    release_coef = std::exp (exponent / 5.0);
    // Clearing state and value makes a rate change start the envelope from zero.
    state = 0;
    value = 0;
}

void TDSP::prepare (double sampleRate)
{
    for (auto& envelope : envelopes)
        envelope.prepare (sampleRate);
}

TSYNC::TSYNC()     { writeLog ("Init TSYNC"); }
TDUR::TDUR()       { writeLog ("Init TDUR"); }
TDSP::TDSP()       { writeLog ("Init DSP | peaks, true peak, zero_crossings, lufs, env.."); }

TFLASH::TFLASH()
{
    // Reserving 104 rectangles means adding up to that many does not reallocate.
    rects.ensureStorageAllocated (104);
}

TGRADIENT::TGRADIENT()
{
    // The coefficients follow the in-class default rate until setRate is called again.
    setRate (rate);
}

void TGRADIENT::setRate (double newRate)
{
    rate = newRate;
    // Each coefficient raised to rate × ms / 1000 steps gives 0.01, so the response covers 99% of
    // a change in that time. For example, at rate 60 and 100 ms there are 6 steps, giving
    // 0.01^(1/6) ≈ 0.46.
    attack_coef = std::exp (std::log (0.01) / (rate * attack_ms * 0.001));
    release_coef = std::exp (std::log (0.01) / (rate * release_ms * 0.001));
}

TFONTS::TFONTS()
    : font_12 ("arial", 12.0f, juce::Font::plain),
      font_12_bold ("arial", "Bold", 12.0f),
      font_12_bold_italic ("arial", "Bold Italic", 12.0f),
      font_11 ("arial", 11.0f, juce::Font::plain),
      font_11_italic ("arial", "Italic", 11.0f)
{
}

void TFONTS::setScale (float newScale)
{
    // The same scale changes nothing; the fonts keep their objects as they are.
    if (newScale == scale)
        return;
    scale = newScale;
    // Heights come from the base sizes rather than the current height, so repeated scalings do not
    // compound.
    font_12.setHeight (12.0f * newScale);
    font_12_bold.setHeight (12.0f * newScale);
    font_12_bold_italic.setHeight (12.0f * newScale);
    font_11.setHeight (11.0f * newScale);
    font_11_italic.setHeight (11.0f * newScale);
}

TICONS::TICONS()
{
    // A small camera: body, lens and viewfinder bump, scaled into 18 x 15.
    juce::Path camera;
    camera.addRoundedRectangle (0.0f, 4.0f, 24.0f, 16.0f, 2.5f);
    camera.addRectangle (7.0f, 1.0f, 10.0f, 4.0f);
    juce::Path lens;
    lens.addEllipse (7.0f, 7.0f, 10.0f, 10.0f);
    camera.addPath (lens);
    // Even-odd filling turns the lens ellipse inside the body into a hole.
    camera.setUsingNonZeroWinding (false);
    // Passing true keeps the proportions, so the icon is centred and fits within 18 × 15.
    camera.applyTransform (camera.getTransformToScaleToFit (0.0f, 0.0f, 18.0f, 15.0f, true, juce::Justification::centred));
    snapshot_icon = camera;

    juce::RectangleList<float> frames;
    frames.add ({ 0.0f, 4.0f, 14.0f, 11.0f });
    frames.add ({ 3.0f, 2.0f, 14.0f, 11.0f });
    for (auto& r : frames)
        fullscreen_icon.addRectangle (r);
}

// ---- the store ----------------------------------------------------------------------

TSOUND_STORE::TSOUND_STORE()
{
    // The sub-objects point back at this store. Since copying is deleted, these pointers stay
    // valid for the store's whole life.
    groups.store = this;
    spectro_merge.store = this;
    trace_access.store = this;
    editor_tracker.store = this;

    preset_guard.reset();
    // 13230 samples is 300 ms (vu_rms_window_ms) at 44100 Hz.
    vu_rms_window = 13230;

    snapshot.folder = platform::documentsFolder();
    last_folder = platform::documentsFolder().getFullPathName();
}

TSOUND_STORE::~TSOUND_STORE()
{
    // The destructor's line is written before the log is ended, so it is the last entry.
    writeLog ("SI_DESTRUCTOR");
    endLog();
}

void TSOUND_STORE::initialise()
{
    created = 1;
    writeLog ("SI CREATED");
    writeLog (LOG_STARS);

    // An earlier nonzero created_ms is kept rather than overwritten.
    if (created_ms == 0)
        created_ms = juce::Time::currentTimeMillis();

    writeLog ("Initializing env..");
    // The envelopes are prepared at 44100 Hz, matching the store's default sample_rate.
    dsp.prepare (44100.0);
    writeLog ("Initializing env..OK");

    // The traces start as a fresh zero mapping and initialisation runs once per process,
    // so clearing them here would only make the host touch ~260 MB for nothing.
    writeLog ("Clearing smp buffers..");

    writeLog ("Initializing sets..");
    sets.reset();
    groups.resetColours();
}

TSOUND_STORE* getSoundStore()
{
    // A function-local static is constructed once, safely across threads. call_once then runs
    // initialise a single time, and any other first callers wait until it has finished before
    // getting the pointer.
    static TSOUND_STORE store;
    static std::once_flag initialised;
    std::call_once (initialised, [] { store.initialise(); });
    return &store;
}
