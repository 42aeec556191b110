// exp and pow for the memory model, from the C library's math library
// (libm.so.6), opened when a schedule is first worked out.
//
// The table tool is linked without libm: the dynamic loader's work for it
// at the start of every command, also of those that schedule nothing, was
// a tenth of a check or export of a small table. The calls are the very
// functions a link against libm would call, so every schedule is the same
// to the last bit. In the trainer, which links libm for its own use, the
// opening finds the library already loaded.
#ifndef NELVAS_REVIEWS_MATH_LIBRARY_H_
#define NELVAS_REVIEWS_MATH_LIBRARY_H_

// The calls of the math library that the memory model makes.
struct MathCalls {
  double (*Exp)(double);          // exp: e to the power of its argument
  double (*Pow)(double, double);  // pow: the first argument to the power of the second
};

// The calls, looked up once (safe from several threads at once). A system
// without the C library's own libm.so.6 runs no program of this kind at
// all; should it be missing, the reason is written to standard error and
// the program ends (abort), as the dynamic loader would end it at its start.
const MathCalls& MathLibrary();

#endif  // NELVAS_REVIEWS_MATH_LIBRARY_H_
