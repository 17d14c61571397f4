// FFTW plans of the analysers, one per order, made once and kept while the library is loaded.
#include "engine/real_transform.h"

#include <fftw3.h>

#include <mutex>

namespace
{
constexpr int max_order = 20;

// FFTW's planner is not reentrant and the framework guards only its own plans: from load
// time on, every planning and plan destruction in the process runs one at a time.
const bool planner_thread_safe = [] {
    fftwf_make_planner_thread_safe();
    return true;
}();

std::mutex transforms_mutex;

// A host may unload the library and load it again in the same process: the plans go with
// the library (its static destruction), after the store and every instance, so no audio
// thread is left to run one.
struct TTRANSFORMS
{
    TREAL_TRANSFORM by_order[max_order + 1];

    ~TTRANSFORMS()
    {
        std::lock_guard<std::mutex> lock (transforms_mutex);
        for (auto& t : by_order)
            if (t.plan != nullptr)
                fftwf_destroy_plan (static_cast<fftwf_plan> (t.plan));
    }
};

TTRANSFORMS transforms;
}

const TREAL_TRANSFORM& realTransformForOrder (int order)
{
    (void) planner_thread_safe;
    order = order < 1 ? 1 : (order > max_order ? max_order : order);
    std::lock_guard<std::mutex> lock (transforms_mutex);
    auto& t = transforms.by_order[order];
    if (t.size == 0)
    {
        const int n = 1 << order;
        // Planning arrays of the alignment the callers' arrays have; FFTW_ESTIMATE
        // neither reads nor writes them.
        auto* in = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) n + REAL_TRANSFORM_ALIGNMENT));
        auto* out = static_cast<float*> (fftwf_malloc (sizeof (float) * (size_t) (n + 2) + REAL_TRANSFORM_ALIGNMENT));
        if (in != nullptr && out != nullptr && fftwf_alignment_of (in) == 0 && fftwf_alignment_of (out) == 0)
            t.plan = fftwf_plan_dft_r2c_1d (n, in, reinterpret_cast<fftwf_complex*> (out), FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
        fftwf_free (in);
        fftwf_free (out);
        t.size = n;
    }
    return t;
}

void runRealTransform (const TREAL_TRANSFORM& transform, const float* in, float* out) noexcept
{
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (transform.plan), const_cast<float*> (in),
                           reinterpret_cast<fftwf_complex*> (out));
}
