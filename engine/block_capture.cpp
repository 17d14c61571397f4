// The audio block: passes the audio through untouched and records it into the store:
// transport sync, trace writes at the sweep position, peaks, true peaks, envelopes,
// zero crossings, analyser frames, loudness and, for the sum owner, the group sum.
// Audio thread: never allocates, locks or waits (docs/threads.md).
#include "engine/processor.h"
#include "engine/auto_hz.h"
#include "engine/relaxed.h"

#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr int MAX_RECORDED_BLOCK = 4096;

    // The held peak and its index go back to zero, of the plain and the true peak.
    inline void clearHeldPeaks (TPEAK& peak, TTRUE_PEAK& truePeak) noexcept
    {
        for (TPEAK* held : { &peak, static_cast<TPEAK*> (&truePeak) })
        {
            // Another instance's MIDI note may be clearing them too (and the views read them).
            relaxedStore (held->peak, 0.0);
            relaxedStore (held->index, 0);
        }
    }
    constexpr int LAST_RING_INDEX = TRACE_LENGTH - 1;

    // The ring index of a sweep position: round (fmod (position, sweep)), and everything
    // outside the trace (negative values included) lands on the last sample. Positions
    // below two sweeps (all of them unless the sweep is shorter than a block) need no call:
    // there fmod is one exact subtraction (x - sweep loses nothing for sweep <= x <= 2 sweep)
    // and round of a non-negative x is its whole part, plus one from a half up.
    inline int ringIndex (double position, double sweep) noexcept
    {
        if (position >= 0.0 && position < 2.0 * sweep)
        {
            const double reduced = position < sweep ? position : position - sweep;
            if (! (reduced < (double) LAST_RING_INDEX - 0.5))   // rounds to the last sample or beyond
                return LAST_RING_INDEX;
            const int whole = (int) reduced;
            return whole + (reduced - (double) whole >= 0.5 ? 1 : 0);
        }
        const double x = std::round (std::fmod (position, sweep));
        if (! (x >= 0.0 && x <= (double) (LAST_RING_INDEX - 1)))
            return LAST_RING_INDEX;
        return (int) x;
    }

    // ringIndex ((i + from) + shift, sweep) for i = 0..count-1, worked out once per run of
    // the block: from a position whose fraction keeps clear of one half, the positions ahead
    // are it plus whole steps to within rounding (under 2^-20 while every value stays below
    // 2^31), so their indices step by one until the wrap or the last sample comes near.
    void ringIndices (double from, double shift, double sweep, int count, int32_t* out) noexcept
    {
        constexpr double limit = 536870912.0;   // 2^29
        const bool steps = sweep < limit && std::abs (from) < limit && std::abs (shift) < limit;
        const int last = (int) std::min (std::floor (sweep) - 2.0, (double) (LAST_RING_INDEX - 2));
        for (int i = 0; i < count;)
        {
            const double position = ((double) i + from) + shift;
            const int index = ringIndex (position, sweep);
            out[i++] = index;
            if (! steps || ! (position >= 0.0 && position < 2.0 * sweep))
                continue;
            const double reduced = position < sweep ? position : position - sweep;
            if (std::abs (reduced - std::floor (reduced) - 0.5) < 1.0e-5)
                continue;
            const int run = std::min (count - i, last - index);
            for (int j = 1; j <= run; ++j)
                out[i++] = index + j;
        }
    }

    // f (first sample, first index, length) for each run of consecutive ring indices, in order.
    template <typename F>
    void forEachRun (const int32_t* indices, int count, F&& f)
    {
        for (int i = 0; i < count;)
        {
            int length = 1;
            while (i + length < count && indices[i + length] == indices[i] + length)
                ++length;
            f (i, indices[i], length);
            i += length;
        }
    }

    // The mid and side of a sample as the traces hold them: formed in double, stored as float.
    inline float midOf (float l, float r) noexcept { return (float) (((double) l + (double) r) * 0.5); }
    inline float sideOf (float l, float r) noexcept { return (float) (((double) l - (double) r) * 0.5); }

    // Left, right, mid and side of `n` samples into the four channels from ring index `at`.
    void writeRun (float* const channels[TRACE_CHANNELS], int at, const float* left, const float* right,
                   float gain, int n) noexcept
    {
        float* const l = channels[0] + at;
        float* const r = channels[1] + at;
        float* const m = channels[2] + at;
        float* const d = channels[3] + at;
        int j = 0;
        // The vector moves write each (aligned) float whole as the relaxed stores below do;
        // the sanitizer builds take the scalar loop, whose accesses they can see.
       #if defined (__SSE2__) && ! defined (TRELVIK_RELAXED_BUILTINS)
        const __m128 g = _mm_set1_ps (gain);
        const __m128d half = _mm_set1_pd (0.5);
        for (; j + 4 <= n; j += 4)
        {
            const __m128 a = _mm_mul_ps (_mm_loadu_ps (left + j), g);
            const __m128 b = _mm_mul_ps (_mm_loadu_ps (right + j), g);
            const __m128d a0 = _mm_cvtps_pd (a), a1 = _mm_cvtps_pd (_mm_movehl_ps (a, a));
            const __m128d b0 = _mm_cvtps_pd (b), b1 = _mm_cvtps_pd (_mm_movehl_ps (b, b));
            _mm_storeu_ps (l + j, a);
            _mm_storeu_ps (r + j, b);
            _mm_storeu_ps (m + j, _mm_movelh_ps (_mm_cvtpd_ps (_mm_mul_pd (_mm_add_pd (a0, b0), half)),
                                                 _mm_cvtpd_ps (_mm_mul_pd (_mm_add_pd (a1, b1), half))));
            _mm_storeu_ps (d + j, _mm_movelh_ps (_mm_cvtpd_ps (_mm_mul_pd (_mm_sub_pd (a0, b0), half)),
                                                 _mm_cvtpd_ps (_mm_mul_pd (_mm_sub_pd (a1, b1), half))));
        }
       #endif
        for (; j < n; ++j)
        {
            const float a = left[j] * gain, b = right[j] * gain;
            relaxedStore (l[j], a);
            relaxedStore (r[j], b);
            relaxedStore (m[j], midOf (a, b));
            relaxedStore (d[j], sideOf (a, b));
        }
    }

    // The block written run by run, in sample order (a repeated index keeps the later sample).
    // Returns whether every index is distinct, so that each sample can be read back where it
    // went; a block of more runs than are checked counts as not distinct.
    bool writeTraceRuns (float* const channels[TRACE_CHANNELS], const float* left, const float* right,
                         float gain, const int32_t* indices, int count) noexcept
    {
        constexpr int checked = 4;
        int starts[checked], ends[checked], runs = 0;
        bool distinct = true;
        forEachRun (indices, count, [&] (int i, int at, int n) {
            writeRun (channels, at, left + i, right + i, gain, n);
            if (runs == checked)
            {
                distinct = false;
                return;
            }
            for (int k = 0; k < runs; ++k)
                if (at < ends[k] && starts[k] < at + n)
                    distinct = false;
            starts[runs] = at;
            ends[runs++] = at + n;
        });
        return distinct;
    }

    // The largest magnitude of `n` values from `values`, at least `largest`; a NaN counts for nothing.
    float largestMagnitude (const float* values, int n, float largest) noexcept
    {
        int j = 0;
       #if defined (__SSE2__) && ! defined (TRELVIK_RELAXED_BUILTINS)   // as in writeRun
        const __m128 sign = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 top = _mm_set1_ps (largest);
        for (; j + 4 <= n; j += 4)
            top = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (values + j), sign), top);   // a NaN yields `top`
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, top);
        for (const float v : lanes)
            largest = v > largest ? v : largest;
       #endif
        for (; j < n; ++j)
        {
            const float v = std::abs (relaxedLoad (values[j]));
            largest = v > largest ? v : largest;
        }
        return largest;
    }

    // The largest magnitude a channel holds at the block's indices.
    float largestAt (const float* channel, const int32_t* indices, int count) noexcept
    {
        float largest = 0.0f;
        forEachRun (indices, count, [&] (int, int at, int n) { largest = largestMagnitude (channel + at, n, largest); });
        return largest;
    }

    // The group's sum of each channel over `n` ring indices from `at`: the enabled positions'
    // values added in position order from zero, as one sample at a time adds them.
    void sumRun (TTRACES& traces, const bool enabled[GROUP_SIZE], int at, int n) noexcept
    {
        for (int c = 0; c < TRACE_CHANNELS; ++c)
        {
            const float* sources[GROUP_SIZE];
            int count = 0;
            for (int q = 0; q < GROUP_SIZE; ++q)
                if (enabled[q])
                    sources[count++] = traces[1 + q][c] + at;
            float* const out = traces[0][c] + at;
            int j = 0;
           #if defined (__SSE2__) && ! defined (TRELVIK_RELAXED_BUILTINS)   // as in writeRun
            for (; j + 8 <= n; j += 8)
            {
                __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
                for (int k = 0; k < count; ++k)
                {
                    a = _mm_add_ps (a, _mm_loadu_ps (sources[k] + j));
                    b = _mm_add_ps (b, _mm_loadu_ps (sources[k] + j + 4));
                }
                _mm_storeu_ps (out + j, a);
                _mm_storeu_ps (out + j + 4, b);
            }
           #endif
            for (; j < n; ++j)
            {
                float sum = 0.0f;
                for (int k = 0; k < count; ++k)
                    sum += relaxedLoad (sources[k][j]);
                relaxedStore (out[j], sum);
            }
        }
    }

    // index / length and index % length of each sample's ring index in turn, with a division
    // only where the indices do not step by one.
    struct TFRAME_STEP
    {
        explicit TFRAME_STEP (int frameLength) noexcept : length (frameLength) {}

        void step (int index) noexcept
        {
            if (index == previous + 1)
            {
                if (++remainder == length)
                {
                    remainder = 0;
                    ++column;
                }
            }
            else
            {
                column = index / length;
                remainder = index % length;
            }
            previous = index;
        }

        int length;
        int previous = -2;
        int column = 0;
        int remainder = 0;
    };

    // One sample of a peak-hold record on the mid value m at ring index `index`.
    inline void followPeak (TPEAK& record, double m, int index) noexcept
    {
        record.since_peak += 1;
        const double magnitude = std::abs (m);
        if (magnitude > relaxedLoad (record.peak))
        {
            relaxedStore (record.peak, magnitude);
            relaxedStore (record.index, index);
            record.since_peak = 0;
            relaxedStore (record.hold_expired, 0);
            relaxedStore (record.decaying, 0);
            relaxedStore (record.sign, m < 0 ? -1.0 : 1.0);
        }
        if (record.since_peak > record.hold_samples)
            relaxedStore (record.hold_expired, 1);
        if (relaxedLoad (record.decaying))
            relaxedStore (record.peak, relaxedLoad (record.peak) * 0.9999);
    }

    // followPeak over a block for a record that is not decaying: the peak then only rises,
    // so the hold counters are settled once at the end, where the per-sample rule leaves them.
    struct TPEAK_RUN
    {
        explicit TPEAK_RUN (TPEAK& r) noexcept
            : record (r), peak (relaxedLoad (r.peak)), sign (relaxedLoad (r.sign)), index (relaxedLoad (r.index)) {}

        // Sample i of the block: mid value m at ring index `at`.
        void sample (double m, int at, int i) noexcept
        {
            const double magnitude = std::abs (m);
            if (magnitude > peak)
            {
                peak = magnitude;
                index = at;
                sign = m < 0 ? -1.0 : 1.0;
                last = i;
            }
        }

        void finish (int samples) noexcept
        {
            if (last >= 0)
            {
                relaxedStore (record.peak, peak);
                relaxedStore (record.index, index);
                relaxedStore (record.sign, sign);
                record.since_peak = samples - 1 - last;
                relaxedStore (record.hold_expired, 0);
                relaxedStore (record.decaying, 0);
            }
            else
            {
                record.since_peak += samples;
            }
            if (record.since_peak > record.hold_samples)
                relaxedStore (record.hold_expired, 1);
        }

        TPEAK& record;
        double peak, sign;
        int32_t index;
        int last = -1;   // sample of the last new peak
    };

    // One step of the zero-crossing counter on x (transposed direct form II).
    inline void followZeroCrossing (TZERO_CROSS& z, double x) noexcept
    {
        const double y = z.b0 * x + z.s1;
        z.s1 = z.b1 * x + z.s2 - z.a1 * y;
        z.s2 = z.b2 * x + z.s3 - z.a2 * y;
        z.s3 = z.b3 * x - z.a3 * y;
        const float yf = (float) y;
        if (yf > 0.0f && z.previous < 0.0)
        {
            relaxedStore (z.period, z.count);   // the frequency follower reads it
            z.count = 0;
        }
        z.count += 1;
        z.previous = yf;
    }

    // Feeds one sample into an analyser's input ring: values[c] is channel c (left, right,
    // mid, side) of the sample, read by the same channel choice as the traces' feed below.
    template <typename Channels>
    inline void feedAnalyserWith (TSpectrum& analyser, const Channels& values,
                                  bool stereo, int single, int channelMode) noexcept
    {
        const int size = std::max (1, fft_size);
        // N is a power of two: the positive modulo is a mask.
        const int write = (size & (size - 1)) == 0 ? (analyser.ring_write & (size - 1))
                                                   : ((analyser.ring_write % size) + size) % size;
        if (stereo)
        {
            const int first = channelMode == 5 ? 2 : 0;
            analyser.input_ring[0][write] = values (first);
            analyser.input_ring[1][write] = values (first + 1);
        }
        else
        {
            analyser.input_ring[0][write] = values (single);
        }
        analyser.ring_write = write + 1 < size ? write + 1 : 0;
    }

    // Feeds one sample position of a trace block into an analyser's input ring (relaxed: a
    // group change clears the trace on the message thread meanwhile).
    inline void feedAnalyser (TSpectrum& analyser, const TTRACES& traces, int block, int index,
                              bool stereo, int single, int channelMode) noexcept
    {
        feedAnalyserWith (analyser, [&traces, block, index] (int c) { return relaxedLoad (traces[block][c][index]); },
                          stereo, single, channelMode);
    }
}

