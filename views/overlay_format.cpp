// The overlay's texts. Numbers carry a fixed count of decimals and are padded on the left
// with spaces to a fixed width, so the read-outs do not jitter as values change.
#include "views/overlay_format.h"

#include "engine/setting_ranges.h"
#include "engine/store_records.h"

#include <cmath>

namespace
{
    // Formats with exactly that many decimals, as juce::String does for a double and a count.
    juce::String fixed (double value, int decimals)
    {
        return juce::String (value, decimals);
    }
}

juce::String peakDbText (double level)
{
    // A level of 1 gives 0 dB and is shown as "  0.00"; 0.5 gives " -6.02".
    const double db = 20.0 * std::log10 (level);
    // log10 of 0 is -inf and of a negative or NaN level NaN: both below any audible level.
    const juce::String text = (! (db >= -120.0)) ? juce::String ("-inf") : fixed (db, 2);
    // paddedLeft pads to six characters at least; a longer text stays as it is.
    return text.paddedLeft (' ', 6);
}

juce::String peakText (const juce::String& label, double peak, bool withTruePeak, double truePeak)
{
    juce::String text = label + peakDbText (peak) + " dB ";
    if (withTruePeak)
        text << " TP" << peakDbText (truePeak);
    return text;
}

juce::String levelText (float value)
{
    // The magnitude is taken, so a negative sample reads like its positive one; zero gives "-inf".
    const double db = 20.0 * std::log10 (std::abs ((double) value));
    return " " + (std::isfinite (db) ? fixed (db, 2) : juce::String ("-inf")) + " dB";
}

juce::String crosshairDbText (float db)
{
    return (std::isfinite (db) ? fixed (db, 2) : juce::String ("-inf")) + " dB";
}

THOVER_TIME hoverTimeTexts (int32_t sample, double sampleRate, double secondsPerBeat)
{
    // A zero, negative or non-finite rate or beat length gives 0; 48000 samples at 48000 Hz is
    // 1000 ms, or 2 beats at 0.5 s per beat.
    float ms = sampleRate > 0.0 && std::isfinite (sampleRate) ? (float) ((double) sample / sampleRate * 1000.0) : 0.0f;
    float beats = secondsPerBeat > 0.0 && std::isfinite (secondsPerBeat) ? (float) (ms / (secondsPerBeat * 1000.0)) : 0.0f;
    THOVER_TIME t;
    t.ms = " " + fixed (ms, 2).paddedLeft (' ', 7) + " ms";
    t.beats = " " + fixed (beats, 2).paddedLeft (' ', 5) + " beats";
    t.smp = " " + juce::String (sample).paddedLeft (' ', 6) + " smp";
    return t;
}

juce::String frequencyText (float hz)
{
    if (! std::isfinite (hz))
        hz = 0.0f;
    // Below 999 Hz two decimals are shown; above, the value is truncated to a whole number, so
    // 1234.7 reads "1234 hz".
    return (hz < 999.0f ? fixed (hz, 2) : juce::String ((int64_t) hz)) + " hz";
}

