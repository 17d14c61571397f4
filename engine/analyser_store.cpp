// The analysers' operations that reach through the store: which analysers draw for the
// current view, which are active, the resize of every spectrogram and the merge of the
// positions' columns. Threads: as declared in spectrum_analyser.h and spectrogram.h.
#include "engine/relaxed.h"
#include "engine/sound_store.h"
#include "engine/numeric_helpers.h"

#include <algorithm>

namespace
{
const TSLOT& positionSlot (const TSOUND_STORE& store, int position)
{
    return store.slots[store.currentGroup() * GROUP_SIZE + position];
}

bool sameSize (const TSPECTRO_PIXELS& a, const TSPECTRO_PIXELS& b)
{
    return a.width == b.width && a.height == b.height;
}

inline uint32_t addCapped (uint32_t sum, uint32_t pixel, int shift)
{
    return std::min (255u, sum + ((pixel >> shift) & 0xffu));
}
}

// All draw flags are cleared first and then set again for the view mode. Mode 0 draws only the
// sum's spectrum and spectrogram. Modes 1 and 2 draw every position's spectrum, and its
// spectrogram only when spectrograms are shown. Modes 3 and up draw only the selected position,
// whose index wraps, so -1 picks the last analyser. A negative mode sets nothing.
void markSpectraToDraw (TSOUND_STORE& store)
{
    auto& fft = store.fft;
    for (auto& analyser : fft.analysers)
    {
        analyser.draw_flags[0] = 0;
        analyser.draw_flags[1] = 0;
    }
    fft.sum_analyser.draw_flags[0] = 0;
    // main_instance is forced into 0 .. POSITION_COUNT - 1 here, on every call.
    store.main_instance = juce::jlimit (0, POSITION_COUNT - 1, (int) store.main_instance);
    relaxedStore (store.repaint_all, 0);

    const int mode = store.view.mode;
    const uint8_t spectrogram = fft.spectro.show ? 1 : 0;
    if (mode == 0)
    {
        fft.sum_analyser.draw_flags[0] = 1;
        fft.sum_analyser.draw_flags[1] = 1;
    }
    else if (mode == 1 || mode == 2)
    {
        for (auto& analyser : fft.analysers)
        {
            analyser.draw_flags[0] = 1;
            if (spectrogram)
                analyser.draw_flags[1] = 1;
        }
        fft.sum_analyser.draw_flags[0] = 1;
        fft.sum_analyser.draw_flags[1] = spectrogram;
    }
    else if (mode >= 3)
    {
        auto& analyser = fft.analysers[positiveModulo (store.view.selected_position, ANALYSER_POSITIONS)];
        analyser.draw_flags[0] = 1;
        analyser.draw_flags[1] = 1;
    }
}

// Holds a rebuild of fft_handover while the flags change. Positions whose slot is not in use keep
// their own active value, whatever is passed.
void setAnalysersActive (TSOUND_STORE& store, uint8_t value)
{
    THANDOVER_REBUILD rebuild (fft_handover);
    store.fft.sum_analyser.active = value;
    for (int p = 0; p < ANALYSER_POSITIONS; ++p)
        if (positionSlot (store, p).in_use)
            store.fft.analysers[p].active = value;
}

// An exponent of -1 keeps the current row exponent and row table and only follows the sweep
// length. The analysers stay inactive for the whole resize, which makes mergeColumn give up until
// they are active again.
void TSOUND_STORE::resizeSpectrograms (int yResExponent)
{
    // Never on an audio thread: the block would hold fft_handover and wait on itself.
    THANDOVER_REBUILD rebuild (fft_handover);
    auto& spectro = fft.spectro;
    const bool exponentGiven = yResExponent != -1;
    if (exponentGiven)
        spectro.y_res_exponent = yResExponent;

    setAnalysersActive (*this, 0);
    const int frames = spectroFramesForSweep (relaxedLoad (dur.sweep_samples), fft.frame_length);
    const int rows = spectroRowsForExponent (spectro.y_res_exponent);
    if (exponentGiven)
        buildSpectroRowTable (rows);

    bool changed = fft.sum_analyser.resizeImages (frames, rows);
    for (int p = 0; p < ANALYSER_POSITIONS; ++p)
    {
        auto& analyser = fft.analysers[p];
        // Thanks to the short-circuit, images of slots not in use are never resized, so they may
        // keep an older size.
        if (positionSlot (*this, p).in_use && analyser.resizeImages (frames, rows))
            changed = true;
    }

    // The merged image is resized only when some image changed size or a new exponent was given.
    if (changed || exponentGiven)
        spectro_merge.resizeImages();
    setAnalysersActive (*this, 1);
}

