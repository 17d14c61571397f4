// Block capture: several processors in one process, driven with a fake play head.
#include <gtest/gtest.h>

#include "engine/processor.h"
#include "tests/fixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double RATE = 44100.0;
    constexpr int BLOCK = 512;

    struct CaptureRig
    {
        TTEST_HOME home = redirectHome (false, false);
        TSOUND_STORE& s = *getSoundStore();
        TFAKE_PLAY_HEAD head;
        std::vector<std::unique_ptr<TrelvikAudioProcessor>> processors;

        explicit CaptureRig (int count = 1)
        {
            head.startFromRest (s);
            for (int i = 0; i < count; ++i)
            {
                processors.push_back (std::make_unique<TrelvikAudioProcessor>());
                processors.back()->setPlayHead (&head);
                processors.back()->prepareToPlay (RATE, BLOCK);
            }
            openEditor (0);
        }

        void openEditor (int id)
        {
            s.slots[id].editor_shown = 1;
            s.editor_tracker.countOpen();
        }

        // One host block for every processor (in creation order), then the host time moves on.
        void run (const std::vector<juce::AudioBuffer<float>*>& inputs, juce::MidiBuffer* midi = nullptr)
        {
            juce::MidiBuffer none;
            for (size_t i = 0; i < processors.size(); ++i)
                processors[i]->processBlock (*inputs[i], midi != nullptr ? *midi : none);
            head.advance (inputs[0]->getNumSamples(), RATE);
        }

        float trace (int block, int channel, int index) const { return s.traces[block][channel][index]; }
    };

    juce::AudioBuffer<float> ramp (int samples, float start = 0.01f, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int i = 0; i < samples; ++i)
        {
            b.setSample (0, i, start + 0.001f * (float) i);
            if (channels > 1)
                b.setSample (1, i, -0.5f * (start + 0.001f * (float) i));
        }
        return b;
    }

    bool blockIsSilent (const TSOUND_STORE& s, int block)
    {
        for (int c = 0; c < TRACE_CHANNELS; ++c)
            for (int i = 0; i < 50000; ++i)
                if (s.traces[block][c][i] != 0.0f)
                    return false;
        return true;
    }
}

TEST (CapturePassThrough, OutputEqualsInputInEveryState)
{
    CaptureRig rig;
    auto& p = *rig.processors[0];
    const std::function<void()> states[] = {
        [&] {},
        [&] { rig.head.playing = false; },
        [&] { rig.s.frozen = 1; },
        [&] { p.setNonRealtime (true); },
        [&] { rig.s.slots[0].editor_shown = 0; rig.s.editor_tracker.countOpen(); },
        [&] { rig.s.max_instances_reached = 1; },
        [&] { rig.s.fft.show_fft = 1; rig.s.dsp.show_lufs = 1; rig.s.show_true_peaks = 1; rig.s.slots[0].invert = 1; },
    };
    juce::Random random (7);
    for (auto& enter : states)
    {
        enter();
        for (int size : { 1, 7, 64, 511, 512, 4096, 8192 })
        {
            juce::AudioBuffer<float> buffer (2, size);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            juce::AudioBuffer<float> copy (buffer);
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (0, std::memcmp (buffer.getReadPointer (c), copy.getReadPointer (c), sizeof (float) * (size_t) size));
        }
    }
}

TEST (CaptureConditions, NothingRecordedWhileTheRecordingIsOff)
{
    struct Case { const char* name; std::function<void (CaptureRig&)> enter; };
    const Case cases[] = {
        { "offline",  [] (CaptureRig& r) { r.processors[0]->setNonRealtime (true); } },
        { "frozen",   [] (CaptureRig& r) { r.s.host_playing = 1; r.s.frozen = 1; } },
        { "full",     [] (CaptureRig& r) { r.s.max_instances_reached = 1; } },
        { "no editor", [] (CaptureRig& r) { r.s.slots[0].editor_shown = 0; r.s.editor_tracker.countOpen(); } },
        { "stopped",  [] (CaptureRig& r) { r.head.playing = false; r.s.host_playing = 0; r.s.keep_monitoring = 0; } },
    };
    for (auto& c : cases)
    {
        CaptureRig rig;
        rig.s.trace_access.clearPositions();
        c.enter (rig);
        auto in = ramp (BLOCK);
        for (int n = 0; n < 4; ++n)
            rig.run ({ &in });
        EXPECT_TRUE (blockIsSilent (rig.s, 1)) << c.name;
    }
}

