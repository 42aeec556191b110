/*
 * Forms the texts of a new pair without storing them, taking the level's width from TheTable.
 */
#include "maintenance/stored_words.h"

#include "shell/shell_state.h"

namespace {

constexpr size_t kPaddedBeyond = 80;
constexpr size_t kPaddingStep = 9;

}  // namespace

std::string PaddedWord(std::string word) {
  do {
    // Runs at least once: 3 characters end at 84, 80 at 89.
    word.append(kPaddingStep, ' ');
  } while (word.size() <= kPaddedBeyond);
  if (word.size() > kMaxText) word.resize(kMaxText);
  return word;
}

std::string LevelOneText(const char* field) {
  const int index = FindField(TheTable, field);
  // A missing field counts as one wide, giving a bare "1".
  const size_t width = index < 0 ? 1 : TheTable.Fields[index].Length;
  return std::string(width > 1 ? width - 1 : 0, ' ') + "1";
}