void TrelvikAudioProcessor::syncTransport()
{
    auto& s = *store;
    relaxedStore (s.is_standalone, wrapperType == wrapperType_Standalone ? 1 : 0);
    relaxedStore (s.is_plugin, relaxedLoad (s.is_standalone) ? 0 : 1);
    if (relaxedLoad (s.is_standalone))
        relaxedStore (s.keep_monitoring, 1);

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    if (position.hasValue())
    {
        const bool playing = position->getIsPlaying();
        const uint8_t previous = relaxedLoad (s.host_playing);
        relaxedStore (s.host_playing, playing ? 1 : 0);

        if (relaxedLoad (s.free_hz_mode))
        {
            relaxedStore (s.sync.beats, 1.0);
        }
        else
        {
            double bpm = 120.0;
            const auto hostBpm = position->getBpm();
            if (! relaxedLoad (s.is_standalone) && hostBpm.hasValue() && *hostBpm != 0.0 && std::isfinite (*hostBpm))
                bpm = *hostBpm;
            s.setTempo (bpm, false, true);
        }

        const auto time = position->getTimeInSamples();
        if (relaxedLoad (s.host_playing) && time.hasValue() && *time != 0)
            relaxedStore (record.sample_counter, *time);

        if (relaxedLoad (s.host_playing) != previous)
        {
            if (relaxedLoad (s.keep_monitoring) == 0 && ! playing)
            {
                s.frozen = 1;
                relaxedStore (s.refresh_toolbar, 1);
            }
            else if (playing)
            {
                s.frozen = 0;
                relaxedStore (s.refresh_toolbar, 1);
            }
        }
    }

    if (relaxedLoad (s.free_hz_mode) && relaxedLoad (s.keep_monitoring) == 0 && relaxedLoad (s.host_playing) == 0)
    {
        skip_block = 1;
        return;
    }
    skip_block = 0;

    double sweep = relaxedLoad (s.sync.beats) * relaxedLoad (s.dur.samples_per_beat);
    if (! std::isfinite (sweep) || sweep < 1.0)
        sweep = 1.0;
    if (sweep != relaxedLoad (s.dur.sweep_samples))
    {
        relaxedStore (s.dur.sweep_samples, sweep);
        requestSpectrogramResize (s);
    }

    double beats = relaxedLoad (record.beat_position);
    if (! relaxedLoad (s.is_standalone) && relaxedLoad (s.host_playing) && ! relaxedLoad (s.free_hz_mode))
    {
        beats = 0.0;
        if (position.hasValue())
            if (auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
                beats = *ppq;
    }
    else if (relaxedLoad (s.keep_monitoring) || relaxedLoad (s.free_hz_mode))
    {
        beats = (double) relaxedLoad (record.sample_counter) / relaxedLoad (s.sample_rate) / relaxedLoad (s.dur.seconds_per_beat);
        if (relaxedLoad (s.is_standalone) && beats > 128.0)
        {
            beats -= 128.0;
            samplesToBeats (record, (uint32_t) (beats * relaxedLoad (s.dur.samples_per_beat)));
            beats = relaxedLoad (record.beat_position_raw);
        }
    }

    int64_t rollOffset = 0;
    if ((relaxedLoad (s.host_playing) || relaxedLoad (s.keep_monitoring)) && relaxedLoad (s.roll) > 0.0f)
    {
        const double r = relaxedLoad (s.roll) * relaxedLoad (s.sync.beats);
        beats += r;
        rollOffset = (int64_t) (r * relaxedLoad (s.dur.samples_per_beat));
    }
    relaxedStore (record.beat_position, beats);

    const auto modulus = std::max<int64_t> (1, (int64_t) (sweep * 1024.0));
    const int64_t q = ((relaxedLoad (record.sample_counter) + rollOffset) * 1024) % modulus;
    sweep_position = (double) q / 1024.0;
    record.sweep_position = sweep_position;
}

void TrelvikAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto& s = *store;

    // 1. Offline rendering records nothing; nor does a buffer without channels or an
    //    instance without a position.
    if (isNonRealtime() || buffer.getNumChannels() == 0 || ! hasPosition())
        return;

    // Other instances' records are reached below (the sum owner, the MIDI sync), and the
    // settings read below are rewritten by a state restore: a record being destroyed or a
    // restore under way holds this off, and then this block records nothing (docs/threads.md).
    THANDOVER_USE records (s.record_access);
    if (! records.granted())
        return;

    // A restart the toolbar or a menu asked for, a phase shift of the frequency follower
    // (this thread alone writes these counters).
    takeSweepRestart (record);
    takePhaseShift (record);

    // 2. A freeze ends when the host starts playing; a host time of 0 restarts the sweep.
    if (auto* head = getPlayHead())
    {
        if (auto position = head->getPosition(); position.hasValue())
        {
            if (relaxedLoad (s.host_playing) == 0 && s.frozen && position->getIsPlaying())
            {
                relaxedStore (s.host_playing, 1);
                s.frozen = 0;
                relaxedStore (s.refresh_toolbar, 1);
                relaxedStore (s.redraw_waves, 1);
            }
            if (auto time = position->getTimeInSamples(); time.hasValue() && *time == 0)
            {
                relaxedStore (record.sample_counter, 0);
                sweep_position = 0;
                record.sweep_position = 0;
            }
        }
    }

    // 3., 4.
    if (s.frozen)
    {
        relaxedStore (record.sample_counter, 0);
        sweep_position = 0;
        record.sweep_position = 0;
        return;
    }
    if (s.max_instances_reached || s.editor_tracker.any_editor_open == 0)
        return;

    // 5. At most 4096 samples are recorded per block (the loudness meter takes them all).
    const int n = buffer.getNumSamples();
    if (n != record.block_size && n > 0 && n <= MAX_RECORDED_BLOCK)
    {
        record.block_size = n;
        record.block_size_x4 = 4 * n;
    }
    const int samples = std::min (n, std::max (0, record.block_size));

    // 6., 7.
    syncTransport();
    if ((relaxedLoad (s.keep_monitoring) == 0 && relaxedLoad (s.host_playing) == 0) || skip_block)
        return;

    // 8.
    juce::ScopedNoDenormals noDenormals;

    // 9., 10. The target: the own position in the current group, else the last copy there.
    const int ownId = record.instance_index;
    const int group = relaxedLoad (s.groups.current_group);
    copies.clearQuick();
    for (int id = 0; id < POSITION_COUNT; ++id)
        if (id != ownId && s.slots[id].data.load() == &record)
            copies.add (id);

    int target = ownId / GROUP_SIZE == group ? ownId : -1;
    for (int id : copies)
        if (id / GROUP_SIZE == group)
            target = id;
    if (target < 0)
        return;

    const double sweep = std::max (1.0, relaxedLoad (s.dur.sweep_samples));
    const int frameLength = std::max (1, relaxedLoad (s.fft.frame_length));

    // 11. MIDI note sync: every instance restarts its sweep on a received note.
    if (relaxedLoad (s.free_hz_mode) && relaxedLoad (s.auto_hz.mode) == 2)
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (! message.isNoteOn (false))
                continue;

            const int shift = relaxedLoad (s.auto_hz.octave) > 1 ? 12 - 12 * relaxedLoad (s.auto_hz.octave) : 0;
            const double hz = 440.0 * std::pow (2.0, (message.getNoteNumber() + shift - 69) / 12.0);
            relaxedStore (s.free_hz, (float) juce::jlimit (0.1, 4000.0, hz));
            s.setTempo (relaxedLoad (s.free_hz) * 60.0, relaxedLoad (s.midi_force_tempo) != 0, false);
            relaxedStore (s.midi_force_tempo, 0);

            const double noteSweep = std::max (1.0, relaxedLoad (s.sample_rate) / relaxedLoad (s.free_hz));
            sweep_position = noteSweep - metadata.samplePosition + 1;
            while (sweep_position < 0)
                sweep_position += noteSweep;

            for (auto& slot : s.slots)
                if (auto* other = slot.data.load(); relaxedLoad (slot.in_use) && other != nullptr)
                    samplesToBeats (*other, (uint32_t) sweep_position);

            const int selected = juce::jlimit (0, GROUP_SIZE - 1, relaxedLoad (s.view.selected_position));
            for (TPEAK* peak : { (TPEAK*) &s.dsp.peak_sum, (TPEAK*) &s.dsp.true_peak_sum,
                                 &s.dsp.peaks[selected], (TPEAK*) &s.dsp.true_peaks[selected] })
            {
                relaxedStore (peak->peak, 0.0);
                relaxedStore (peak->index, 0);
            }

            if (relaxedLoad (record.editor) != nullptr)
                s.flash.requestFromAudio (0.4f, 0.4f * (float) relaxedLoad (record.editor_width));
        }
    }

    // The analysers' rings and buffers are rebuilt by the message thread behind fft_handover;
    // while a rebuild is under way this block feeds no analyser ring and runs no frame (it
    // never waits). The envelope, the column and the zero crossings go on regardless.
    THANDOVER_USE analysers (fft_handover);
    const bool analysersFree = analysers.granted();

    // 12. Per-block values.
    const int p = target % GROUP_SIZE;
    const int block = 1 + p;
    auto& slot = s.slots[target];
    const bool feed = (relaxedLoad (s.host_playing) || relaxedLoad (s.keep_monitoring)) && relaxedLoad (s.fft.show_fft) && relaxedLoad (slot.enabled);
    const int channelMode = juce::jlimit (0, 5, relaxedLoad (s.channel_mode));
    const bool stereo = channelMode >= 4;
    const int single = channelMode < 4 ? channelMode : 2;
    const double latency = std::abs ((double) relaxedLoad (slot.latency) + (double) relaxedLoad (s.global_latency));
    const double offset = std::max (0.0, sweep - std::fmod (latency, sweep));
    const float gain = relaxedLoad (slot.invert) ? -1.0f : 1.0f;
    const bool autoHz = relaxedLoad (s.free_hz_mode) && relaxedLoad (s.auto_hz.mode) == 1;
    const bool running = relaxedLoad (s.host_playing) || relaxedLoad (s.keep_monitoring);

    auto& analyser = s.fft.analysers[p];
    auto& peak = s.dsp.peaks[p];
    auto& truePeak = s.dsp.true_peaks[p];
    auto& envelope = s.dsp.envelopes[p];
    auto& zeroCross = s.dsp.zero_cross[p];
    float tintHue = -1.0f;
    if (relaxedLoad (s.fft.spectro.tint_from_sound))
        tintHue = juce::Colour (relaxedLoad (s.skin_main.stroke[target])).getHue();

    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getNumChannels() > 1 && getTotalNumInputChannels() != 1 ? buffer.getReadPointer (1) : left;
    auto& traces = s.traces;
    int32_t* const indices = ring_indices;
    static_assert (MAX_RECORDED_BLOCK <= (int) (sizeof (ring_indices) / sizeof (ring_indices[0])));
    const bool truePeaks = relaxedLoad (s.show_true_peaks) != 0;

    // While the group is switched, the block of the other group's instance at this position
    // may still be recording it on another audio thread: the one that comes second leaves the
    // position (traces, peaks, analyser, followers, loudness) alone this block.
    if (const TEXCLUSIVE_USE positionUse (s.position_access[p], true); positionUse.granted())
    {
        // A view's reset of this position's peaks (the VU meter's double click, the follower).
        if (s.dsp.peak_reset[p].take())
            clearHeldPeaks (peak, truePeak);

        // 13. The ring index of every sample, worked out once for the block, and the four
        //     channels written run by run of consecutive indices.
        ringIndices (sweep_position, offset, sweep, samples, indices);
        float* const channels[TRACE_CHANNELS] = { traces[block][0], traces[block][1], traces[block][2], traces[block][3] };
        const bool distinct = writeTraceRuns (channels, left, right, gain, indices, samples);

        // Per sample, only what something uses: the peak follower while it decays or the block
        // holds a larger mid, the true peak, the analyser. Each sample is read back where it was
        // written; where the block repeats an index it is written again first.
        const bool peakDecaying = relaxedLoad (peak.decaying) != 0;
        const bool peakMayRise = peakDecaying || ! distinct || (double) largestAt (channels[2], indices, samples) > relaxedLoad (peak.peak);
        TPEAK_RUN peakRun (peak);
        if (peakMayRise || truePeaks || feed)
        {
            TFRAME_STEP frame (frameLength);
            for (int i = 0; i < samples; ++i)
            {
                const int index = indices[i];
                if (! distinct)
                    writeRun (channels, index, left + i, right + i, gain, 1);
                const float l = relaxedLoad (channels[0][index]);
                const float mid = relaxedLoad (channels[2][index]);

                if (peakMayRise)
                {
                    if (peakDecaying)
                        followPeak (peak, mid, index);
                    else
                        peakRun.sample (mid, index, i);
                }
                if (truePeaks)
                    trackTruePeak (truePeak, mid, (uint32_t) index);

                if (feed)
                {
                    // The column is set before the frame, so column k holds the frame taken at
                    // index k x frame_length, as the sum's column does and the merge expects.
                    frame.step (index);
                    relaxedStore (analyser.column, frame.column);
                    if (analysersFree)
                    {
                        feedAnalyser (analyser, traces, block, index, stereo, single, channelMode);
                        if (frame.remainder == 0 && analyser.draw_flags[0].load() && ! s.frozen)
                            analyser.runFrame (stereo, autoHz, tintHue);
                    }
                    envelope.process (mid);
                    if (autoHz)
                        followZeroCrossing (zeroCross, l);
                }
            }
        }
        // Counted after the last write of the block's samples (docs/threads.md).
        forEachRun (indices, samples, [&s, block] (int, int at, int length) { s.trace_marks.wrote (block, at, length); });
        if (samples > 0)
            relaxedStore (analyser.trace_index, indices[samples - 1]);
        if (! peakDecaying)
            peakRun.finish (samples);

        // 14. Loudness of the position: the whole host buffer, however long; only the traces
        //     are limited to the block size.
        const int meterChannels = std::min (2, buffer.getNumChannels());
        if (relaxedLoad (s.dsp.show_lufs))
            s.dsp.loudness[p].processBlock (buffer.getArrayOfReadPointers(), meterChannels, n);
    }

    // 15. The sum owner: the first enabled position of the group, a copy counting as its original.
    int first = -1;
    for (int q = 0; q < GROUP_SIZE; ++q)
        if (relaxedLoad (s.slots[group * GROUP_SIZE + q].in_use) && relaxedLoad (s.slots[group * GROUP_SIZE + q].enabled))
        {
            first = group * GROUP_SIZE + q;
            break;
        }

    int owner = -1;
    if (first >= 0)
    {
        auto* shown = s.slots[first].data.load();
        if (shown == nullptr || shown->instance_index == first)
            owner = first;
        else
            for (int l = 0; l < POSITION_COUNT; ++l)
                if (s.slots[l].data.load() == shown && shown->instance_index == l)
                {
                    owner = l;
                    break;
                }
    }

    // While positions are switched, a block on another audio thread may find itself the
    // owner as well: the one that comes second skips the sum this block.
    const TEXCLUSIVE_USE sumUse (s.sum_access, owner >= 0 && owner == ownId);
    if (sumUse.granted())
    {
        // 16. Secure summing works one block behind the write position.
        relaxedStore (s.forced_all_paint, 0);
        double e = 0.0;
        if (relaxedLoad (s.secure_summing))
        {
            e = sweep - (relaxedLoad (s.host_is_fruity_loops) ? relaxedLoad (s.host_block_size) : record.block_size);
            if (e < 0)
                e += 48.0 * sweep;
        }

        auto& sumAnalyser = s.fft.sum_analyser;
        const bool sumFrames = ownId == first && relaxedLoad (s.fft.show_fft);
        bool enabled[GROUP_SIZE];
        for (int q = 0; q < GROUP_SIZE; ++q)
            enabled[q] = relaxedLoad (s.slots[group * GROUP_SIZE + q].enabled) != 0;

        // A reset of the sum's peaks the frequency follower asked for.
        if (s.dsp.peak_reset_sum.take())
            clearHeldPeaks (s.dsp.peak_sum, s.dsp.true_peak_sum);

        // A sweep shorter than the samples from the one the sum reads to the end of this block
        // (the block, plus the block behind with secure summing): this block has already
        // written some of the sum's indices again, so the own trace at g holds a later sample
        // than the one due. The sum analyser and the zero crossings need the samples in order:
        // they take the own part from the input (with secure summing one block earlier than
        // the other positions' parts, which their traces still hold, or only their last sweep).
        const double behind = relaxedLoad (s.secure_summing) ? (double) (relaxedLoad (s.host_is_fruity_loops) ? relaxedLoad (s.host_block_size) : record.block_size) : 0.0;
        const bool ownWraps = sweep < (double) samples + behind && enabled[p];

        // 17. The sum of every channel, run by run of the block's ring indices; then per sample
        //     the sum analyser's ring and frames and the followers. A repeated index holds the
        //     same sum each time, so every sample is read back where it was written.
        ringIndices (sweep_position, e, sweep, samples, indices);
        forEachRun (indices, samples, [&] (int, int at, int length) { sumRun (traces, enabled, at, length); s.trace_marks.wrote (0, at, length); });

        const bool sumDecaying = relaxedLoad (s.dsp.peak_sum.decaying) != 0;
        const bool sumMayRise = sumDecaying || (double) largestAt (traces[0][2], indices, samples) > relaxedLoad (s.dsp.peak_sum.peak);
        TPEAK_RUN sumRun (s.dsp.peak_sum);
        TFRAME_STEP sumStep (frameLength);
        for (int k = 0; k < samples; ++k)
        {
            const int g = indices[k];
            const float mid = relaxedLoad (traces[0][2][g]);

            float ordered[TRACE_CHANNELS] = { relaxedLoad (traces[0][0][g]), relaxedLoad (traces[0][1][g]), mid, relaxedLoad (traces[0][3][g]) };
            if (ownWraps)
            {
                const float l = left[k] * gain;
                const float r = right[k] * gain;
                ordered[0] = l;
                ordered[1] = r;
                ordered[2] = (float) (((double) l + (double) r) * 0.5);
                ordered[3] = (float) (((double) l - (double) r) * 0.5);
                for (int q = 0; q < GROUP_SIZE; ++q)
                    if (enabled[q] && q != p)
                        for (int c = 0; c < TRACE_CHANNELS; ++c)
                            ordered[c] += relaxedLoad (traces[1 + q][c][g]);
            }

            if (analysersFree)
                feedAnalyserWith (sumAnalyser, [&ordered] (int c) { return ordered[c]; }, stereo, single, channelMode);

            if (sumMayRise)
            {
                if (sumDecaying)
                    followPeak (s.dsp.peak_sum, mid, g);
                else
                    sumRun.sample (mid, g, k);
            }
            if (truePeaks)
                trackTruePeak (s.dsp.true_peak_sum, mid, (uint32_t) g);

            sumStep.step (g);
            relaxedStore (sumAnalyser.trace_index, g);
            relaxedStore (sumAnalyser.column, sumStep.column);

            if (sumStep.remainder == 0 && running && sumFrames && analysersFree)
            {
                if (sumAnalyser.draw_flags[0].load() && ! s.frozen)
                    sumAnalyser.runFrame (stereo, autoHz, -1.0f);
                if (relaxedLoad (s.fft.spectro.show))
                {
                    relaxedStore (s.merge_spectrograms, relaxedLoad (s.view.mode) == 1 ? 1 : 0);
                    relaxedStore (s.fft.spectro.merging, relaxedLoad (s.merge_spectrograms));
                    if (relaxedLoad (s.merge_spectrograms))
                        s.spectro_merge.mergeColumn();
                }
            }

            if (autoHz)
                followZeroCrossing (s.dsp.zero_cross_sum, ordered[0]);
        }
        if (! sumDecaying)
            sumRun.finish (samples);

        // 18. The sum's loudness, measured on the sum just written (not on the owner's input).
        if (relaxedLoad (s.dsp.show_lufs))
        {
            float* sumChannels[2];
            const int first_index = ringIndex (sweep_position + e, sweep);
            if (first_index + samples <= LAST_RING_INDEX && first_index + samples <= (int) sweep)
            {
                sumChannels[0] = traces[0][0] + first_index;
                sumChannels[1] = traces[0][1] + first_index;
                s.dsp.loudness_sum.processBlock (sumChannels, 2, samples, true);
            }
            else
            {
                // The block wraps at the end of the sweep: measure it in two pieces.
                int done = 0;
                while (done < samples)
                {
                    const int start = ringIndex (done + sweep_position + e, sweep);
                    const int room = start >= LAST_RING_INDEX ? 1 : std::min ((int) sweep - start, LAST_RING_INDEX - start);
                    const int length = std::max (1, std::min (samples - done, room));
                    sumChannels[0] = traces[0][0] + start;
                    sumChannels[1] = traces[0][1] + start;
                    s.dsp.loudness_sum.processBlock (sumChannels, 2, length, true);
                    done += length;
                }
            }
        }
    }

    // 19.
    relaxedStore (record.sample_counter, relaxedLoad (record.sample_counter) + samples);
}
