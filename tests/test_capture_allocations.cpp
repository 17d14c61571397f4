// The audio thread never allocates: a replaced global operator new counts the calls made
// on a thread while it is inside processBlock, with every analysis switched on.
#include <gtest/gtest.h>

#include "engine/processor.h"
#include "tests/fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{
    // Thread-local, so only allocations made on the audio thread while it sets this flag are
    // counted. Setup, gtest and the main thread's own allocations are never counted.
    thread_local bool counting = false;
    // Shared by both threads. It is read only after join, so every increment made on the audio
    // thread is already visible.
    std::atomic<int> audio_allocations { 0 };

    // Every replaced operator new comes through here. A zero-size request becomes 1 byte, so new
    // still returns a distinct non-null pointer. A failed malloc throws, as the throwing forms
    // must.
    void* allocate (std::size_t size)
    {
        if (counting)
            audio_allocations.fetch_add (1);
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the bad_alloc from allocate into nullptr.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// Memory comes from malloc, so each delete form frees it. The sized forms ignore the size.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (CaptureAllocations, AudioThreadNeverAllocates)
{
    auto home = redirectHome (false, false);
    auto& s = *getSoundStore();

    TFAKE_PLAY_HEAD head;
    head.time_in_samples = 0;
    head.ppq = 0.0;

    TrelvikAudioProcessor a, b;
    for (auto* p : { &a, &b })
    {
        p->setPlayHead (&head);
        // Runs before counting is switched on, so allocations made while preparing (48 kHz,
        // 512-sample blocks matching the buffer) are allowed.
        p->prepareToPlay (48000.0, 512);
    }
    s.slots[0].editor_shown = 1;
    s.editor_tracker.countOpen();

    // Everything on: spectrum, spectrogram, loudness, true peaks, the sum in "layers".
    s.fft.show_fft = 1;
    s.fft.spectro.show = 1;
    s.dsp.show_lufs = 1;
    s.show_true_peaks = 1;
    s.view.setMode (1);
    for (auto& analyser : s.fft.analysers)
        analyser.draw_flags[0] = analyser.draw_flags[1] = 1;
    s.fft.sum_analyser.draw_flags[0] = s.fft.sum_analyser.draw_flags[1] = 1;

    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, std::sin (0.05f * (float) i));
        buffer.setSample (1, i, std::cos (0.03f * (float) i));
    }
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 90), 3);
    juce::MidiBuffer none;

    std::thread audio ([&]
    {
        // 400 blocks of 512 samples at 48 kHz is about 4.3 seconds of audio.
        for (int block = 0; block < 400; ++block)
        {
            // Halfway through, switch to MIDI-driven free-Hz mode with a tempo change.
            const bool midiMode = block >= 200;
            s.free_hz_mode = midiMode ? 1 : 0;
            s.auto_hz.mode = midiMode ? 2 : 0;
            s.keep_monitoring = midiMode ? 1 : 0;
            // From block 200 on, every tenth block (200, 210, ... 390) carries the note-on, which
            // makes 20 such blocks. The others get the empty buffer.
            auto& midi = midiMode && block % 10 == 0 ? notes : none;

            // The flag covers only the two processBlock calls. The play head's advance falls
            // outside the counted window.
            counting = true;
            a.processBlock (buffer, midi);
            b.processBlock (buffer, midi);
            counting = false;
            head.advance (512, 48000.0);
        }
    });
    audio.join();

    EXPECT_EQ (audio_allocations.load(), 0);
}