TEST (CaptureConditions, RecordsWhilePlayingAndWhenMonitoring)
{
    auto in = ramp (BLOCK);
    {
        CaptureRig rig;
        rig.run ({ &in });
        EXPECT_FLOAT_EQ (rig.trace (1, 0, 0), in.getSample (0, 0));
        EXPECT_FLOAT_EQ (rig.trace (1, 1, 5), in.getSample (1, 5));
        EXPECT_FLOAT_EQ (rig.trace (1, 2, 5), (in.getSample (0, 5) + in.getSample (1, 5)) * 0.5f);
        EXPECT_FLOAT_EQ (rig.trace (1, 3, 5), (in.getSample (0, 5) - in.getSample (1, 5)) * 0.5f);
    }

    CaptureRig monitoring;
    monitoring.head.playing = false;
    monitoring.s.keep_monitoring = 1;
    monitoring.s.frozen = 0;
    monitoring.run ({ &in });
    EXPECT_NE (monitoring.trace (1, 0, 10), 0.0f);
}

TEST (CaptureIndex, LatencyShiftsTheFirstSample)
{
    CaptureRig rig;
    rig.head.bpm = 60.0 * RATE / 1000.0;  // one beat = one sweep of 1000 samples
    rig.s.slots[0].latency = 60;
    rig.s.global_latency = 40;
    auto in = ramp (BLOCK);
    rig.run ({ &in });
    ASSERT_NEAR (rig.s.dur.sweep_samples, 1000.0, 1e-6);
    EXPECT_FLOAT_EQ (rig.trace (1, 0, 900), in.getSample (0, 0));
    EXPECT_FLOAT_EQ (rig.trace (1, 0, 999), in.getSample (0, 99));
    EXPECT_FLOAT_EQ (rig.trace (1, 0, 0), in.getSample (0, 100));
}

TEST (CaptureIndex, InvertAndMonoInput)
{
    {
        CaptureRig rig;
        rig.s.slots[0].invert = 1;
        auto in = ramp (BLOCK);
        rig.run ({ &in });
        EXPECT_FLOAT_EQ (rig.trace (1, 0, 3), -in.getSample (0, 3));
        EXPECT_FLOAT_EQ (rig.trace (1, 1, 3), -in.getSample (1, 3));
        EXPECT_FLOAT_EQ (rig.trace (1, 2, 3), -(in.getSample (0, 3) + in.getSample (1, 3)) * 0.5f);
    }
    {
        CaptureRig rig;
        auto& p = *rig.processors[0];
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (p.setBusesLayout (mono));
        auto in = ramp (BLOCK, 0.02f, 1);
        rig.run ({ &in });
        EXPECT_FLOAT_EQ (rig.trace (1, 1, 3), in.getSample (0, 3));
        EXPECT_FLOAT_EQ (rig.trace (1, 3, 3), 0.0f);
    }
}

TEST (CaptureTarget, OnlyTheCopysBlockIsWritten)
{
    CaptureRig rig;
    auto& p = *rig.processors[0];
    rig.s.trace_access.clearPositions();
    // A copy of position 0 at position 3 of the same group: the copy wins.
    rig.s.slots[3].data = &p.record;
    rig.s.slots[3].in_use = 1;
    rig.s.slots[3].enabled = 1;
    auto in = ramp (BLOCK);
    rig.run ({ &in });
    EXPECT_TRUE (blockIsSilent (rig.s, 1));
    EXPECT_FLOAT_EQ (rig.trace (4, 0, 1), in.getSample (0, 1));

    // A copy in another group records only while that group is current.
    CaptureRig other;
    auto& q = *other.processors[0];
    other.s.slots[21].data = &q.record;
    other.s.slots[21].in_use = 1;
    other.s.slots[21].enabled = 1;
    other.s.groups.select (1, true);
    other.run ({ &in });
    EXPECT_TRUE (blockIsSilent (other.s, 1));
    EXPECT_FLOAT_EQ (other.trace (6, 0, 1), in.getSample (0, 1));
}

