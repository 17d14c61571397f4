// A whole host process under stress: 16 instances in two groups plus copies, processing on
// four audio threads with random block sizes and a moving transport, while the message
// thread opens and closes editors, runs their frame tick, fires every settings page's
// widgets, changes groups, views and sync, stores and recalls sets, packs and undoes,
// loads skins, skin templates and default files, cancels skin edits, saves and restores state blocks (damaged ones too),
// changes the sample rate and creates and destroys instances, up to the 129th.
// Every instance's output must equal its input bit for bit, on every block.
//
// Seeded (TRELVIK_STRESS_SEED) and bounded in time: TRELVIK_STRESS_SECONDS, 3 by default;
// `make sanitize` runs it longer under ThreadSanitizer and AddressSanitizer.
#include "editor/menus/channels_menu.h"
#include "editor/menus/fft_menu.h"
#include "editor/menus/meters_menu.h"
#include "editor/menus/paint_menu.h"
#include "editor/menus/spectrogram_menu.h"
#include "editor/menus/sync_menu.h"
#include "editor/menus/toolbar_pages.h"
#include "editor/menus/values_menu.h"
#include "engine/default_files.h"
#include "engine/set_operations.h"
#include "engine/slot_operations.h"
#include "engine/relaxed.h"
#include "tests/menu_fixture.h"
#include "tests/state_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace
{
// The settings pages the stress fires: the cell that opens each one and how it is built.
// A new page joins the stress with one line here.
struct TSTRESS_PAGE
{
    const char* name;
    int cell;
    void (*build) (TMENU_PAGE&, const TMENU_CONTEXT&);
};

const TSTRESS_PAGE stress_pages[] = {
    { "fft", FFT_PAGE_CELL, buildFftPage },
    { "meters", METERS_PAGE_CELL, buildMetersPage },
    { "spectrogram", SPECTROGRAM_PAGE_CELL, buildSpectrogramPage },
    { "paint", PAINT_PAGE_CELL, buildPaintPage },
    { "channels", CHANNELS_PAGE_CELL, buildChannelsPage },
    { "values", VALUES_PAGE_CELL, buildValuesPage },
    { "sync", SYNC_PAGE_CELL, buildSyncPage },
};

constexpr int AUDIO_THREADS = 4;
constexpr int BASE_INSTANCES = 16;
const double sample_rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };

int envInt (const char* name, int fallback)
{
    const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
    return text.isEmpty() ? fallback : text.getIntValue();
}

// One audio thread of the host: the instances it runs, its transport, its blocks.
struct TAUDIO_LANE
{
    std::mutex lock;                                  // the host's own: held for a round of blocks
    std::vector<TrelvikAudioProcessor*> processors;   // under lock
    TFAKE_PLAY_HEAD head;                             // under lock
    double sample_rate = 44100.0;                     // under lock
    int max_block = 4096;                             // under lock
    std::atomic<int> mismatches { 0 };
    std::string first_mismatch;                       // written by the lane, read after its join
    std::atomic<int64_t> blocks { 0 };
    std::atomic<int64_t> recorded { 0 };   // blocks that moved their instance's sample counter
    std::atomic<int> notes { 0 };
    std::thread thread;
};

struct TSTRESS
{
    juce::ScopedJuceInitialiser_GUI gui;
    TTEST_HOME home = redirectHome (true, false);
    TSOUND_STORE& s = *getSoundStore();
    std::mt19937 random;
    std::vector<std::unique_ptr<TrelvikAudioProcessor>> instances;   // message thread
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors; // of instances 0 and 1
    TAUDIO_LANE lanes[AUDIO_THREADS];
    std::atomic<bool> stop { false };
    std::atomic<uint8_t> midi_notes { 0 };
    std::atomic<bool> transport_playing { true };
    std::atomic<double> transport_bpm { 120.0 };   // the test's own switch: audio threads send notes
    int64_t clock_ms = 100000;
    int counts[32] = {};

    explicit TSTRESS (uint32_t seed) : random (seed)
    {
        editors.resize (2);
        for (auto& lane : lanes)
        {
            lane.head.time_in_samples = (juce::int64) 0;
            lane.head.ppq = 0.0;
        }
    }