void requestSpectrogramResize (TSOUND_STORE& store)
{
    store.fft.spectro.resize_request.raise();
}

// take() clears the request, so two raises before one service cause a single resize. Returns true
// only when a request was pending.
bool serviceSpectrogramResize (TSOUND_STORE& store)
{
    if (! store.fft.spectro.resize_request.take())
        return false;
    store.resizeSpectrograms (-1);
    return true;
}

// The first position in use and enabled gives the merged views its image's width and height. When
// there is none, the merged image keeps its size.
void TSPECTRO_MERGE::resizeImages()
{
    if (store == nullptr)
        return;

    THANDOVER_REBUILD rebuild (fft_handover);
    for (int p = 0; p < ANALYSER_POSITIONS; ++p)
    {
        const auto& slot = positionSlot (*store, p);
        if (slot.in_use && slot.enabled)
        {
            const auto& source = store->fft.analysers[p].pixels;
            auto& spectro = store->fft.spectro;
            setSpectroViews (spectro.images, spectro.pixels, source.width, source.height);
            return;
        }
    }
}

// Fills column c, the sum analyser's current column, in both the merged image and its column
// buffer. Each channel is the capped sum over the sources. For example, red bytes 0x90 and 0x80
// give 0xff, not 0x110.
void TSPECTRO_MERGE::mergeColumn()
{
    if (store == nullptr)
        return;

    // When the handover is not granted, a rebuild holds the images, so nothing is read.
    THANDOVER_USE use (fft_handover);
    if (! use.granted())
        return;

    auto& fft = store->fft;
    if (! relaxedLoad (store->merge_spectrograms) || ! fft.sum_analyser.active)
        return;

    const TSPECTRO_PIXELS& merged = fft.spectro.pixels;
    const TSPECTRO_PIXELS* sources[ANALYSER_POSITIONS];
    int sourceCount = 0;
    bool anyContributor = false;

    for (int p = 0; p < ANALYSER_POSITIONS; ++p)
    {
        const auto& slot = positionSlot (*store, p);
        if (! relaxedLoad (slot.enabled))
            continue;
        const auto& analyser = fft.analysers[p];
        if (relaxedLoad (slot.in_use))
        {
            // An in-use, enabled analyser that is inactive is in the middle of a resize, so the
            // whole column is skipped.
            if (! analyser.active)
                return;
            anyContributor = true;
        }
        // An image of another size has no column c of its own to give.
        if (analyser.pixels.image != nullptr && sameSize (analyser.pixels, merged))
            sources[sourceCount++] = &analyser.pixels;
    }

    const int c = relaxedLoad (fft.sum_analyser.column);
    // The column index is read relaxed from another writer, so it is checked against the merged
    // width before any pixel is touched.
    if (! anyContributor || merged.image == nullptr || merged.column == nullptr || c < 0 || c >= merged.width)
        return;

    for (int j = 0; j < merged.height; ++j)
    {
        uint32_t r = 0, g = 0, b = 0;
        for (int s = 0; s < sourceCount; ++s)
        {
            const uint32_t pixel = sources[s]->image[(size_t) j * (size_t) sources[s]->stride + (size_t) c];
            r = addCapped (r, pixel, 16);
            g = addCapped (g, pixel, 8);
            b = addCapped (b, pixel, 0);
        }
        const uint32_t out = 0xff000000u | (r << 16) | (g << 8) | b;
        merged.column[(size_t) j * (size_t) merged.column_stride] = out;
        merged.image[(size_t) j * (size_t) merged.stride + (size_t) c] = out;
    }
}
