// The processor's life: construction with the position claim, preparation, state calls,
// track properties and destruction. The audio block itself is in block_capture.cpp.
#include "engine/processor.h"
#include "engine/log.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/slot_operations.h"
#include "engine/track_colour.h"

#include <cmath>
#include <cstring>

TrelvikAudioProcessor::TrelvikAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input 1-2", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      store (getSoundStore()),
      host_type (juce::PluginHostType().type)
{
    writeLog (LOG_STARS);
    writeLog ("PROCESSOR CREATED");

    // The claim, the default preset, the first instance's reset and the live count form
    // one step against other processors built or destroyed on other host threads.
    const std::lock_guard<std::mutex> instances (store->instances_lock);

    // A new instance clears any pending preset-conflict banner (under the lock: processors
    // are built on several host threads at once).
    store->preset_guard.clearConflict();
    claimPosition();

    if (! hasPosition())
    {
        store->max_instances_reached = 1;
        writeLog ("max instances reached");
    }
    else
    {
        store->max_instances_reached = 0;
        writeLog ("loading dft preset..");
        record.loadDefaultPreset();
        writeLog ("loading dft preset..ok");
    }

    if (store->live_instances == 0)
        resetSharedDefaults();

    store->live_instances += 1;
    dropPackBackup (*store);   // an undo would take the new position back
    writeLog ("Total dlls: " + juce::String (store->live_instances));

    store->is_vst3 = wrapperType == wrapperType_VST3 ? 1 : 0;
    writeLog (juce::String ("VST3: ") + (store->is_vst3 ? "yes" : "no"));

    copies.ensureStorageAllocated (16);

    // Raised once the position, its default preset and the shared defaults are written.
    if (hasPosition())
        store->settings_changed.raise();
    store->instances_changed.raise();
}

void TrelvikAudioProcessor::claimPosition()
{
    for (int id = 0; id < POSITION_COUNT; ++id)
    {
        auto& slot = store->slots[id];
        if (relaxedLoad (slot.in_use) != 0)
            continue;

        // Under instances_lock, as every claim.
        static uint64_t last_serial = 0;
        claimed_position = id;
        record.instance_index = id;
        record.serial = ++last_serial;
        slot.data = &record;
        relaxedStore (slot.in_use, 1);   // read by other instances' audio threads
        relaxedStore (slot.enabled, 1);
        slot.name = juce::String (id);
        slot.track_name = juce::String (id);
        slot.track_name_from_host = 0;
        writeLog ("new instance id: " + juce::String (id));
        return;
    }
}

void TrelvikAudioProcessor::resetSharedDefaults()
{
    writeLog ("Re-init group names, skin, sets to dft.");
    relaxedStore (store->groups.current_group, 0);
    store->groups.resetNames();
    store->groups.resetColours();
    store->skin_main.loadTemplate (1);
    store->sets.reset();
    store->preset_guard.reset();
}

TrelvikAudioProcessor::~TrelvikAudioProcessor()
{
    {
        const std::lock_guard<std::mutex> instances (store->instances_lock);
        store->live_instances -= 1;
        dropPackBackup (*store);   // an undo would bring back a pointer to this record
        store->max_instances_reached = store->live_instances > POSITION_COUNT ? 1 : 0;

        if (hasPosition() && record.hasPosition())
        {
            const int id = record.instance_index;
            for (int i = 0; i < POSITION_COUNT; ++i)
                if (i != id && store->slots[i].data.load() == &record)
                    store->slots[i].reset();
            store->slots[id].reset();
            store->trace_access.clearPosition (id % GROUP_SIZE);
        }
        store->instances_changed.raise();   // after the positions it freed
    }

    // Other instances' audio threads may still be reading this record through a
    // position they saw a moment ago; let them leave before it goes.
    THANDOVER_REBUILD leave (store->record_access);
    copies.clear();
}

