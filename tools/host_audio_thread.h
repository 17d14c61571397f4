// An audio thread for in-process pictures and tests: runs a processor's blocks (a sine,
// 10 ms blocks at 48 kHz, a running transport at 120 bpm) on a thread of its own until it
// is destroyed, so the message thread is free to run its message loop meanwhile.
// Threads: constructed and destroyed on the message thread; the blocks run on its thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

struct THOST_AUDIO_THREAD
{
    struct TPLAY_HEAD : juce::AudioPlayHead
    {
        std::atomic<juce::int64> samples { 0 };
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setTimeInSamples (samples.load());
            info.setPpqPosition ((double) samples.load() / 48000.0 * 2.0);
            return info;
        }
    };

    juce::AudioProcessor& processor;
    TPLAY_HEAD head;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;

    explicit THOST_AUDIO_THREAD (juce::AudioProcessor& p, double hz = 440.0) : processor (p)
    {
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 480);
        thread = std::thread ([this, hz] {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            double phase = 0.0;
            const double step = 2.0 * juce::MathConstants<double>::pi * hz / 48000.0;
            while (running)
            {
                for (int i = 0; i < 480; ++i, phase = std::fmod (phase + step, 2.0 * juce::MathConstants<double>::pi))
                {
                    // A tone with a few harmonics, so a spectrum has something to show.
                    const auto v = 0.4 * std::sin (phase) + 0.1 * std::sin (3.0 * phase) + 0.05 * std::sin (7.0 * phase);
                    buffer.setSample (0, i, (float) v);
                    buffer.setSample (1, i, (float) (0.8 * v));
                }
                processor.processBlock (buffer, midi);
                head.samples += 480;
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (8));
            }
        });
    }

    ~THOST_AUDIO_THREAD()
    {
        running = false;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    THOST_AUDIO_THREAD (const THOST_AUDIO_THREAD&) = delete;
    THOST_AUDIO_THREAD& operator= (const THOST_AUDIO_THREAD&) = delete;
};
