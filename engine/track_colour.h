// The host's track colour: the display colour a delivered one stands for, and how a
// position shows it. The track update and the paint page's "Use Daw colors" both come
// here, so a colour reads the same whichever of them put it on screen.
// Threads: pure, apart from showTrackColour (message / host thread; see docs/threads.md).
#pragma once

#include "engine/skin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

// Opaque ARGB as the host means it: Bitwig Studio delivers RGBA, FL Studio ABGR, and a
// delivered alpha says nothing (alpha 0 would hide the stroke), so it is always 255.
uint32_t displayTrackColour (uint32_t delivered, juce::PluginHostType::HostType host);

// Position id shows a display colour: the stroke takes it, the fill its hue and keeps its own
// saturation, brightness and alpha. Audio blocks read the stroke (spectrogram tint).
void showTrackColour (TSKIN3& skin, int id, uint32_t display);
