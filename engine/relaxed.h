// Relaxed atomic access to plain values that cross threads where the store's layout must
// stay plain (traces, the state-block mirrors, settings bound to widgets by pointer):
// each load and store is indivisible, with no order against other memory. The one home
// for this access; docs/threads.md lists the values that take it. Any thread.
//
// The compiler's __atomic builtins are what the sanitizers see and check. On x86-64 they
// move floats through an integer register; outside the sanitizer builds, floats and
// doubles go with the one aligned SSE move a plain access would use (single-copy atomic on
// x86-64, and opaque to the compiler, which can neither split, merge nor drop it).
//
// The moves are written "%vmovss": GCC prints the VEX form (vmovss) where the function the
// access is inlined into is compiled for AVX (a target("avx") kernel), and the legacy form
// elsewhere. A legacy SSE move inside code that uses 256-bit registers makes current Intel
// cores stall on the registers' upper halves (tests/test_avx_encoding.cpp checks both
// plug-in builds for it). Clang has no such prefix, so it takes the builtins.
#pragma once

#include <type_traits>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TRELVIK_RELAXED_BUILTINS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TRELVIK_RELAXED_BUILTINS 1
#endif
#endif
#if ! defined(TRELVIK_RELAXED_BUILTINS) && (! defined(__x86_64__) || defined(__clang__))
#define TRELVIK_RELAXED_BUILTINS 1
#endif

template <typename T>
inline T relaxedLoad (const T& value) noexcept
{
    static_assert (std::is_trivially_copyable<T>::value && (sizeof (T) == 1 || sizeof (T) == 2 || sizeof (T) == 4 || sizeof (T) == 8),
                   "relaxed access is for plain values of one machine word at most");
    T result;
#if ! defined(TRELVIK_RELAXED_BUILTINS)
    if constexpr (std::is_same<T, float>::value)
    {
        asm volatile ("%vmovss %1, %0" : "=x" (result) : "m" (value));
        return result;
    }
    else if constexpr (std::is_same<T, double>::value)
    {
        asm volatile ("%vmovsd %1, %0" : "=x" (result) : "m" (value));
        return result;
    }
#endif
    __atomic_load (&value, &result, __ATOMIC_RELAXED);
    return result;
}

#if defined(__SSE2__)
#include <emmintrin.h>

// Four consecutive floats (trace samples a view scans), each loaded whole as relaxedLoad
// loads one: one unaligned SSE move of four aligned floats, opaque to the compiler.
inline __m128 relaxedLoad4 (const float* values) noexcept
{
#if ! defined(TRELVIK_RELAXED_BUILTINS)
    __m128 result;
    asm volatile ("%vmovups %1, %0" : "=x" (result) : "m" (*reinterpret_cast<const float (*)[4]> (values)));
    return result;
#else
    return _mm_setr_ps (relaxedLoad (values[0]), relaxedLoad (values[1]), relaxedLoad (values[2]), relaxedLoad (values[3]));
#endif
}
#endif

template <typename T, typename V>
inline void relaxedStore (T& target, V value) noexcept
{
    static_assert (std::is_trivially_copyable<T>::value && (sizeof (T) == 1 || sizeof (T) == 2 || sizeof (T) == 4 || sizeof (T) == 8),
                   "relaxed access is for plain values of one machine word at most");
    T stored = static_cast<T> (value);
#if ! defined(TRELVIK_RELAXED_BUILTINS)
    if constexpr (std::is_same<T, float>::value)
    {
        asm volatile ("%vmovss %1, %0" : "=m" (target) : "x" (stored));
        return;
    }
    else if constexpr (std::is_same<T, double>::value)
    {
        asm volatile ("%vmovsd %1, %0" : "=m" (target) : "x" (stored));
        return;
    }
#endif
    __atomic_store (&target, &stored, __ATOMIC_RELAXED);
}

// Copies `count` values another thread may be writing meanwhile, each with one relaxed load.
template <typename T>
inline void relaxedCopy (T* out, const T* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = relaxedLoad (values[i]);
}
