// The automatic frequency follower: in free-Hz mode with an automatic mode ("FFT" or
// "Midi in") it keeps the sweep one period of the played note (or of a note some octaves
// lower, to show several cycles), keeps the waveform's phase locked on a rising zero crossing
// and writes the one-line readout the live editor draws.
//
// Message thread (or the OpenGL render thread under the message-manager lock), once per paint
// of the live editor. What the audio threads write is never written here: the sample-counter
// shifts and the peak-hold resets are requests each audio thread takes at its next block;
// the tempo change asks the frame tick for the spectrogram resize when it runs off the
// message thread (docs/threads.md).
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

struct TSOUND_STORE;
struct DATA_MANAGER;

// The editor's own state: the note set last (0 when the editor is built) and the paints
// since the last phase check.
struct TAUTO_HZ_FOLLOWER
{
    int32_t auto_hz_note = 0;
    uint32_t auto_hz_counter = 0;
};

// The trace index of the zero crossing the last phase shift used; process-wide.
extern int32_t auto_hz_last_crossing;

// What a step did that the editor shows: a note change with "Auto Retrigg" on flashes.
struct TAUTO_HZ_STEP
{
    bool retuned = false;
    bool flash = false;
    bool shifted = false;
};

// The nearest note number (A 440 Hz = 69) of a frequency, lowered by octave - 1 octaves when
// octave > 1 (octave held to 1..4).
int autoHzNote (double hz, int octave);
// The frequency of a note number, held to the free-Hz range.
float autoHzNoteFrequency (int note);
// The note's name with sharps and octave, middle C being octave 4 (69 gives "A4").
juce::String autoHzNoteName (int note);
// The first index i in 0..n-1 with source[i] > 0 and source[i - 1] < 0 (the value before
// index 0 counts as 0), 0 when there is none.
int firstRisingCrossing (const float* source, int n);

// One paint's follow, for the store's mode; nothing unless free-Hz mode is on and the mode
// is "FFT" or "Midi in". The caller draws TAUTO_HZ::readout.
TAUTO_HZ_STEP followAutoHzStep (TSOUND_STORE& store, DATA_MANAGER& own, TAUTO_HZ_FOLLOWER& follower);

// Asks every instance whose record the own record or any other in-use position reaches to
// shift its sample counter by `shift` samples at its next block: once per record, however
// many positions (copies) show it.
void requestPhaseShift (TSOUND_STORE& store, DATA_MANAGER& own, int64_t shift);
// Audio thread, at the start of a block: a pending shift moves this instance's counter.
void takePhaseShift (DATA_MANAGER& record) noexcept;
