// The correlation meter's arithmetic, apart from its drawing: where a sample pair lands in
// the persistence image, the dots' alpha, the four mean magnitudes, stereo width and pan,
// their smoothing, the image's turn and the glow blur. Tests call these directly.
// Message thread (the meter's paint), like the two process-wide averages below.
#pragma once

#include "views/meter_source.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// The smoothed meter values, shared by every correlation meter of the process.
extern float corro_width_avg;
extern float corro_pan_avg;

constexpr int CORRO_IMAGE_SIZE = 256;   // the persistence image is square
constexpr int CORRO_BLUR_SHIFT = 3;     // each blur step moves 1/2^3 of the way

// Running sums of |l|, |r|, |m|, |s| over the samples plotted.
struct TCORRO_SUMS
{
    double left = 0, right = 0, mid = 0, side = 0;
    int32_t count = 0;
};

// Pixel of the persistence image for a sample pair: left along x, right along y, 0 at the
// centre, full scale at the edges. Meter samples are numbers within METER_SAMPLE_LIMIT,
// so the truncation always fits an int.
juce::Point<int> corroPoint (float left, float right) noexcept;

// Alpha of the dot of sample i (0 = newest) of n: opaque for the newest, about half for the oldest.
uint8_t corroDotAlpha (int32_t i, int32_t n) noexcept;

// Reads the n newest samples of the source: adds their magnitudes up, sets one dot per
// sample inside the image (in `colour`, alpha by age) and draws the trail into `path`,
// which starts at the image centre. n below 1 plots nothing.
TCORRO_SUMS corroPlot (const TMETER_SOURCE& source, int32_t n, juce::Colour colour,
                       juce::Image& persistence, juce::Path& path);

// Stereo width: 1 mono, 0 uncorrelated, -1 only side signal; 0 for silence.
float corroWidth (const TCORRO_SUMS& sums) noexcept;
// Pan: -1 hard left, 1 hard right; 0 for silence.
float corroPan (const TCORRO_SUMS& sums) noexcept;
// One smoothing step of an average towards a new value (about ten frames).
float corroSmooth (float average, float value) noexcept;
// Both process-wide averages moved one step towards the values of these sums.
void corroUpdateAverages (const TCORRO_SUMS& sums) noexcept;

// The turn of the image: a quarter of pi about its centre, the zoom about its centre, and
// the centre moved onto the centre of a component of width x height.
juce::AffineTransform corroTransform (float scale, int width, int height) noexcept;

// Smears every byte of every pixel along the rows, then the columns, forward and back,
// in 16.16 fixed point: each step moves 1/2^shift of the way.
void corroGlowBlur (juce::Image& image, int shift = CORRO_BLUR_SHIFT);
