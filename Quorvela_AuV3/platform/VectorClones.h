#pragma once

// Marks a function whose loops should run in the widest vectors the machine has: the compiler
// builds it once for the x86-64 baseline (SSE2) and once each for AVX2 and AVX-512, and the
// loader picks the clone the processor runs when the program starts. Other machines and
// compilers get the one plain build.
//
// A file that uses it must build with -ffp-contract=off, so that no clone fuses a multiply and an
// add the baseline keeps apart: every clone then rounds alike and gives the same results to the
// bit, whichever machine runs it.
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
    #define QV_VECTOR_CLONES __attribute__ ((target_clones ("default", "avx2", "avx512f")))
#else
    #define QV_VECTOR_CLONES
#endif
