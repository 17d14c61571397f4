// Relaxed atomic access to plain values that cross threads where the store's layout must
// stay plain (traces, the state-block mirrors, settings bound to widgets by pointer):
// each load and store is indivisible and seen by ThreadSanitizer as atomic, with no order
// against other memory. On x86-64 both compile to the same moves as a plain access.
// The one home for this access; docs/threads.md lists the values that take it.
// Any thread.
#pragma once

#include <type_traits>

template <typename T>
inline T relaxedLoad (const T& value) noexcept
{
    static_assert (std::is_trivially_copyable<T>::value && (sizeof (T) == 1 || sizeof (T) == 2 || sizeof (T) == 4 || sizeof (T) == 8),
                   "relaxed access is for plain values of one machine word at most");
    T result;
    __atomic_load (&value, &result, __ATOMIC_RELAXED);
    return result;
}

template <typename T, typename V>
inline void relaxedStore (T& target, V value) noexcept
{
    static_assert (std::is_trivially_copyable<T>::value && (sizeof (T) == 1 || sizeof (T) == 2 || sizeof (T) == 4 || sizeof (T) == 8),
                   "relaxed access is for plain values of one machine word at most");
    T stored = static_cast<T> (value);
    __atomic_store (&target, &stored, __ATOMIC_RELAXED);
}
