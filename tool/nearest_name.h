// The name a mistyped word most likely meant, for "did you mean" in the
// messages on an unknown subcommand or option.
#ifndef NELVAS_TOOL_NEAREST_NAME_H_
#define NELVAS_TOOL_NEAREST_NAME_H_

#include <string>
#include <vector>

// The name of `names` nearest to `typed`: the one that `typed` begins
// (when only one does: "imp" is import), else the one fewest typing
// mistakes away (a letter left out, added, changed, or two neighbours
// swapped), when that is at most a third of its length and ties with no
// other. Empty when none is near enough to suggest.
std::string NearestName(const std::string& typed, const std::vector<std::string>& names);

#endif  // NELVAS_TOOL_NEAREST_NAME_H_
