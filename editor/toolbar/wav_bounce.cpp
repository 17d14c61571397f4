// The WAV bounce (wav_bounce.h) and its file chooser.
#include "editor/toolbar/wav_bounce.h"
#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/default_files.h"
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"
#include "engine/sound_store.h"

#include <juce_audio_formats/juce_audio_formats.h>

TBOUNCE_PLAN planBounce (const TSOUND_STORE& s)
{
    TBOUNCE_PLAN plan;
    const int mode = juce::jlimit (0, 5, s.channel_mode);
    plan.channels = mode < 2 ? 1 : 2;
    plan.first_channel = mode == 1 ? 1 : 0;
    plan.block = s.view.is_sound ? 1 + positiveModulo (s.view.selected_position, GROUP_SIZE) : 0;
    plan.start = s.view.visible_start;
    const int64_t n = (int64_t) s.view.visible_end - (int64_t) s.view.visible_start;
    plan.samples = (int) juce::jlimit<int64_t> (0, TRACE_LENGTH - 1, n);
    plan.sample_rate = s.sample_rate;
    return plan;
}

juce::AudioBuffer<float> copyBounceSamples (const TSOUND_STORE& s, const TBOUNCE_PLAN& plan)
{
    juce::AudioBuffer<float> buffer (plan.channels, plan.samples);
    buffer.clear();
    if (plan.samples <= 0)
        return buffer;

    // Only indices inside the trace are read; the part of a range past its end stays 0.
    const int64_t first = juce::jlimit<int64_t> (0, TRACE_LENGTH, plan.start);
    const int64_t last = juce::jlimit<int64_t> (0, TRACE_LENGTH, (int64_t) plan.start + plan.samples);
    if (last <= first)
        return buffer;

    const int offset = (int) (first - plan.start);
    const int count = (int) (last - first);
    const int sourceChannels[2] = { plan.first_channel, 1 };
    // Sample by sample with relaxed loads: audio threads may be writing the trace meanwhile.
    for (int c = 0; c < plan.channels; ++c)
    {
        const float* trace = s.traces[plan.block][sourceChannels[c]] + first;
        float* out = buffer.getWritePointer (c, offset);
        for (int i = 0; i < count; ++i)
            out[i] = relaxedLoad (trace[i]);
    }
    return buffer;
}

juce::MemoryBlock encodeBounce (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::MemoryBlock encoded;
    juce::WavAudioFormat wav;
    const auto layout = juce::AudioChannelSet::canonicalChannelSet (buffer.getNumChannels());
    // The writer owns the stream and closes it with the final header when it goes.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (encoded, false), sampleRate, layout, 32, {}, 0));
    if (writer == nullptr
        || ! writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples()))
        return {};
    writer.reset();
    return encoded;
}

bool writeBounceFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                      double sampleRate, juce::String& error)
{
    // The whole file is made in memory first (at most a few MB), so the disk sees one write
    // that replaces the old file only once every byte has arrived.
    const auto encoded = encodeBounce (buffer, sampleRate);
    if (encoded.isEmpty())
    {
        error = "no WAV writer for this format";
        return false;
    }
    if (! writeWholeFile (file, encoded.getData(), encoded.getSize()))
    {
        error = "write failed, the file is as it was";
        return false;
    }
    return true;
}

TBOUNCE_TAKE takeBounce (const TSOUND_STORE& s)
{
    TBOUNCE_TAKE take;
    take.plan = planBounce (s);
    take.samples = copyBounceSamples (s, take.plan);
    return take;
}

bool writeBounce (TSOUND_STORE& s, DATA_MANAGER& record, const TBOUNCE_TAKE& take, const juce::File& file)
{
    juce::String error;
    if (! writeBounceFile (file, take.samples, take.plan.sample_rate, error))
    {
        record.message ("Bounce failed: " + file.getFullPathName() + " (" + error + ")", 1);
        return false;
    }

    s.last_folder = file.getParentDirectory().getFullPathName();
    record.last_bounce_path = file.getFullPathName();
    return true;
}

bool bounceToFile (TSOUND_STORE& s, DATA_MANAGER& record, const juce::File& file)
{
    return writeBounce (s, record, takeBounce (s), file);
}

void TOOLBAR::bounceToWav()
{
    if (record == nullptr)
        return;

    // The samples on screen now; the display runs on while the user picks the file.
    auto take = std::make_shared<const TBOUNCE_TAKE> (takeBounce (*store));

    bounce_chooser = std::make_unique<juce::FileChooser> ("Write Wav to file:", juce::File (store->last_folder), "*.wav", true);
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;
    // The chooser goes with this toolbar, its callback with it; the callback checks all the same.
    bounce_chooser->launchAsync (flags, [safe = juce::Component::SafePointer<TOOLBAR> (this), take] (const juce::FileChooser& c)
    {
        const auto file = c.getResult();
        if (safe == nullptr || safe->record == nullptr || file == juce::File())
            return;
        writeBounce (*safe->store, *safe->record, *take, file);
    });
}
