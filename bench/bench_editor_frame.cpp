// One whole editor frame at 1920 x 1080 painted by the software renderer, against a plain
// fill of the same image in the same run: the real editor tree with everything switched
// on, after a sweep of live audio through its group of 16 processors (the layers view of
// 16 positions over a 4-bar sweep, spectrum and spectrogram, the
// overlay with its reference lines, markers, hover values, a measurement box and the
// loudness block, both meters, the toolbar and console). BM_EditorFrameRatio reports the
// frame over the fill, the frame's share of a 60 Hz frame, and each layer's share of the
// frame (each layer painted alone, as the frame paints it: through its cached image when it
// has one, a background clipped to what its opaque children leave of it, as the framework
// clips it); rest_share is what the frame spends beyond them (the zoom bars, the split bar,
// the framework's compositing of the tree). The two meters' shares are parts of meters_share.
// TRELVIK_FRAME_DUMP=file.png writes the frame out, to look at what is measured.
#include "editor/plugin_editor.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "views/kiv_kh.h"

#include <benchmark/benchmark.h>

#include "bench/bench_fixture.h"
#include "bench/bench_play_head.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
    constexpr int WIDTH = 1920;
    constexpr int HEIGHT = 1080;
    constexpr double RATE = 48000.0;
    constexpr double SAMPLES_PER_BEAT = 24000.0;        // 120 bpm
    constexpr double SWEEP = 16.0 * SAMPLES_PER_BEAT;   // "4 bars"
    constexpr int BLOCK = 512;

    juce::MouseEvent pointerAt (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p.toFloat(), now, 1, false);
    }

    // Every component of the tree asks for a whole repaint: the cached layers render anew.
    void invalidateTree (juce::Component& c)
    {
        c.repaint();
        for (auto* child : c.getChildren())
            invalidateTree (*child);
    }

    // Leaves out of g's clip what the visible, untransformed opaque children of c cover
    // (looking into the transparent ones), as the framework does before painting c.
    void excludeOpaqueChildren (const juce::Component& c, juce::Graphics& g, juce::Rectangle<int> clip, juce::Point<int> delta)
    {
        for (int i = c.getNumChildComponents(); --i >= 0;)
        {
            const auto& child = *c.getChildComponent (i);
            if (! child.isVisible() || child.isTransformed())
                continue;
            const auto overlap = clip.getIntersection (child.getBounds());
            if (overlap.isEmpty())
                continue;
            if (child.isOpaque() && child.getAlpha() >= 1.0f)
                g.excludeClipRegion (overlap + delta);
            else
                excludeOpaqueChildren (child, g, overlap - child.getPosition(), child.getPosition() + delta);
        }
    }

    struct TFRAME_BENCH
    {
        TrelvikAudioProcessor processor;
        TSOUND_STORE& s = *processor.store;
        TrelvikAudioProcessorEditor editor { processor };
        std::vector<std::unique_ptr<TrelvikAudioProcessor>> players;   // the group's other positions
        int group = 0;
        juce::Image image { juce::Image::RGB, WIDTH, HEIGHT, true, juce::SoftwareImageType() };

        TFRAME_BENCH()
        {
            // The editor's group: the processor's own. An earlier benchmark of the run may
            // hold the first group; the frame then shows the next one, filled alike.
            group = std::max (0, processor.claimed_position) / GROUP_SIZE;
            s.groups.select (group, true);
            s.sample_rate = RATE;
            s.sync.index = 6;
            s.sync.beats = s.sync.durations[6];
            s.dur.samples_per_beat = SAMPLES_PER_BEAT;
            s.dur.sweep_samples = SWEEP;
            s.dur.seconds_per_beat = 0.5;
            s.view.setMode (1);
            s.fft.show_fft = 1;
            s.fft.spectro.show = 1;
            s.wave_split = 0.5f;   // the default: waveform and spectrum share the height
            s.show_corrolometer = s.show_vu_meter = 1;
            s.show_ref_db_lines = s.show_ref_time_lines = 1;
            s.show_wave_values = s.show_ball = s.show_peak_cross = s.show_peak_value = 1;
            s.show_true_peaks = s.show_instance_id = s.show_transport_cursor = s.show_fps = 1;
            s.dsp.show_lufs = 1;
            s.dsp.peak_sum.peak = 0.8;
            s.dsp.peak_sum.index = (int32_t) (SWEEP * 0.3);
            s.dsp.true_peak_sum.peak = 0.85;

            editor.setSize (WIDTH, HEIGHT);
            editor.updateFrame();
            play();
            fillTraces();
            if (editor.toolbar.on_toggle_meters)
                editor.toolbar.on_toggle_meters();
            editor.updateFrame();
            // No resize under way: the cached waveform image takes the new size.
            s.mouse_active = 0;
            editor.mouse_moving = 0;
            if (editor.cache != nullptr)
            {
                editor.cache->resizing = 0;
                editor.cache->resizeImage();
            }

            // The pointer rests over the waveforms; every other frame a CTRL measurement is
            // under way (the hover values give way to the measurement box while it lasts).
            auto& overlay = editor.scope.overlay;
            renderFrame();
            overlay.mouseEnter (pointerAt (overlay, { 700, 200 }));
            overlay.mouseMove (pointerAt (overlay, { 700, 200 }));
            overlay.measure_rect = { 900.0f, 120.0f, 300.0f, 80.0f };
        }

        // A tone per position, louder and higher from one position to the next, with a slow
        // swell; the right channel a little weaker and later than the left.
        static float tone (int position, int channel, double sample)
        {
            const double hz = 55.0 * (position + 1);
            const double amplitude = (0.25 + 0.04 * position) * (channel == 0 ? 1.0 : 0.8);
            const double t = sample - (channel == 0 ? 0.0 : 7.0);
            const double swell = 0.6 + 0.4 * std::sin (6.283185307179586 * 0.25 * t / RATE + position);
            return (float) (amplitude * swell * std::sin (6.283185307179586 * hz * t / RATE));
        }

        // Live audio through the whole group for a sweep and a bit, as a host plays it, with
        // the frame ticks of its clock: the analysers, spectrograms, meters and loudness hold
        // what they hold in a host, whatever ran earlier in the process.
        void play()
        {
            TBENCH_HEAD head;
            head.rate = RATE;
            const auto prepare = [&head] (TrelvikAudioProcessor& p)
            {
                p.setPlayHead (&head);
                p.prepareToPlay (RATE, BLOCK);
            };
            prepare (processor);
            while ((int) players.size() < GROUP_SIZE - 1)
            {
                players.push_back (std::make_unique<TrelvikAudioProcessor>());
                prepare (*players.back());
            }
            std::vector<TrelvikAudioProcessor*> group_processors { &processor };
            for (auto& p : players)
                group_processors.push_back (p.get());

            // Processors record only while some editor shows; this one is never on a screen.
            s.slots[processor.claimed_position].editor_shown = 1;
            s.editor_tracker.countOpen();

            juce::AudioBuffer<float> buffer (2, BLOCK);
            juce::MidiBuffer midi;
            while ((double) head.time < SWEEP + 8.0 * BLOCK)
            {
                for (auto* p : group_processors)
                {
                    const int position = p->claimed_position - group * GROUP_SIZE;
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < BLOCK; ++i)
                            buffer.setSample (c, i, tone (position, c, (double) (head.time + i)));
                    p->processBlock (buffer, midi);
                }
                head.time += BLOCK;
                editor.frameTickAt (1000000 + head.time * 1000 / (juce::int64) RATE);
            }
            for (auto* p : group_processors)
                p->setPlayHead (nullptr);
        }

        void fillTraces()
        {
            std::mt19937 random (3);
            std::normal_distribution<float> noise (0.0f, 0.02f);
            for (int p = 0; p < GROUP_SIZE; ++p)
            {
                s.slots[group * GROUP_SIZE + p].enabled = 1;
                for (int i = 0; i < (int) SWEEP; ++i)
                    s.traces[1 + p][2][i] = tone (p, 0, (double) i) + noise (random);
            }
        }

        void renderFrame()
        {
            auto& overlay = editor.scope.overlay;
            overlay.measuring = overlay.measuring ? 0 : 1;
            s.redraw_waves = 1;
            invalidateTree (editor);
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        }

        // One component of the frame painted alone, as the frame paints it: through its
        // cached image when it has one.
        void renderPart (juce::Component& part)
        {
            s.redraw_waves = 1;
            invalidateTree (part);
            juce::Graphics g (image);
            clipAsFrame (g, part);
            if (auto* parent = part.getParentComponent(); parent != nullptr && part.isTransformed())
            {
                // As the framework paints a transformed child.
                g.setOrigin (editor.getLocalPoint (parent, juce::Point<int>()));
                g.addTransform (juce::AffineTransform::translation ((float) part.getX(), (float) part.getY())
                                    .followedBy (part.getTransform()));
                g.reduceClipRegion (part.getLocalBounds());
            }
            else
                g.setOrigin (editor.getLocalPoint (&part, juce::Point<int>()));
            if (auto* cached = part.getCachedComponentImage())
                cached->paint (g);
            else
                part.paintEntireComponent (g, true);
        }

        // The clip the frame paints `part` in (editor coordinates): at each level its bounds,
        // less the opaque siblings painted after it. A transformed level is left unclipped.
        void clipAsFrame (juce::Graphics& g, juce::Component& part)
        {
            for (auto* c = &part; c != &editor && c->getParentComponent() != nullptr; c = c->getParentComponent())
            {
                auto* parent = c->getParentComponent();
                if (c->isTransformed())
                    continue;
                const auto origin = editor.getLocalPoint (parent, juce::Point<int>());
                g.reduceClipRegion (c->getBounds() + origin);
                for (int i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
                {
                    const auto& sibling = *parent->getChildComponent (i);
                    if (sibling.isVisible() && sibling.isOpaque() && ! sibling.isTransformed())
                        g.excludeClipRegion (sibling.getBounds() + origin);
                }
            }
        }

        // A component's own paint (no children), clipped as the frame clips it.
        void renderBackground (juce::Component& c)
        {
            juce::Graphics g (image);
            clipAsFrame (g, c);
            g.setOrigin (editor.getLocalPoint (&c, juce::Point<int>()));
            excludeOpaqueChildren (c, g, c.getLocalBounds(), {});
            if (! g.isClipEmpty())
                c.paint (g);
        }

        void plainFill()
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xFF262929));
        }
    };

    TFRAME_BENCH& bench()
    {
        return benchRig<TFRAME_BENCH> ("TRELVIK_FRAME_DUMP", [] (TFRAME_BENCH& rig) { rig.renderFrame(); });
    }

    void BM_EditorFrame (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.renderFrame();
    }

    void BM_EditorFramePlainFill (benchmark::State& state)
    {
        auto& b = bench();
        for (auto _ : state)
            b.plainFill();
    }

    void BM_EditorFrameRatio (benchmark::State& state)
    {
        auto& b = bench();
        auto& e = b.editor;
        // The parts of the frame (disjoint: what is left of the frame is rest_share), then
        // overlay_image_share: the overlay's buffered image drawn alone, without repainting
        // it (a part of overlay_share).
        struct TPART { const char* name; std::function<void()> render; bool disjoint = true; double total = 0; };
        const auto component = [&b] (juce::Component& c) { return [&b, &c] { if (c.isVisible()) b.renderPart (c); }; };
        auto& overlay = e.scope.overlay;
        TPART parts[] = {
            { "waves_share", component (e.scope.wave_layer) },
            { "fft_share", component (e.scope.fft_layer) },
            { "overlay_share", component (overlay) },
            { "meters_share", component (e.right_panel) },
            { "toolbar_share", component (e.toolbar) },
            { "console_share", component (e.console) },
            { "editor_overlays_share", [&b, &e] { juce::Graphics g (b.image); e.paintOverChildren (g); } },
            { "backgrounds_share", [&b, &e] { b.renderBackground (e); b.renderBackground (e.scope); } },
            { "overlay_image_share", [&b, &overlay]
              {
                  juce::Graphics g (b.image);
                  g.setOrigin (overlay.getPosition());
                  if (auto* cached = overlay.getCachedComponentImage())
                      cached->paint (g);
              }, false },
            { "corrolometer_share", component (e.right_panel.corrolometer), false },
            { "vu_meter_share", component (e.right_panel.vu_meter), false },
        };
        double frame = 0, fill = 0;
        int64_t rounds = 0;
        for (auto _ : state)
        {
            const double f = secondsOf ([&] { b.renderFrame(); });
            const double p = secondsOf ([&] { b.plainFill(); });
            double spent = f + p;
            for (auto& part : parts)
            {
                const double t = secondsOf (part.render);
                part.total += t;
                spent += t;
            }
            frame += f;
            fill += p;
            ++rounds;
            state.SetIterationTime (spent);
        }
        state.counters["frame_ms"] = 1e3 * frame / rounds;
        state.counters["fill_ms"] = 1e3 * fill / rounds;
        state.counters["frame_over_fill"] = frame / fill;
        state.counters["frame_over_60hz"] = (frame / rounds) / (1.0 / 60.0);
        double rest = frame;
        for (const auto& part : parts)
        {
            state.counters[part.name] = part.total / frame;
            if (part.disjoint)
                rest -= part.total;
        }
        state.counters["rest_share"] = rest / frame;
    }
}

BENCHMARK (BM_EditorFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFramePlainFill)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFrameRatio)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
