/*
 * Opens libm.so.6 at run time and keeps the addresses of exp and pow in a static filled by the
 * first MathLibrary call. A failure on the way ends the program, so callers need not test the
 * pointers.
 */
#include "reviews/math_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void EndWithoutMathLibrary(const char* what) {
  // dlerror clears the message it returns, so it is called once and the result kept.
  const char* why = dlerror();
  std::fprintf(stderr, "the C library's math library libm.so.6 %s (%s); it belongs to the Debian package libc6\n",
               what, why != nullptr ? why : "no reason given");
  std::abort();
}

// The symbol's type as its declaration in <cmath> gives it.
template <typename Call>
Call FoundCall(void* library, const char* name) {
  void* found = dlsym(library, name);
  if (found == nullptr) EndWithoutMathLibrary("has no such call");
  return reinterpret_cast<Call>(found);
}

MathCalls OpenMathLibrary() {
  // Closing the library could leave the pointers in MathCalls dangling.
  void* library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);  // never closed
  if (library == nullptr) EndWithoutMathLibrary("cannot be loaded");
  using OneArgument = double (*)(double);
  using TwoArguments = double (*)(double, double);
  return {FoundCall<OneArgument>(library, "exp"), FoundCall<TwoArguments>(library, "pow")};
}

}  // namespace

const MathCalls& MathLibrary() {
  static const MathCalls calls = OpenMathLibrary();
  return calls;
}
