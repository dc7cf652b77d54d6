#pragma once

// Marks a hot loop function to be built twice, for AVX2 and for the baseline
// instruction set, the variant chosen once at load time from the processor. The
// arithmetic is the same in both (no fused multiply-add: the library is built with
// -ffp-contract=off and AVX2 alone does not enable FMA), only the vector width differs.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define VZ_MULTI_TARGET __attribute__((target_clones("avx2", "default")))
#else
#define VZ_MULTI_TARGET
#endif