    int pick (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

    TAUDIO_LANE& laneOf (TrelvikAudioProcessor* p)
    {
        for (auto& lane : lanes)
            for (auto* q : lane.processors)
                if (q == p)
                    return lane;
        return lanes[0];
    }

    // Host thread: a new instance, prepared at the lane's rate, then handed to the lane.
    TrelvikAudioProcessor* create (int lane)
    {
        instances.push_back (std::make_unique<TrelvikAudioProcessor>());
        auto* p = instances.back().get();
        auto& l = lanes[lane];
        std::lock_guard<std::mutex> hold (l.lock);
        p->setPlayHead (&l.head);
        p->setRateAndBufferSizeDetails (l.sample_rate, l.max_block);
        p->prepareToPlay (l.sample_rate, l.max_block);
        l.processors.push_back (p);
        return p;
    }

    // Host thread: out of its lane, editor closed, destroyed.
    void destroy (size_t index)
    {
        auto* p = instances[index].get();
        for (auto& lane : lanes)
        {
            std::lock_guard<std::mutex> hold (lane.lock);
            lane.processors.erase (std::remove (lane.processors.begin(), lane.processors.end(), p), lane.processors.end());
        }
        if (index < editors.size())
            editors[index].reset();
        instances.erase (instances.begin() + (std::ptrdiff_t) index);
    }

    // ---- the audio side ------------------------------------------------------------------

    void audioLoop (int laneIndex, uint32_t seed)
    {
        auto& lane = lanes[laneIndex];
        std::mt19937 r (seed);
        juce::AudioBuffer<float> buffer (2, 8192), copy (2, 8192);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        while (! stop.load())
        {
            {
                std::lock_guard<std::mutex> hold (lane.lock);
                const int n = r() % 16 == 0 ? 8192 : 1 + (int) (r() % 4096);
                const int samples = std::min (n, lane.max_block >= 8192 ? 8192 : lane.max_block);
                for (auto* p : lane.processors)
                {
                    buffer.setSize (2, samples, false, false, true);
                    for (int c = 0; c < 2; ++c)
                    {
                        auto* x = buffer.getWritePointer (c);
                        for (int i = 0; i < samples; ++i)
                            x[i] = std::uniform_real_distribution<float> (-1.0f, 1.0f) (r);
                        if (r() % 64 == 0)   // now and then a sample no meter should choke on
                            x[r() % (uint32_t) samples] = std::numeric_limits<float>::quiet_NaN();
                    }
                    copy.makeCopyOf (buffer, true);
                    midi.clear();
                    if (midi_notes.load() != 0 && r() % 4 == 0)
                    {
                        midi.addEvent (juce::MidiMessage::noteOn (1, 24 + (int) (r() % 72), (juce::uint8) 100), (int) (r() % (uint32_t) samples));
                        lane.notes.fetch_add (1);
                    }
                    // Another instance's MIDI note may set this counter from its audio thread.
                    const auto counter = relaxedLoad (p->record.sample_counter);
                    p->processBlock (buffer, midi);
                    if (relaxedLoad (p->record.sample_counter) != counter)
                        lane.recorded.fetch_add (1);
                    for (int c = 0; c < 2; ++c)
                        if (std::memcmp (buffer.getReadPointer (c), copy.getReadPointer (c), sizeof (float) * (size_t) samples) != 0)
                            if (lane.mismatches.fetch_add (1) == 0)
                                lane.first_mismatch = "position " + std::to_string (p->claimed_position) + ", "
                                                      + std::to_string (samples) + " samples at " + std::to_string (lane.sample_rate);
                    lane.blocks.fetch_add (1);
                }
                // One transport for the whole host, moved by the message thread; each lane's
                // time goes on by its blocks, and back to 0 when the transport restarts.
                lane.head.advance (samples, lane.sample_rate);
                const bool playing = transport_playing.load();
                if (playing && ! lane.head.playing)
                {
                    lane.head.time_in_samples = (juce::int64) 0;
                    lane.head.ppq = 0.0;
                }
                lane.head.playing = playing;
                lane.head.bpm = transport_bpm.load();
            }
            // A host's audio thread waits for its next buffer: the host thread gets the lock.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    }

    // ---- the message side ----------------------------------------------------------------

    TrelvikAudioProcessorEditor* editor (int i)
    {
        return editors[(size_t) i] != nullptr ? static_cast<TrelvikAudioProcessorEditor*> (editors[(size_t) i].get()) : nullptr;
    }

    void toggleEditor (int i)
    {
        if (editors[(size_t) i] != nullptr)
            editors[(size_t) i].reset();
        else
        {
            // On the display, as a host shows it: capture runs while an editor is showing.
            editors[(size_t) i].reset (instances[(size_t) i]->createEditorIfNeeded());
            if (editors[(size_t) i] != nullptr && haveDisplay())
                showOffScreen (*editors[(size_t) i]);
        }
    }

    void frameTicks()
    {
        clock_ms += 17;
        for (int i = 0; i < 2; ++i)
            if (auto* e = editor (i))
            {
                e->frameTickAt (clock_ms);
                if (pick (8) == 0)
                    renderComponent (*e);
            }
    }

    // One random widget of one random page, fired as a pointer or wheel would.
    void firePage (TrelvikAudioProcessorEditor& e)
    {
        const auto& entry = stress_pages[pick ((int) std::size (stress_pages))];
        TMENU_PAGE page;
        entry.build (page, menuContextForCell (e.toolbar, entry.cell));
        if (page.widgets.isEmpty())
            return;
        for (int k = 0; k < 3; ++k)
        {
            auto* w = page.widgets[pick (page.widgets.size())];
            layoutRow (*w);
            w->resized();
            if (dynamic_cast<kiv_combobox*> (w) != nullptr)
                wheel (*w, pick (2) == 0 ? 1 : -1);
            else if (dynamic_cast<kiv_slider*> (w) != nullptr || dynamic_cast<kiv_sliderInt*> (w) != nullptr)
            {
                w->mouseDown (pointerEvent (*w, { 8 + pick (100), 10 }));
                dragTo (*w, { 8 + pick (100), 10 });
            }
            else
                pressAt (*w, { 1 + pick (114), 1 + pick (28) });
        }
    }

    // The skin editor opened, a template or the default skin chosen, then closed or cancelled.
    void editSkin (TrelvikAudioProcessorEditor& e)
    {
        auto& panel = e.scope.colour_selector;
        panel.setVisible (true);
        panel.template_combo.setSelectedId (2 + pick (4), juce::sendNotificationSync);   // "1_dark" .. "4_dft"
        if (pick (2) == 0)
            panel.cancelEdit();
        else
            panel.setVisible (false);
    }

    void wheelToolbar (TrelvikAudioProcessorEditor& e, int cell, bool ctrl)
    {
        auto& bar = e.toolbar;
        const auto p = bar.cells[cell].bounds.getCentre();
        bar.mouseEnter (pointerEvent (bar, p, {}));
        bar.mouseMove (pointerEvent (bar, p, {}));
        juce::MouseWheelDetails w {};
        w.deltaY = pick (2) == 0 ? 0.2f : -0.2f;
        bar.mouseWheelMove (pointerEvent (bar, p, ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys()), w);
    }

    // A saved block, now and then damaged: truncated, wrong-sized, bytes or floats garbled.
    TBYTES stateBlock (TrelvikAudioProcessor& p)
    {
        auto image = hostSave (p);
        if (image.empty())
            return image;
        switch (pick (6))
        {
            case 0: image.resize ((size_t) pick ((int) image.size())); break;
            case 1: image.resize (image.size() + 1 + (size_t) pick (64), 0xA5); break;
            case 2:
                for (int k = 0; k < 64; ++k)
                    image[(size_t) pick ((int) image.size())] = (uint8_t) pick (256);
                break;
            case 3:
                for (int k = 0; k < 32; ++k)
                {
                    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1e30f };
                    std::memcpy (image.data() + (size_t) (pick ((int) image.size() / 4) * 4), &bad[pick (3)], 4);
                }
                break;
            default: break;   // intact
        }
        return image;
    }

    void changeRate()
    {
        const double rate = sample_rates[pick ((int) std::size (sample_rates))];
        const int maxBlock = pick (4) == 0 ? 8192 : 1 << (pick (13));
        // A host stops its audio engine for a new rate and prepares every instance.
        std::scoped_lock hold (lanes[0].lock, lanes[1].lock, lanes[2].lock, lanes[3].lock);
        for (auto& lane : lanes)
        {
            lane.sample_rate = rate;
            lane.max_block = std::max (1, maxBlock);
            for (auto* p : lane.processors)
            {
                p->setRateAndBufferSizeDetails (rate, lane.max_block);
                p->prepareToPlay (rate, lane.max_block);
            }
        }
    }

    // The 129th instance: 113 more, the last of which finds no position, processes a while
    // beside the others, and all go again.
    void fill129()
    {
        const size_t before = instances.size();
        while (s.live_instances < POSITION_COUNT + 1)
            create (pick (AUDIO_THREADS));
        EXPECT_FALSE (instances.back()->hasPosition());
        EXPECT_EQ (s.max_instances_reached.load(), 1);
        const auto blocks = lanes[0].blocks.load();
        for (int k = 0; k < 200 && lanes[0].blocks.load() < blocks + 50; ++k)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        while (instances.size() > before)
            destroy (instances.size() - 1);
    }

    void step()
    {
        const int action = pick (23);
        ++counts[action];
        auto* e = editor (pick (2));
        auto& record = instances[(size_t) pick ((int) instances.size())]->record;
        switch (action)
        {
            case 0: case 1: case 2: case 3: frameTicks(); break;
            case 4: toggleEditor (pick (2)); break;
            case 5: case 6: if (e != nullptr) firePage (*e); break;
            case 7: if (e != nullptr && pick (3) == 0) wheelToolbar (*e, CELL_SETS, false); break;   // group (clears every trace)
            case 8: if (e != nullptr) wheelToolbar (*e, CELL_SUM, true); break;            // view mode
            case 9: if (e != nullptr) wheelToolbar (*e, pick (2) == 0 ? CELL_BEAT : CELL_LR, false); break;
            case 10: pressSet (s, pick (8), pick (2) == 0); break;
            case 11:
                backupForPack (s);
                pick (2) == 0 ? packGroups (s) : packAll (s);
                if (pick (2) == 0)
                    undoPack (s);
                break;
            case 12:
                if (pick (2) == 0)
                    storeDefaultSkin (record);
                record.loadDefaultSkin();
                break;
            case 13:
                if (pick (2) == 0)
                    storeDefaultPreset (record);
                record.loadDefaultPreset();
                break;
            case 14: case 15:
            {
                auto& p = *instances[(size_t) pick ((int) instances.size())];
                const auto image = stateBlock (p);
                hostRestore (*instances[(size_t) pick ((int) instances.size())], image);
                break;
            }
            case 16:
                if (instances.size() < BASE_INSTANCES + 4)
                    create (pick (AUDIO_THREADS));
                else
                    destroy ((size_t) (2 + pick ((int) instances.size() - 2)));   // never the editors' two
                break;
            case 17: copyPosition (s, pick (POSITION_COUNT), pick (POSITION_COUNT)); break;
            case 18: if (pick (4) == 0) changeRate(); break;
            case 19:
            {
                const bool on = pick (2) == 0;
                relaxedStore (s.free_hz_mode, (uint8_t) (on ? 1 : 0));
                relaxedStore (s.auto_hz.mode, on ? 2 : pick (2));
                midi_notes = on ? 1 : 0;
                break;
            }
            case 20:
                if (pick (2) == 0)
                    deleteCopy (s, pick (POSITION_COUNT));
                else if (pick (3) == 0)
                    transport_playing = ! transport_playing.load();   // stop, start
                else
                    transport_bpm = 40.0 + pick (200);                // tempo change
                break;
            case 21: if (e != nullptr) editSkin (*e); break;
            default: runMessageLoopFor (1); break;
        }
        // "Use Open GL" stays off, whichever step turned it on (a settings page, a restored or
        // damaged block, a default file): with two GL contexts attached and detached at this
        // pace, the framework's shared GL render thread crashes (or hangs holding the X display
        // lock) inside the software GL driver's glXMakeCurrent. Two plain framework components
        // with a context each do the same, with none of our code; one context, or two that
        // stay attached, never do. Not a fault of the editor's switch, so it is kept out of
        // here. Editors read the flag on the message thread only after a step has ended.
        relaxedStore (s.use_opengl, (uint8_t) 0);
    }
};
}

TEST (StressWholeProcess, EveryInstancePassesItsAudioThroughWhileEverythingRunsAtOnce)
{
    const auto seed = (uint32_t) envInt ("TRELVIK_STRESS_SEED", 23);
    const int seconds = std::max (1, envInt ("TRELVIK_STRESS_SECONDS", 3));
    std::cout << "seed " << seed << ", " << seconds << " s\n";
    TSTRESS t (seed);

    // 16 instances: 8 stay in group A, 8 move to group B; copies across the two.
    for (int i = 0; i < BASE_INSTANCES; ++i)
        t.create (i % AUDIO_THREADS);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (swapPositions (t.s, 8 + i, GROUP_SIZE + i).done);
    EXPECT_TRUE (copyPosition (t.s, 0, GROUP_SIZE + 8).done);
    EXPECT_TRUE (copyPosition (t.s, GROUP_SIZE + 1, 9).done);
    t.toggleEditor (0);
    t.toggleEditor (1);
    ASSERT_NE (t.editor (0), nullptr);

    for (int k = 0; k < AUDIO_THREADS; ++k)
        t.lanes[k].thread = std::thread ([&t, k, seed] { t.audioLoop (k, seed * 31u + (uint32_t) k); });

    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds (seconds);
    bool filled = false;
    int steps = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (! filled && std::chrono::steady_clock::now() > start + std::chrono::seconds (seconds) / 2)
        {
            t.fill129();
            filled = true;
        }
        t.step();
        ++steps;
    }
    if (! filled)
        t.fill129();

    t.stop = true;
    for (auto& lane : t.lanes)
        lane.thread.join();
    t.editors.clear();
    while (! t.instances.empty())
        t.destroy (t.instances.size() - 1);

    int64_t blocks = 0;
    int notes = 0;
    int64_t recorded = 0;
    for (auto& lane : t.lanes)
    {
        EXPECT_EQ (lane.mismatches.load(), 0) << lane.first_mismatch;
        blocks += lane.blocks.load();
        notes += lane.notes.load();
        recorded += lane.recorded.load();
    }
    EXPECT_GT (blocks, 100);
    std::cout << "steps " << steps << ", blocks " << blocks << ", recorded " << recorded << ", midi notes " << notes << "\n";
}
