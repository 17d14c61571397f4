// `make demo`: the picture of the spectrum layer at work, for a person to look at. The
// editor at 1280 x 480 over a live 1 kHz sine with pink-ish noise, in the layers view: the
// waveform above, the spectrum curve with its grid and the spectrogram below. The spectrum
// and the spectrogram are switched on through the plug-in's own state block, as a host
// restoring a project would.
#include "tools/demo_spectrum.h"

#include "engine/preset.h"
#include "tools/host_screenshot.h"

#include <cstddef>
#include <cstring>
#include <random>

namespace
{
    template <typename T>
    void put (juce::MemoryBlock& block, size_t offset, T value)
    {
        std::memcpy (static_cast<char*> (block.getData()) + offset, &value, sizeof (T));
    }

    constexpr size_t VIEW = offsetof (TPRESET, view);
    constexpr size_t FFT = offsetof (TPRESET, fft);
}

bool writeSpectrumDemo (const juce::File& bundle, const juce::File& out, juce::String& error)
{
    auto plugin = loadVst3Plugin (bundle, error);
    if (plugin == nullptr)
        return false;

    juce::MemoryBlock block;
    if (! plugin->getState (block) || block.getSize() != (size_t) PRESET_SIZE)
    {
        error = "the plug-in gave no state block";
        return false;
    }
    put<int32_t> (block, offsetof (TPRESET, editor_width), 1280);
    put<int32_t> (block, offsetof (TPRESET, editor_height), 480);
    put<int32_t> (block, VIEW + offsetof (TPRESET_VIEW, view_mode), 1);       // "layers"
    put<int32_t> (block, VIEW + offsetof (TPRESET_VIEW, sync_index), 3);      // "2 beats"
    put<uint8_t> (block, VIEW + offsetof (TPRESET_VIEW, layers_as_sum), 0);
    put<float> (block, VIEW + offsetof (TPRESET_VIEW, wave_split), 0.4f);
    put<uint8_t> (block, FFT + offsetof (TPRESET_FFT, show_fft), 1);
    put<uint8_t> (block, FFT + offsetof (TPRESET_FFT, spectro_show), 1);
    put<uint8_t> (block, FFT + offsetof (TPRESET_FFT, grid), 3);              // " Detail"
    put<uint8_t> (block, FFT + offsetof (TPRESET_FFT, spectro_alpha), 90);   // about 0.35: the curves show through
    put<uint8_t> (block, FFT + offsetof (TPRESET_FFT, tint_from_sound), 0);  // the colour map's own hues
    put<float> (block, FFT + offsetof (TPRESET_FFT, spectro_gain), 2.0f);
    plugin->setState (block.getData(), (int) block.getSize());

    TSCREENSHOT_RUN run;
    run.seconds = 2.5;
    run.window_position = { 40, 60 };   // the whole 1280 x 480 editor on the 1920 x 1080 screen
    run.sample_rate = 48000.0;
    // 1 kHz with noise turned pink-ish by a gentle low-pass.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    float pink = 0.0f;
    int64_t i = 0;
    run.source = [&] (float* left, float* right, int numSamples)
    {
        for (int k = 0; k < numSamples; ++k, ++i)
        {
            pink = 0.97f * pink + 0.03f * white (random) * 4.0f;
            left[k] = right[k] = 0.35f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / run.sample_rate) + 0.12f * pink;
        }
    };

    const auto image = playAndCaptureEditor (*plugin, run, error);
    plugin->closeEditor();
    plugin.reset();
    if (! image.isValid() || ! savePng (image, out))
    {
        if (error.isEmpty())
            error = "no picture";
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}
