// The texts of the measurement overlay, as pure functions a test drives without a window:
// levels in dB, the hover times, the peak line, the measurement box, the loudness block,
// the value dialog's label and answer, the reference dB line. Any thread.
#pragma once

#include "engine/loudness_meter.h"
#include "views/db_line.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// A peak level (linear) as dB: "-inf" below -120 dB (silence included), else 2 decimals;
// padded on the left with spaces to 6 characters.
juce::String peakDbText (double level);

// label + dB(peak) + " dB ", then " TP" + dB(true peak) when true peaks are shown:
// "sum   -inf dB ", "sum  -6.02 dB  TP -5.50".
juce::String peakText (const juce::String& label, double peak, bool withTruePeak, double truePeak);

// " " + 20 log10 |v| with 2 decimals + " dB" (" -inf dB" for silence): the trace value under the mouse.
juce::String levelText (float value);

// The level of the horizontal crosshair line: d with 2 decimals + " dB".
juce::String crosshairDbText (float db);

// The time under the mouse: " " + ms padded to 7 + " ms", " " + beats padded to 5 + " beats",
// " " + samples padded to 6 + " smp". A rate or beat length that is no positive number reads 0.
struct THOVER_TIME
{
    juce::String ms, beats, smp;
};
THOVER_TIME hoverTimeTexts (int32_t sample, double sampleRate, double secondsPerBeat);

// The spectrum frequency beside the mouse: 2 decimals below 999 Hz, else the integer part; + " hz".
juce::String frequencyText (float hz);

// The level that a y in the waveform area stands for: 20 log10 |(y - low) x 2 / (high - low) - 1|.
// -inf on the centre line; NaN when the scale is flat (high = low).
float levelDbAtY (float y, float fullScaleLowY, float fullScaleHighY);

// A cursor measurement over the sweep fractions from..to.
struct TMEASUREMENT
{
    double level_db = 0;         // at the rectangle's top edge
    double start_ms = 0, end_ms = 0, duration_ms = 0;
    int64_t start_smp = 0, end_smp = 0, duration_smp = 0;
    double frequency = 1;        // 1 / duration, never below 1 (a span of 0 ms reports 1)
    int32_t note = 0;            // MIDI note number of the frequency, truncated
};
TMEASUREMENT measureSpan (float zoomFrom, float zoomTo, double sweepSamples, double sampleRate, float levelDb);

// The measurement's note name: "C" .. "B" by note mod 12, then the octave note / 12 - 2
// (60 -> "C3", 69 -> "A3"); empty outside 0..127.
juce::String measurementNoteName (int32_t note);

// The nine lines of the measurement box joined by CR LF (none after the last).
juce::String measurementText (const TMEASUREMENT& m);

// A loudness value with 1 decimal, or "   -inf" at -300 and below (not measured yet).
juce::String loudnessValueText (float lufs);

// The loudness block's text: the lines whose flags are on, each ended by CR LF.
struct TLOUDNESS_VALUES
{
    float short_term = -300, max_short_term = -300, momentary = -300, max_momentary = -300;
    float integrated = -300, range = 0;
};
struct TLOUDNESS_FLAGS
{
    bool header = true, source_name = true, short_term = true, max_short_term = true;
    bool momentary = true, max_momentary = true, integrated = true, range = true;
    int count() const noexcept;
};
juce::String loudnessText (const TLOUDNESS_FLAGS& flags, const juce::String& sourceName, const TLOUDNESS_VALUES& v);
// The six values a meter shows now.
TLOUDNESS_VALUES loudnessValuesOf (const TLOUDNESS& meter);

// The value dialog: "Enter value: " + min + " - " + max (one decimal each); the current value
// without decimals; the answer: the typed number clamped to min..max (a text that is no number
// reads 0), or the current value when the dialog was cancelled.
juce::String valueDialogLabel (double min, double max);
juce::String valueDialogText (double current);
double valueDialogAnswer (const juce::String& typed, bool applied, double current, double min, double max);

// The reference dB line at a level: at most 12 dB, its gain and label. A level that is no
// number leaves the line as it was.
void setDbLineLevel (TDB_LINE& line, float db);

// The level a drag of the dB line to y gives, or nothing where no finite level exists
// (the centre line, a flat scale): the line then keeps its last level.
std::optional<float> dbLineDragLevel (float y, float fullScaleLowY, float fullScaleHighY);

// A time marker's two-line label: its sample in the sweep + " smp", CR LF, its time in ms
// (2 decimals) + " ms"; and the distance between the markers in ms + " ms".
juce::String markerLabelText (float marker, double sweepSamples, double sampleRate);
juce::String markerDistanceText (float markerA, float markerB, double sweepSamples, double sampleRate);

// The warnings that replace or top the display.
juce::String blockTooLargeText (int32_t hostBlockSize, double sampleRate);
juce::String tooManyInstancesText();
juce::String bufferLimitText();
