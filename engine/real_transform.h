// The analysers' real-to-complex transform: one FFTW plan per order, shared by every
// analyser of the process. The framework's engine plans for unaligned data in place, which
// keeps FFTW from its vector code and makes it copy; these plans take 64-byte aligned
// arrays out of place. Plans are made on the message / host thread (reconfigure) and
// freed only when the library unloads; executing a plan is safe from any number of audio
// threads at once.
// Every FFTW planning of the process, the framework's included, runs one at a time.
#pragma once

#include <cstdint>

constexpr int REAL_TRANSFORM_ALIGNMENT = 64;   // bytes; the arrays given to transform()

struct TREAL_TRANSFORM
{
    int32_t size = 0;       // N real samples in, N/2 + 1 complex values out
    void* plan = nullptr;   // null when FFTW gave none: the caller falls back to the framework's engine
};

// Message or host thread: the shared transform of 2^order points (order 1..20).
const TREAL_TRANSFORM& realTransformForOrder (int order);

// Audio thread: `in` (size floats) to `out` (size + 2 floats, re/im interleaved). Both
// REAL_TRANSFORM_ALIGNMENT-aligned and apart. `in` is left as it was.
void runRealTransform (const TREAL_TRANSFORM& transform, const float* in, float* out) noexcept;
