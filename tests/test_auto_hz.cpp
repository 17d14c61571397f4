// The automatic frequency follower: the note and sweep it sets from a detected or played
// frequency, the readout, the retrigger highlight and peak resets, the phase lock and the
// requests through which every shift reaches the audio side, and the gate of the live editor.
#include "engine/auto_hz.h"
#include "tests/editor_fixture.h"
#include "tests/state_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct AutoHz : ::testing::Test
{
    TSTATE_FIXTURE state;
    TrelvikAudioProcessor& a = state.add();
    TrelvikAudioProcessor& b = state.add();
    TSOUND_STORE& s = state.store();
    TAUTO_HZ_FOLLOWER follower;

    void SetUp() override
    {
        s.is_standalone = 0;
        s.free_hz_mode = 1;
        s.auto_hz.mode = 1;
        s.auto_hz.octave = 1;
        s.auto_hz.retrigger = 1;
        s.fft.show_fft = 1;
        s.sample_rate = 48000.0;
        s.view.setMode (0);   // the sum
        auto_hz_last_crossing = 0;
    }

    TAUTO_HZ_STEP follow (float detectedHz)
    {
        s.fft.sum_analyser.detected_hz = detectedHz;
        return followAutoHzStep (s, a.record, follower);
    }

    // The sum's left channel: a sine of period 200 samples whose rising crossing sits at `at`.
    void crossingAt (int at)
    {
        for (int i = 0; i < 4096; ++i)
            s.traces[0][0][i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (double) (i - at) / 200.0 + 1e-6);
    }

    void takeAll()
    {
        for (auto* p : { &a, &b })
        {
            p->record.phase_shift.take();
            p->record.sweep_restart.take();
        }
    }
};
}

TEST_F (AutoHz, OctaveLowersTheNoteAndNamesFollowTheMiddleCConvention)
{
    struct Case { int octave; float hz; const char* readout; };
    for (const auto& c : { Case { 1, 440.0f, "Auto 440.0 Hz | A4" }, Case { 2, 220.0f, "Auto 220.0 Hz | A3" },
                           Case { 3, 110.0f, "Auto 110.0 Hz | A2" } })
    {
        s.auto_hz.octave = c.octave;
        EXPECT_TRUE (follow (440.0f).retuned);
        EXPECT_FLOAT_EQ (s.free_hz, c.hz);
        EXPECT_EQ (s.auto_hz.readout, c.readout);
    }
    EXPECT_EQ (autoHzNote (440.0, 1), 69);

    s.fft.show_fft = 0;
    follow (440.0f);
    EXPECT_EQ (s.auto_hz.readout, "! FFT must be on and visible if using FFT Hz auto detect !");
}

TEST_F (AutoHz, SweepIsOnePeriodAndTheTempoOneBeatPerPeriod)
{
    follow (220.0f);
    EXPECT_NEAR (s.dur.sweep_samples, 218.18, 0.005);
    EXPECT_DOUBLE_EQ (s.tempo, 13200.0);
    EXPECT_FLOAT_EQ (s.free_hz, 220.0f);
}

TEST_F (AutoHz, BelowOneHundredHzTheZeroCrossingPeriodIsPreferred)
{
    s.dsp.zero_cross_sum.period = 800;   // 60 Hz at 48 kHz
    follow (58.0f);
    EXPECT_EQ (follower.auto_hz_note, autoHzNote (60.0, 1));
    EXPECT_NE (follower.auto_hz_note, autoHzNote (58.0, 1));

    // A zero period gives no estimate: the spectral one stays.
    s.dsp.zero_cross_sum.period = 0;
    follow (58.0f);
    EXPECT_EQ (follower.auto_hz_note, autoHzNote (58.0, 1));
}

TEST_F (AutoHz, NoUsableFrequencyChangesNothing)
{
    follow (440.0f);
    const auto hz = s.free_hz;
    const auto sweep = s.dur.sweep_samples;
    const auto readout = s.auto_hz.readout;
    // Neither the spectral estimate nor the zero crossings (none, 4800 Hz, 1 Hz) give a frequency.
    for (int32_t period : { 0, 10, 48000 })
        for (float d : { 0.0f, -5.0f, NAN, INFINITY })
        {
            s.dsp.zero_cross_sum.period = period;
            const auto step = follow (d);
            EXPECT_FALSE (step.retuned || step.flash || step.shifted) << d << " " << period;
            EXPECT_EQ (s.free_hz, hz);
            EXPECT_EQ (s.dur.sweep_samples, sweep);
            EXPECT_EQ (s.auto_hz.readout, readout);
            EXPECT_EQ (follower.auto_hz_note, 69);
        }

    // A note far above the range is held to 4000 Hz.
    follow (15000.0f);
    EXPECT_FLOAT_EQ (s.free_hz, 4000.0f);
    EXPECT_NEAR (s.dur.sweep_samples, 12.0, 1e-9);
}

// A spectral estimate of 0 Hz (or below) is still below 100 Hz: the zero crossings are tried.
struct AutoHzZeroEstimate : AutoHz {};