TEST (CaptureSum, TwoEqualPositionsSumToTwiceOneBlockBehind)
{
    for (bool secure : { true, false })
    {
        CaptureRig rig (2);
        rig.s.secure_summing = secure ? 1 : 0;
        auto in = ramp (BLOCK);
        for (int n = 0; n < 4; ++n)
            rig.run ({ &in, &in });

        // The owner (position 0) runs first: with secure summing the sum of block n is
        // built during block n + 1, when position 1 has written it too.
        const int index = 2 * BLOCK + 10;
        const float one = rig.trace (1, 2, index);
        ASSERT_NE (one, 0.0f);
        EXPECT_FLOAT_EQ (rig.trace (2, 2, index), one);
        if (secure)
            EXPECT_FLOAT_EQ (rig.trace (0, 2, index), 2.0f * one);
        else
            EXPECT_FLOAT_EQ (rig.trace (0, 2, index), one);  // position 1 had not written it yet
    }
}

TEST (CaptureExclusive, ABlockThatFindsItsPositionOrTheSumBusyLeavesThemAloneThatBlock)
{
    // While the group or the positions are switched, blocks on two audio threads can both
    // take themselves for the recorder of one position (one from each group) or for the sum's
    // owner: the one that comes second leaves that work to the first for the block instead of
    // writing the same traces, peaks, analyser and loudness at the same time.
    struct TCASE
    {
        bool position_busy, sum_busy;
    };
    for (const auto c : { TCASE { true, false }, TCASE { false, true }, TCASE { false, false } })
    {
        CaptureRig rig (1);
        rig.s.secure_summing = 0;
        for (int b : { 0, 1 })
            for (int i = 0; i < 2 * BLOCK; ++i)
                rig.s.traces[b][2][i] = 0.0f;   // what the case before wrote
        auto in = ramp (BLOCK);
        {
            // The other audio thread's block, mid-way.
            const TEXCLUSIVE_USE position (rig.s.position_access[0], c.position_busy);
            const TEXCLUSIVE_USE sum (rig.s.sum_access, c.sum_busy);
            rig.run ({ &in });
            EXPECT_EQ (rig.trace (1, 2, 10) != 0.0f, ! c.position_busy);
            EXPECT_EQ (rig.trace (0, 2, 10) != 0.0f, ! c.sum_busy && ! c.position_busy);
        }
        rig.run ({ &in });
        EXPECT_NE (rig.trace (1, 2, BLOCK + 10), 0.0f);
        EXPECT_FLOAT_EQ (rig.trace (0, 2, BLOCK + 10), rig.trace (1, 2, BLOCK + 10));
        EXPECT_EQ (rig.s.position_access[0].busy.load(), 0);
        EXPECT_EQ (rig.s.sum_access.busy.load(), 0);
    }
}

TEST (CaptureTransport, StopFreezesAndStartThaws)
{
    CaptureRig rig;
    auto in = ramp (BLOCK);
    rig.run ({ &in });
    EXPECT_EQ (rig.s.frozen.load(), 0);

    rig.head.playing = false;
    rig.run ({ &in });
    EXPECT_EQ (rig.s.frozen.load(), 1);
    EXPECT_EQ (rig.s.host_playing, 0);

    rig.s.redraw_waves = 0;
    rig.head.playing = true;
    rig.run ({ &in });
    EXPECT_EQ (rig.s.frozen.load(), 0);
    EXPECT_EQ (rig.s.redraw_waves, 1);
    EXPECT_EQ (rig.s.host_playing, 1);
}

TEST (CaptureTransport, MissingValuesFallBackTo120BpmAndTheOwnCounter)
{
    CaptureRig rig;
    rig.head.bpm = {};
    rig.head.time_in_samples = {};
    rig.head.ppq = {};
    auto in = ramp (BLOCK);
    rig.run ({ &in });
    rig.run ({ &in });
    EXPECT_EQ (rig.s.tempo, 120.0);
    EXPECT_EQ (rig.processors[0]->record.sample_counter, 2 * BLOCK);
    EXPECT_FLOAT_EQ (rig.trace (1, 0, BLOCK + 4), in.getSample (0, 4));
}

