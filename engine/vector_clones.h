#pragma once

// On x86-64 a function so marked is also built for AVX2, and the better
// build is chosen when the program starts. Both builds do the same
// arithmetic in the same order, so they give the same bits: a multiply and
// an add are fused only with FMA, which neither build is given. What the
// function calls from its own file is built into it (flatten), from the
// same source as the plain build. Clang cannot combine the two attributes;
// its build keeps the baseline code.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default"), flatten))
#else
#define CORVANE_VECTOR_CLONES
#endif