TEST_F (AutoHzZeroEstimate, TheZeroCrossingPeriodGivesTheNote)
{
    struct Case { float estimate; int32_t period; float hz; };
    const Case cases[] = {
        { 0.0f, 800, 60.0f },    // 60 Hz hum at 48 kHz
        { -3.0f, 1000, 48.0f },
        { 0.0f, 4000, 12.0f },
    };
    for (const auto& c : cases)
    {
        follower.auto_hz_note = 0;
        s.dsp.zero_cross_sum.period = c.period;
        const auto step = follow (c.estimate);
        EXPECT_TRUE (step.retuned) << c.estimate << " " << c.period;
        EXPECT_EQ (follower.auto_hz_note, autoHzNote (c.hz, 1));
        EXPECT_FLOAT_EQ (s.free_hz, autoHzNoteFrequency (autoHzNote (c.hz, 1)));
        EXPECT_TRUE (s.auto_hz.readout.startsWith ("Auto ")) << s.auto_hz.readout;
    }
}

TEST_F (AutoHz, RetriggerFlashesResetsPeaksAndLocksThePhase)
{
    crossingAt (100);
    auto step = follow (440.0f);
    EXPECT_TRUE (step.flash);
    EXPECT_TRUE (s.dsp.peak_reset_sum.take());
    EXPECT_TRUE (s.dsp.peak_reset[0].take());

    // The lock checks on every second paint while the note stays.
    EXPECT_FALSE (follow (440.0f).shifted);
    step = follow (440.0f);
    EXPECT_TRUE (step.shifted);
    EXPECT_EQ (auto_hz_last_crossing, 100);
    EXPECT_EQ (a.record.phase_shift_samples.load(), (int64_t) (s.dur.sweep_samples - 100.0));

    s.auto_hz.retrigger = 0;
    takeAll();
    crossingAt (150);
    step = follow (880.0f);
    EXPECT_TRUE (step.retuned);
    EXPECT_FALSE (step.flash);
    EXPECT_FALSE (s.dsp.peak_reset_sum.pending());
    EXPECT_FALSE (s.dsp.peak_reset[0].pending());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (follow (880.0f).shifted);
    EXPECT_FALSE (a.record.phase_shift.pending());
}

TEST_F (AutoHz, ACrossingMovingOneOrTwoSamplesCausesNoShift)
{
    s.dur.sweep_samples = 1000.0;
    crossingAt (100);
    follow (440.0f);
    follow (440.0f);
    follow (440.0f);
    ASSERT_EQ (auto_hz_last_crossing, 100);
    takeAll();
    struct Case { int at; bool shifts; };
    for (const auto& c : { Case { 101, false }, Case { 102, false }, Case { 98, false }, Case { 103, true } })
    {
        crossingAt (c.at);
        follow (440.0f);
        EXPECT_EQ (follow (440.0f).shifted, c.shifts) << c.at;
        EXPECT_EQ (a.record.phase_shift.take(), c.shifts) << c.at;
    }
}

TEST_F (AutoHz, ShiftsAreRequestsTakenOncePerRecord)
{
    // Position 0 is a's, 1 is b's, and 17 shows a copy of a.
    s.slots[17].in_use = 1;
    s.slots[17].data = &a.record;
    a.record.sample_counter = 5000;
    b.record.sample_counter = 7000;
    crossingAt (100);
    follow (440.0f);
    follow (440.0f);
    ASSERT_TRUE (follow (440.0f).shifted);
    const auto shift = (int64_t) (s.dur.sweep_samples - 100.0);

    // Nothing moved on the message thread; each audio thread takes its own shift, once.
    EXPECT_EQ (a.record.sample_counter, 5000);
    EXPECT_EQ (b.record.sample_counter, 7000);
    for (int block = 0; block < 2; ++block)
    {
        takePhaseShift (a.record);
        takePhaseShift (b.record);
    }
    EXPECT_EQ (a.record.sample_counter, 5000 + shift);
    EXPECT_EQ (b.record.sample_counter, 7000 + shift);
}

TEST_F (AutoHz, MidiModeNamesTheNoteLikeFftMode)
{
    s.auto_hz.mode = 2;
    s.free_hz = 440.0f;
    follow (100.0f);
    EXPECT_EQ (s.auto_hz.readout, "Midi 440.0 Hz | A4");
    EXPECT_FLOAT_EQ (s.free_hz, 440.0f);
    EXPECT_EQ (follower.auto_hz_note, 0);
}

TEST_F (AutoHz, NothingHappensWithTheModeOffOrTheEditorInactive)
{
    TrelvikAudioProcessorEditor editor (a);
    editor.setSize (960, 400);
    juce::Image image (juce::Image::ARGB, 960, 400, true);
    juce::Graphics g (image);
    s.fft.sum_analyser.detected_hz = 440.0f;
    s.free_hz = 2.0f;
    const auto sweep = s.dur.sweep_samples;

    editor.active = 0;
    editor.followAutoHz (g);
    EXPECT_EQ (s.free_hz, 2.0f);

    editor.active = 1;
    for (auto off : { std::pair<uint8_t, int> { 0, 1 }, std::pair<uint8_t, int> { 1, 0 } })
    {
        s.free_hz_mode = off.first;
        s.auto_hz.mode = off.second;
        editor.followAutoHz (g);
        EXPECT_EQ (s.free_hz, 2.0f);
        EXPECT_EQ (s.dur.sweep_samples, sweep);
        EXPECT_TRUE (s.auto_hz.readout.isEmpty());
    }

    s.free_hz_mode = 1;
    s.auto_hz.mode = 1;
    editor.followAutoHz (g);
    EXPECT_FLOAT_EQ (s.free_hz, 440.0f);
    EXPECT_EQ (editor.auto_hz_follower.auto_hz_note, 69);
    EXPECT_FALSE (s.flash.rects.isEmpty());
}