TEST (CaptureMidi, NoteOnSetsTheFreeFrequency)
{
    struct Case { int octave; int note; int velocity; float hz; };
    const Case cases[] = { { 0, 69, 100, 440.0f }, { 1, 69, 100, 440.0f }, { 2, 69, 100, 220.0f },
                           { 0, 69, 0, 2.0f }, { 0, 127, 100, 4000.0f } };
    for (auto& c : cases)
    {
        CaptureRig rig;
        rig.s.free_hz = 2.0f;
        rig.s.free_hz_mode = 1;
        rig.s.auto_hz.mode = 2;
        rig.s.auto_hz.octave = c.octave;
        rig.s.keep_monitoring = 1;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, c.note, (juce::uint8) c.velocity), 10);
        auto in = ramp (BLOCK);
        rig.run ({ &in }, &midi);
        EXPECT_NEAR (rig.s.free_hz, c.hz, 0.01f) << c.note << " octave " << c.octave;
    }
}

TEST (CaptureSafety, OddBlocksAndSweepsNeverWriteOutsideTheTraces)
{
    CaptureRig rig;
    auto in = ramp (BLOCK);
    rig.s.sync.beats = 16.0;
    rig.head.bpm = 0.001;                  // clamped to 5 bpm: a sweep far beyond the trace
    rig.run ({ &in });
    rig.head.bpm = std::nan ("");
    rig.run ({ &in });
    rig.head.bpm = 1.0e9;                  // a sweep of less than one sample
    rig.run ({ &in });
    EXPECT_GE (rig.s.dur.sweep_samples, 1.0);
    juce::AudioBuffer<float> none (0, 0);
    juce::MidiBuffer midi;
    rig.processors[0]->processBlock (none, midi);
    juce::AudioBuffer<float> empty (2, 0);
    rig.processors[0]->processBlock (empty, midi);
    SUCCEED();
}

TEST (VuMeterPeakReset, TakenByTheBlockThatRecordsThePosition)
{
    CaptureRig rig;
    auto in = ramp (BLOCK);
    rig.s.show_true_peaks = 1;
    juce::AudioBuffer<float> silence (2, BLOCK);
    silence.clear();
    rig.run ({ &in });
    rig.run ({ &silence });   // the true-peak ring now holds silence; both peaks are held
    auto& peak = rig.s.dsp.peaks[0];
    auto& truePeak = rig.s.dsp.true_peaks[0];
    ASSERT_GT (peak.peak, 0.0);
    ASSERT_GT (peak.index, 0);
    ASSERT_GT (truePeak.peak, 0.0);

    // The view only asks; the position's next block clears before it follows its samples.
    rig.s.dsp.peak_reset[0].raise();
    EXPECT_GT (peak.peak, 0.0);
    rig.run ({ &silence });
    EXPECT_FALSE (rig.s.dsp.peak_reset[0].pending());
    EXPECT_EQ (peak.peak, 0.0);
    EXPECT_EQ (peak.index, 0);
    EXPECT_EQ (truePeak.peak, 0.0);
    EXPECT_EQ (truePeak.index, 0);
}

TEST (CaptureLargeBlocks, LoudnessMeasuresTheWholeHostBuffer)
{
    // A 1 kHz sine at 0.5 on both channels, one second long, in blocks of 512 and of 8192:
    // the position's meter reads the same (about -6.01 LUFS) whatever the host's block.
    auto momentaryAfterOneSecond = [] (int blockSize)
    {
        CaptureRig rig;
        rig.s.dsp.show_lufs = 1;
        juce::AudioBuffer<float> in (2, blockSize);
        double phase = 0.0;
        for (int done = 0; done < (int) RATE; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i, phase += 1000.0 / RATE)
                for (int c = 0; c < 2; ++c)
                    in.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * phase));
            rig.run ({ &in });
        }
        EXPECT_EQ (rig.processors[0]->record.block_size, BLOCK) << "only 512 samples are recorded";
        return rig.s.dsp.loudness[0].getMomentary();
    };

    const float small = momentaryAfterOneSecond (BLOCK);
    const float large = momentaryAfterOneSecond (8192);
    EXPECT_NEAR (small, -6.01f, 0.1f);
    EXPECT_NEAR (large, small, 0.05f);
}

