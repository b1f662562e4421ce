#pragma once
// The wide tree's node test for rays with AVX2, where the processor has it:
// the eight children in one step. Chosen once at load time, by the mesh
// trees and the scene tree alike.

#include "engine/physics/WideBvh.h"

#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define DUOSCOPE_AVX2_RAYS 1
#else
#define DUOSCOPE_AVX2_RAYS 0
#endif

namespace engine {

#if DUOSCOPE_AVX2_RAYS
/// Whether rays take the AVX2 steps: the processor has it, and
/// DUOSCOPE_PHYSICS_SSE_ONLY is not set in the environment (so that the tests
/// cover the SSE path on such a processor too). Read once at load time: a
/// guarded local made every ray's dispatch save its arguments for the first
/// call. (A ray cast before then takes SSE.)
extern const bool kAvx2Rays;

// wide_detail::Entries for rays, the eight children in one go. Both planes
// of an axis are read at fixed places and ordered by min and max, which for
// every number picks the plane the ray's sign would: a near-plane index kept
// per ray cost a register the leaf test needs, and so a reload per plane.
// Unused lanes are NaN in both planes and stay NaN, as in Entries.
struct Avx2Entries {
  template <bool kGrown>
  __attribute__((target("avx2"))) unsigned operator()(const WideBvhNode& n, const wide_detail::Slabs<kGrown>& ray,
                                                      float tMax, float* entries) const {
    static_assert(!kGrown && WideBvhNode::kWidth == 8);
    __m256 enter = _mm256_setzero_ps();
    __m256 exit = _mm256_set1_ps(tMax);
    for (int axis = 0; axis < 3; ++axis) {
      const __m256 origin = _mm256_set1_ps(ray.origin[axis]);
      const __m256 scale = _mm256_set1_ps(ray.inv[axis]);
      const __m256 lo = _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(n.plane[0][axis]), origin), scale);
      const __m256 hi = _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(n.plane[1][axis]), origin), scale);
      enter = _mm256_max_ps(enter, _mm256_min_ps(lo, hi));
      exit = _mm256_min_ps(exit, _mm256_max_ps(lo, hi));
    }
    _mm256_store_ps(entries, enter);
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(enter, exit, _CMP_LE_OQ)));
  }
};
#endif

}  // namespace engine
