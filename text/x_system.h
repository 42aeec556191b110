// Esperanto written in the x-system, as most word lists on the net write it
// where the letters with circumflex are hard to type: "cx" for ĉ, "gx" for ĝ,
// "hx" for ĥ, "jx" for ĵ, "sx" for ŝ, "ux" for ŭ. The alphabet has no x, so
// such a pair of letters is nothing else in an Esperanto word.
#ifndef NELVAS_TEXT_X_SYSTEM_H_
#define NELVAS_TEXT_X_SYSTEM_H_

#include <string>
#include <string_view>

// The word with each pair turned into its letter; the case of the first
// letter decides that of the result ("Cx" and "CX" give Ĉ).
std::string FromXSystem(std::string_view utf8);

#endif  // NELVAS_TEXT_X_SYSTEM_H_