namespace
{
    // Alpha of the most opaque pixel of column c of an image set's spectrogram.
    int columnAlpha (const TSPECTRO_PIXELS& px, int c)
    {
        int top = 0;
        for (int y = 0; y < px.height; ++y)
            top = std::max (top, (int) (px.image[(size_t) y * (size_t) px.stride + (size_t) c] >> 24));
        return top;
    }

    // A position and its sum with curves and spectrogram columns wanted, in the layers view.
    void showSpectrogram (CaptureRig& rig)
    {
        rig.s.fft.show_fft = 1;
        rig.s.fft.spectro.show = 1;
        rig.s.view.setMode (1);
        for (auto* analyser : { &rig.s.fft.analysers[0], &rig.s.fft.sum_analyser })
        {
            analyser->draw_flags[0] = 1;
            analyser->draw_flags[1] = 1;
        }
    }
}

TEST (SpectroColumns, ColumnKHoldsTheFrameTakenAtIndexKTimesTheFrameLength)
{
    // Silence, then a tone from half-way between the frames at 4 and 5 frame lengths: the
    // first frame that hears it runs at index 5 x frame_length and belongs in column 5,
    // for the position and, through the merge, for the layers' image.
    for (bool secure : { false, true })
    {
        CaptureRig rig;
        rig.s.secure_summing = secure ? 1 : 0;
        showSpectrogram (rig);
        // Silence through the whole analysis ring first (the store outlives the rig).
        auto silence = ramp (BLOCK, 0.0f);
        silence.clear();
        for (int done = 0; done < fft_size; done += BLOCK)
            rig.run ({ &silence });
        rig.s.resizeSpectrograms (-1);

        const int frame = rig.s.fft.frame_length;
        const int toneStart = 4 * frame + frame / 2;
        const int length = 8 * frame;
        ASSERT_LT (length, (int) rig.s.dur.sweep_samples);
        rig.head.time_in_samples = 0;
        for (int done = 0; done < length; done += BLOCK)
        {
            juce::AudioBuffer<float> in (2, BLOCK);
            for (int i = 0; i < BLOCK; ++i)
            {
                const int n = done + i;
                const float v = n < toneStart ? 0.0f : 0.5f * (float) std::sin (0.3 * n);
                in.setSample (0, i, v);
                in.setSample (1, i, v);
            }
            rig.run ({ &in });
        }

        const auto& position = rig.s.fft.analysers[0].pixels;
        const auto& merged = rig.s.fft.spectro.pixels;
        ASSERT_GT (position.width, 6);
        ASSERT_EQ (merged.width, position.width);
        EXPECT_EQ (columnAlpha (position, 4), 0) << "secure " << secure;
        EXPECT_GT (columnAlpha (position, 5), 0) << "secure " << secure;
        // One position: each merged column is that position's column at the same index.
        for (int c : { 4, 5 })
            for (int y = 0; y < merged.height; ++y)
                ASSERT_EQ (merged.image[(size_t) y * (size_t) merged.stride + (size_t) c],
                           0xff000000u | (position.image[(size_t) y * (size_t) position.stride + (size_t) c] & 0xffffffu))
                    << "column " << c << " row " << y << " secure " << secure;
    }
}

TEST (SpectroColumns, EnvelopeColumnAndZeroCrossingsRunWhileTheAnalysersAreRebuilt)
{
    CaptureRig rig;
    rig.s.fft.show_fft = 1;
    rig.s.free_hz_mode = 1;
    rig.s.auto_hz.mode = 1;   // "FFT": the zero-crossing counter runs
    rig.s.keep_monitoring = 1;
    auto in = ramp (BLOCK, 0.2f);
    const auto& analyser = rig.s.fft.analysers[0];
    const auto& envelope = rig.s.dsp.envelopes[0];
    const auto& zeroCross = rig.s.dsp.zero_cross[0];
    const int ringBefore = analyser.ring_write;
    {
        THANDOVER_REBUILD rebuild (fft_handover);
        rig.run ({ &in });
    }
    EXPECT_EQ (analyser.ring_write, ringBefore) << "the analysers' ring waits for the rebuild";
    EXPECT_GT (envelope.value, 0.0f);
    EXPECT_EQ (analyser.column, analyser.trace_index / rig.s.fft.frame_length);
    EXPECT_GT (analyser.trace_index, 0);
    EXPECT_GT (zeroCross.count, 0);
}