void TrelvikAudioProcessor::prepareToPlay (double sampleRate, int maximumBlock)
{
    writeLog ("Prepare to play..");
    if (store->max_instances_reached)
        return;

    // A host value that is no rate or no block size keeps the values we have: without a
    // block size, the store's host block size and a pending oversize warning stay too.
    const bool rateUsable = std::isfinite (sampleRate) && sampleRate > 0.0;
    if (maximumBlock <= 0)
        maximumBlock = record.block_too_large != 0 ? record.oversized_block_size : record.block_size;
    else
        relaxedStore (store->host_block_size, maximumBlock);

    if (maximumBlock > 4096)
    {
        record.block_too_large = 1;
        record.oversized_block_size = maximumBlock;
    }
    else
    {
        record.block_too_large = 0;
        if (rateUsable && sampleRate != relaxedLoad (store->sample_rate))
        {
            fft_sample_rate = sampleRate;
            fft_rate_above_48k = sampleRate > 48000.0 ? 1 : 0;
            updateLowestBin();
            fft_axis_cache = { 0, 0, 2, 2 };

            relaxedStore (store->sample_rate, sampleRate);
            relaxedStore (store->rate_factor, sampleRate / 44100.0);
            relaxedStore (store->fft.frame_length, fftFrameLength (relaxedLoad (store->fft.rate_index), relaxedLoad (store->rate_factor)));
            relaxedStore (store->dur.samples_per_beat, std::max (1.0, sampleRate * relaxedLoad (store->dur.seconds_per_beat)));
            store->dsp.prepare (sampleRate);
            store->vu_rms_window_ms = clampToRange (store->vu_rms_window_ms, RANGE_VU_RMS_WINDOW_MS);
            store->vu_rms_window = vuRmsWindowSamples (store->vu_rms_window_ms, sampleRate);
            store->settings_changed.raise();   // after the rate it announces
        }
        if (maximumBlock != record.block_size)
        {
            record.block_size = maximumBlock;
            record.block_size_x4 = 4 * maximumBlock;
        }
    }

    relaxedStore (store->host_is_fruity_loops, host_type == juce::PluginHostType::FruityLoops ? 1 : 0);

    if (hasPosition() && rateUsable)
    {
        const int id = record.instance_index;
        const int channels = getTotalNumInputChannels();
        if (id / GROUP_SIZE == relaxedLoad (store->groups.current_group))
            store->dsp.loudness[id % GROUP_SIZE].prepareToPlay (sampleRate, channels, maximumBlock, 60);
        if (id == 0)
        {
            store->dsp.loudness_sum.prepareToPlay (sampleRate, channels, maximumBlock, 60);
            if (sampleRate != store->gradient.rate)
            {
                store->gradient.setRate (sampleRate);
                store->gradient.envelope = 0;
            }
        }
    }

    writeLog ("Prepare to play.. OK");
}

void TrelvikAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeLog ("DAW asking PGM datas..");
    // Only an instance without a position has nothing to save; the others keep saving
    // while the store is full, so a project with too many instances loses nothing.
    if (! hasPosition())
        return;

    record.packPreset (false);
    destData.replaceAll (&record.preset, sizeof (record.preset));
    writeLog ("Sent PGM datas to DAW.. OK");
}

void TrelvikAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    writeLog ("DAW sending PGM..");
    if (! hasPosition() || data == nullptr)
        return;

    // 13152 bytes, or 664 over the start of the block; any other size is ignored.
    if (sizeInBytes < 0 || ! record.receivePreset (data, (size_t) sizeInBytes))
        return;

    record.applyPreset (false);
    writeLog ("DAW sending PGM..OK");
}

void TrelvikAudioProcessor::updateTrackProperties (const TrackProperties& properties)
{
    if (! hasPosition() || ! record.hasPosition())
        return;

    const int id = record.instance_index;
    auto& slot = store->slots[id];
    auto* shown = slot.data.load();

    if (properties.name.isNotEmpty())
    {
        slot.track_name = properties.name;
        slot.track_name_from_host = 1;
        if (shown != nullptr)
        {
            const bool original = ! slot.isCopy (id);
            for (int i = 0; i < POSITION_COUNT; ++i)
                if (store->slots[i].data.load() == shown && (original || shown->instance_index == i))
                {
                    store->slots[i].track_name = properties.name;
                    store->slots[i].track_name_from_host = 1;
                }
        }
        if (store->use_daw_text)
        {
            slot.name = properties.name;
            record.setSoundName (id, properties.name);
        }
    }

    // The slot keeps the display colour, so "Use Daw colors" turned on later shows the
    // same colour this update would.
    const uint32_t delivered = properties.colour.getARGB();
    if (delivered != 0)
    {
        const uint32_t display = displayTrackColour (delivered, host_type);
        slot.track_colour = (int32_t) display;
        store->setTrackColour (id, (int32_t) display);
        if (store->use_daw_colours)
        {
            showTrackColour (store->skin_main, id, display);
            record.propagateSoundColors (id);
        }
    }

    store->groups.changed = 1;
    relaxedStore (store->refresh_toolbar, 1);
}

bool TrelvikAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