float levelDbAtY (float y, float fullScaleLowY, float fullScaleHighY)
{
    const float range = fullScaleHighY - fullScaleLowY;
    if (range == 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    // y maps linearly to -1 at the low full-scale line and +1 at the high one; with lines at 0 and
    // 200, y = 150 gives 0.5, that is -6.02 dB, and y = 100 gives -inf.
    return 20.0f * std::log10 (std::abs ((y - fullScaleLowY) * 2.0f / range - 1.0f));
}

TMEASUREMENT measureSpan (float zoomFrom, float zoomTo, double sweepSamples, double sampleRate, float levelDb)
{
    TMEASUREMENT m;
    m.level_db = levelDb;
    // The zoom ends are fractions of the sweep, so 0.25 of 48000 starts at sample 12000.
    const float s = zoomFrom * (float) sweepSamples;
    const float e = zoomTo * (float) sweepSamples;
    const bool rateOk = sampleRate > 0.0 && std::isfinite (sampleRate);
    m.start_ms = rateOk ? s / sampleRate * 1000.0 : 0.0;
    m.end_ms = rateOk ? e / sampleRate * 1000.0 : 0.0;
    m.duration_ms = m.end_ms - m.start_ms;
    const auto whole = [] (double v) { return std::isfinite (v) ? (int64_t) v : (int64_t) 0; };
    m.start_smp = whole (s);
    m.end_smp = whole (e);
    m.duration_smp = whole (e - s);

    // A span of no length has no period: it reports 1 Hz, never inf.
    m.frequency = m.duration_ms > 0.0 ? std::max (1.0, 1.0 / (m.duration_ms / 1000.0)) : 1.0;
    const double note = std::log (m.frequency / 440.0) / std::log (2.0) * 12.0 + 69.0;
    // The note number is truncated toward zero, so 440 Hz gives 69; a value that is not finite
    // gives -1.
    m.note = std::isfinite (note) && std::abs (note) < 1.0e6 ? (int32_t) note : -1;
    return m;
}

juce::String measurementNoteName (int32_t note)
{
    static const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Numbers outside 0 to 127, the -1 of measureSpan included, give an empty name.
    if (note < 0 || note > 127)
        return {};
    // The octave is note / 12 - 2, so note 69 reads "A3" and note 60 reads "C3".
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

juce::String measurementText (const TMEASUREMENT& m)
{
    juce::StringArray lines;
    lines.add ("Db value: " + fixed (m.level_db, 2));
    lines.add ("start ms: " + fixed (m.start_ms, 2));
    lines.add ("start smp: " + juce::String (m.start_smp));
    lines.add ("end ms: " + fixed (m.end_ms, 2));
    lines.add ("end smp: " + juce::String (m.end_smp));
    lines.add ("duration ms: " + fixed (m.duration_ms, 2));
    lines.add ("duration smp: " + juce::String (m.duration_smp));
    lines.add ("frequency Hz: " + fixed (m.frequency, 2));
    lines.add ("note : " + measurementNoteName (m.note));
    // The lines are joined with CRLF, and the last one has none.
    return lines.joinIntoString ("\r\n");
}

juce::String loudnessValueText (float lufs)
{
    // Values at or below -300, and NaN, show as padded "-inf".
    return lufs > -300.0f ? fixed (lufs, 1) : juce::String ("   -inf");
}

int TLOUDNESS_FLAGS::count() const noexcept
{
    // Each flag adds one, so the count is the number of lines loudnessText writes.
    return (int) header + (int) source_name + (int) short_term + (int) max_short_term
           + (int) momentary + (int) max_momentary + (int) integrated + (int) range;
}

juce::String loudnessText (const TLOUDNESS_FLAGS& f, const juce::String& sourceName, const TLOUDNESS_VALUES& v)
{
    juce::String text;
    // A line and its CRLF are added only when its flag is set.
    const auto line = [&text] (bool on, const juce::String& s) { if (on) text << s << "\r\n"; };
    line (f.header, "LUFS ");
    // The source name is cut to its first 12 characters.
    line (f.source_name, sourceName.substring (0, 12));
    line (f.short_term, "St " + loudnessValueText (v.short_term));
    line (f.max_short_term, "MSt " + loudnessValueText (v.max_short_term));
    line (f.momentary, "Mmt " + loudnessValueText (v.momentary));
    line (f.max_momentary, "MMmt " + loudnessValueText (v.max_momentary));
    line (f.integrated, "Integr " + loudnessValueText (v.integrated));
    line (f.range, "Range  " + fixed (v.range, 1));
    return text;
}

TLOUDNESS_VALUES loudnessValuesOf (const TLOUDNESS& meter)
{
    TLOUDNESS_VALUES values;
    values.short_term = meter.getShortTerm();
    values.max_short_term = meter.getMaxShortTerm();
    values.momentary = meter.getMomentary();
    values.max_momentary = meter.getMaxMomentary();
    values.integrated = meter.getIntegrated();
    values.range = meter.getRange();
    return values;
}

juce::String valueDialogLabel (double min, double max)
{
    return "Enter value: " + fixed (min, 1) + " - " + fixed (max, 1);
}

juce::String valueDialogText (double current)
{
    // The value is clamped to ±1e15 before rounding, so the result always fits in an int64; a
    // non-finite value shows as 0.
    return juce::String (std::isfinite (current) ? (int64_t) std::llround (juce::jlimit (-1.0e15, 1.0e15, current)) : (int64_t) 0);
}

double valueDialogAnswer (const juce::String& typed, bool applied, double current, double min, double max)
{
    // A cancelled dialog keeps the current value, whatever was typed.
    if (! applied)
        return current;
    double value = typed.trim().getDoubleValue();
    if (! std::isfinite (value))
        value = 0.0;
    // The answer is held to min to max, with a third range value of 0 held inside those bounds.
    return clampToRange (value, TDOUBLE_RANGE { min, max, juce::jlimit (min, max, 0.0) });
}

void setDbLineLevel (TDB_LINE& line, float db)
{
    // NaN and -inf leave the line unchanged; +inf is capped at DB_LINE_MAX like any other high
    // value.
    if (std::isnan (db) || db == -std::numeric_limits<float>::infinity())
        return;
    line.db = std::min (db, DB_LINE_MAX);
    line.gain = std::pow (10.0f, line.db / 20.0f);
    // The label gets two decimals, unlike the whole-number labels the layer gives its preset
    // lines.
    line.label = fixed (line.db, 2);
}

std::optional<float> dbLineDragLevel (float y, float fullScaleLowY, float fullScaleHighY)
{
    // A drag on the centre line or on a zero-height range gives no level, and the line is not
    // moved.
    const float db = levelDbAtY (y, fullScaleLowY, fullScaleHighY);
    if (! std::isfinite (db))
        return std::nullopt;
    return db;
}

namespace
{
    double msOf (double samples, double sampleRate)
    {
        return sampleRate > 0.0 && std::isfinite (sampleRate) ? samples / sampleRate * 1000.0 : 0.0;
    }
}

juce::String markerLabelText (float marker, double sweepSamples, double sampleRate)
{
    // The sample count is truncated: marker 0.25 of a 48000-sample sweep at 48000 Hz reads "12000
    // smp" and "250.00 ms".
    const double samples = std::trunc ((double) marker * sweepSamples);
    return juce::String ((int64_t) (std::isfinite (samples) ? samples : 0.0)) + " smp\r\n"
           + fixed (msOf (samples, sampleRate), 2) + " ms";
}

juce::String markerDistanceText (float markerA, float markerB, double sweepSamples, double sampleRate)
{
    // The order of the markers does not matter, since only their distance is used.
    return fixed (msOf (std::abs ((double) markerB - (double) markerA) * sweepSamples, sampleRate), 2) + " ms";
}

juce::String blockTooLargeText (int32_t hostBlockSize, double sampleRate)
{
    // At 48000 Hz the 4096-sample limit reads 85.3 ms; with a rate of zero or below, both times
    // read 0.0.
    return "! Maximum ASIO buffer size is 4096 samples (" + fixed (msOf (4096.0, sampleRate), 1)
           + " ms) ! Reduce your asio size in daw preferences. Current: " + juce::String (hostBlockSize)
           + " samples (" + fixed (msOf ((double) hostBlockSize, sampleRate), 1) + " ms)";
}

juce::String tooManyInstancesText()
{
    // The store's real limit: 8 groups of 16 positions.
    return "Maximum numer of instances (" + juce::String (POSITION_COUNT) + ") reached...";
}

juce::String bufferLimitText()
{
    return "warning, reached max lengh of buffer: " + juce::String (TRACE_LENGTH) + " samples";
}
