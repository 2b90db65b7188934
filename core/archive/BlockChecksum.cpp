#include "core/archive/BlockChecksum.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {
namespace {

constexpr uint32_t kBase = 65521;
// The most bytes whose sums cannot overflow before they are reduced (zlib's
// NMAX), rounded down to whole pieces of sixteen.
constexpr size_t kRun = 5552 / 16 * 16;

}  // namespace

uint32_t BlockChecksum(uint32_t adler, const unsigned char* data, size_t n) {
  uint64_t s1 = adler & 0xFFFF;
  uint64_t s2 = adler >> 16;
#if defined(__SSE2__)
  // Per piece of sixteen bytes b0..b15: s2 gains 16 * s1 and the bytes
  // weighed 16..1, s1 their sum. The sums of the pieces before each piece
  // are gathered in `before` and weighed by 16 at the end of a run.
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (n >= 16) {
    const size_t run = n < kRun ? n / 16 * 16 : kRun;
    const size_t pieces = run / 16;
    __m128i sum = zero, before = zero, weighed = zero;
    for (size_t p = 0; p < pieces; ++p) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p * 16));
      before = _mm_add_epi64(before, sum);
      sum = _mm_add_epi64(sum, _mm_sad_epu8(bytes, zero));
      weighed = _mm_add_epi32(weighed, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
      weighed = _mm_add_epi32(weighed, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
    }
    alignas(16) uint64_t sums[2], befores[2];
    alignas(16) uint32_t weights[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(befores), before);
    _mm_store_si128(reinterpret_cast<__m128i*>(weights), weighed);
    s2 += 16 * pieces * s1 + 16 * (befores[0] + befores[1]) + uint64_t(weights[0]) + weights[1] +
          weights[2] + weights[3];
    s1 += sums[0] + sums[1];
    s1 %= kBase;
    s2 %= kBase;
    data += run;
    n -= run;
  }
#endif
  while (n > 0) {
    const size_t run = n < kRun ? n : kRun;
    for (size_t i = 0; i < run; ++i) {
      s1 += data[i];
      s2 += s1;
    }
    s1 %= kBase;
    s2 %= kBase;
    data += run;
    n -= run;
  }
  return uint32_t(s2 << 16 | s1);
}

}  // namespace zelk
