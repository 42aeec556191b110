// The rules by which the merge joins two tables changed apart: each case
// is a base, our table and their table, written as pairs, with the merged
// table and the conflicts it must give.
#include "merge/pair_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "merge/pair_matching.h"

namespace {

// A pair written "esperanto|german|levelDE|levelED", with "|*" after it
// for a record flagged deleted and "|?" for a German word that our code
// page cannot hold. The strings live in a deque, so that the views of the
// pairs stay valid.
std::deque<std::string> words_held;

// Splits the text at its bars and hands the parts to PairStateOf: "hundo|der Hund|1|1|*" gives two
// words, both levels as numbers and the deleted flag. The text needs at least four parts, because
// marks are looked for from the fifth part on, and the third and fourth must be numbers that
// std::stoi can read.
PairState PairOf(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Each round takes the part before the next bar and goes on one place behind it, so two bars
  // side by side give an empty part.
  for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1) {
    parts.push_back(text.substr(start, bar - start));
  }
  // The last part has no bar behind it, so the loop leaves it out. In "kato|die Katze|2|3" the
  // loop collects three parts and the 3 is added here.
  parts.push_back(text.substr(start));
  // The parts die with this call, so the words are copied into words_held first. Appending to a
  // deque leaves its elements where they are, while a growing vector would move short strings
  // together with their characters and break the views of earlier pairs. The deque is not emptied
  // between cases.
  const std::string& esperanto = words_held.emplace_back(parts.at(0));
  const std::string& german = words_held.emplace_back(parts.at(1));
  // Looks only behind the two words and the two levels, so a word that is itself "*" or "?" would
  // not count as a mark. The marks may stand in either order.
  const auto marked = [&](const char* mark) { return std::find(parts.begin() + 4, parts.end(), mark) != parts.end(); };
  PairState pair = PairStateOf(esperanto, german, std::stoi(parts.at(2)), std::stoi(parts.at(3)), marked("*"));
  // The mark sets the flag directly, so a case can state that a word does not fit without naming a
  // code page.
  pair.GermanUnwritable = marked("?");
  return pair;
}

// Keeps the order of the texts, so a pair's index is its place in the list. The tests that expect
// indexes rely on this.
std::vector<PairState> PairsOf(const std::vector<std::string>& texts) {
  std::vector<PairState> pairs;
  for (const std::string& text : texts) pairs.push_back(PairOf(text));
  return pairs;
}

// Writes a pair back in the notation PairOf reads, so that a failed comparison shows readable
// pairs. The "?" mark is not written: an expected merged pair must be given without it, or it
// could never match.
std::string TextOf(const PairState& pair) {
  return std::string(EsperantoOf(pair)) + "|" + std::string(GermanOf(pair)) + "|" + std::to_string(pair.LevelDE) + "|" +
         std::to_string(pair.LevelED) + (pair.Deleted ? "|*" : "");
}

// Wide enough for every word in the cases that use it, so neither word length nor record count
// gets in the way of the rule being shown.
constexpr MergeLimits kRoomy{40, 40, 65535};

struct MergeCase {
  const char* Rule;                        // what the case shows
  std::vector<std::string> Base;           // the common ancestor
  std::vector<std::string> Ours;           // our table
  std::vector<std::string> Theirs;         // their table
  std::vector<std::string> Merged;         // the merged table
  // An empty list is a check too: the merge must then report nothing.
  std::vector<ConflictKind> Conflicts;     // the conflicts, in order
  // Stands last because it has a default. The rows are filled by position, so only those about
  // word length or the record limit need to name it.
  MergeLimits Limits = kRoomy;
};

using K = ConflictKind;

// Some results worth tracing: with base 3|3, ours 5|2 and theirs 4|1, both levels changed on both
// sides, so the lower of each wins, 4|1. A level of -1 loses to 7 although it is the smaller
// number. When German is edited apart, our word stays but their level 4 is still taken, so a
// conflict in one part does not hold back the others. With a limit of 3 records, hundo, kato and
// muso fill the table and bovo becomes the one conflict.
const MergeCase kCases[] = {
    {"nothing changed", {"hundo|der Hund|1|1", "kato|die Katze|2|3"}, {"hundo|der Hund|1|1", "kato|die Katze|2|3"},
     {"hundo|der Hund|1|1", "kato|die Katze|2|3"}, {"hundo|der Hund|1|1", "kato|die Katze|2|3"}, {}},
    {"a level changed in ours only takes ours", {"hundo|der Hund|1|1"}, {"hundo|der Hund|4|1"}, {"hundo|der Hund|1|1"},
     {"hundo|der Hund|4|1"}, {}},
    {"a level changed in theirs only takes theirs", {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1"},
     {"hundo|der Hund|1|6"}, {"hundo|der Hund|1|6"}, {}},
    {"a level changed on both sides takes the lower", {"hundo|der Hund|3|3"}, {"hundo|der Hund|5|2"},
     {"hundo|der Hund|4|1"}, {"hundo|der Hund|4|1"}, {}},
    {"each direction merges on its own", {"hundo|der Hund|1|1"}, {"hundo|der Hund|2|1"}, {"hundo|der Hund|1|2"},
     {"hundo|der Hund|2|2"}, {}},
    {"a level without a number loses to one with", {"hundo|der Hund|1|1"}, {"hundo|der Hund|-1|1"},
     {"hundo|der Hund|7|1"}, {"hundo|der Hund|7|1"}, {}},
    {"pairs are matched by words when a record was removed before them",
     {"hundo|der Hund|1|1", "kato|die Katze|1|1", "birdo|der Vogel|1|1"}, {"kato|die Katze|1|1", "birdo|der Vogel|1|1"},
     {"hundo|der Hund|1|1", "kato|die Katze|3|1", "birdo|der Vogel|1|4"}, {"kato|die Katze|3|1", "birdo|der Vogel|1|4"},
     {}},
    {"pairs added on either side are kept, ours in place, theirs at the end", {"hundo|der Hund|1|1", "kato|die Katze|1|1"},
     {"hundo|der Hund|1|1", "muso|die Maus|1|1", "kato|die Katze|1|1"},
     {"hundo|der Hund|1|1", "kato|die Katze|1|1", "fiŝo|der Fisch|1|1", "bovo|die Kuh|0|0"},
     {"hundo|der Hund|1|1", "muso|die Maus|1|1", "kato|die Katze|1|1", "fiŝo|der Fisch|1|1", "bovo|die Kuh|0|0"}, {}},
    {"the same pair added on both sides is kept once, with the lower levels", {"hundo|der Hund|1|1"},
     {"hundo|der Hund|1|1", "muso|die Maus|3|1"}, {"hundo|der Hund|1|1", "muso|die Maus|1|2"},
     {"hundo|der Hund|1|1", "muso|die Maus|1|1"}, {}},
    {"a pair added twice on one side and once on the other is kept twice", {},
     {"muso|die Maus|1|1", "muso|die Maus|1|1"}, {"muso|die Maus|1|1"}, {"muso|die Maus|1|1", "muso|die Maus|1|1"}, {}},
    {"removed in ours, unchanged in theirs: deleted", {"hundo|der Hund|1|1", "kato|die Katze|1|1"},
     {"kato|die Katze|1|1"}, {"hundo|der Hund|1|1", "kato|die Katze|1|1"}, {"kato|die Katze|1|1"}, {}},
    {"removed in theirs, unchanged in ours: deleted", {"hundo|der Hund|1|1", "kato|die Katze|1|1"},
     {"hundo|der Hund|1|1", "kato|die Katze|1|1"}, {"kato|die Katze|1|1"}, {"kato|die Katze|1|1"}, {}},
    {"flagged in theirs, unchanged in ours: flagged", {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1"},
     {"hundo|der Hund|1|1|*"}, {"hundo|der Hund|1|1|*"}, {}},
    {"flagged in ours, removed in theirs: removed", {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1|*"}, {}, {}, {}},
    {"removed on both sides: gone without a conflict", {"hundo|der Hund|1|1"}, {}, {}, {}, {}},
    {"removed in ours, changed in theirs: a conflict, it stays deleted", {"hundo|der Hund|1|1"}, {},
     {"hundo|der Hund|5|1"}, {}, {K::kDeletedAndChanged}},
    {"flagged in ours, changed in theirs: a conflict, it stays flagged", {"hundo|der Hund|1|1"},
     {"hundo|der Hund|1|1|*"}, {"hundo|der Hund|5|1"}, {"hundo|der Hund|1|1|*"}, {K::kDeletedAndChanged}},
    {"changed in ours, removed in theirs: a conflict, ours kept", {"hundo|der Hund|1|1"}, {"hundo|der Hund|2|1"}, {},
     {"hundo|der Hund|2|1"}, {K::kDeletedAndChanged}},
    {"a flag cleared in theirs brings the pair back", {"hundo|der Hund|1|1|*"}, {"hundo|der Hund|1|1|*"},
     {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1"}, {}},
    {"a German word edited in theirs takes the edit beside our level", {"hundo|der Hund|1|1"}, {"hundo|der Hund|3|1"},
     {"hundo|der Köter|1|1"}, {"hundo|der Köter|3|1"}, {}},
    {"an Esperanto word edited in ours keeps the edit beside their level", {"hundo|der Hund|1|1"},
     {"hundeto|der Hund|1|1"}, {"hundo|der Hund|1|8"}, {"hundeto|der Hund|1|8"}, {}},
    {"each word edited on a different side takes both edits", {"hundo|der Hund|1|1"}, {"hundeto|der Hund|1|1"},
     {"hundo|das Hündchen|1|1"}, {"hundeto|das Hündchen|1|1"}, {}},
    {"the same word edited alike on both sides is no conflict", {"hundo|der Hund|1|1"}, {"hundo|der Köter|1|1"},
     {"hundo|der Köter|2|1"}, {"hundo|der Köter|2|1"}, {}},
    {"the same word edited differently on both sides: a conflict, ours kept", {"hundo|der Hund|1|1"},
     {"hundo|der Köter|1|1"}, {"hundo|die Töle|1|4"}, {"hundo|der Köter|1|4"}, {K::kWordsEditedApart}},
    {"both words changed is a pair removed and another added", {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1"},
     {"kato|die Katze|1|1"}, {"kato|die Katze|1|1"}, {}},
    {"an edit is found in the pair left over, not in a pair matched whole",
     {"banko|die Bank|1|1", "banko|das Ufer|1|1"}, {"banko|die Bank|1|1", "banko|das Ufer|1|1"},
     {"banko|die Sitzbank|1|1", "banko|das Ufer|2|1"}, {"banko|die Sitzbank|1|1", "banko|das Ufer|2|1"}, {}},
    {"a pair stored twice and deduplicated in ours loses one copy", {"hundo|der Hund|1|1", "hundo|der Hund|4|1"},
     {"hundo|der Hund|4|1"}, {"hundo|der Hund|1|1", "hundo|der Hund|4|1"}, {"hundo|der Hund|4|1"}, {}},
    {"a table added on both sides merges from an empty base", {}, {"hundo|der Hund|1|1", "kato|die Katze|2|2"},
     {"kato|die Katze|1|3", "muso|die Maus|1|1"}, {"hundo|der Hund|1|1", "kato|die Katze|1|2", "muso|die Maus|1|1"},
     {}},
    {"a word of theirs too long for our field: a conflict, ours kept", {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1"},
     {"hundo|der Schäferhund|1|1"}, {"hundo|der Hund|1|1"}, {K::kWordTooLong}, {10, 10, 65535}},
    {"a pair of theirs too long for our field: a conflict, left out", {}, {}, {"hundo|der Schäferhund|1|1"}, {},
     {K::kWordTooLong}, {10, 10, 65535}},
    {"a word of theirs exactly as long as our field fits", {"hundo|der Hund|1|1"}, {"hundo|der Hund|1|1"},
     {"hundo|die Hundin|1|1"}, {"hundo|die Hundin|1|1"}, {}, {10, 10, 65535}},
    {"a pair of theirs exactly as long as our fields fits", {}, {}, {"katidoj.ab|die Katzen|1|1"},
     {"katidoj.ab|die Katzen|1|1"}, {}, {10, 10, 65535}},
    {"their edit to a word our code page cannot hold: a conflict, ours kept", {"hundo|der Hund|1|1"},
     {"hundo|der Hund|1|1"}, {"hundo|der Hőnd|1|1|?"}, {"hundo|der Hund|1|1"}, {K::kWordNotInCodePage}},
    {"a pair of theirs our code page cannot hold: a conflict, left out", {}, {"kato|die Katze|1|1"},
     {"urbo|Łódź|1|1|?"}, {"kato|die Katze|1|1"}, {K::kWordNotInCodePage}},
    {"a word our page cannot hold, left by theirs as it was, is no conflict", {"urbo|Łodz|1|1|?"},
     {"urbo|Lodz|1|1"}, {"urbo|Łodz|2|1|?"}, {"urbo|Lodz|2|1"}, {}},
    {"pairs beyond the record limit: a conflict each, left out", {"hundo|der Hund|1|1"},
     {"hundo|der Hund|1|1", "kato|die Katze|1|1"}, {"hundo|der Hund|1|1", "muso|die Maus|1|1", "bovo|die Kuh|1|1"},
     {"hundo|der Hund|1|1", "kato|die Katze|1|1", "muso|die Maus|1|1"}, {K::kBeyondRecordLimit}, {40, 40, 3}},
};

TEST(PairMergeTest, FollowsTheRulesPerPair) {
  for (const MergeCase& c : kCases) {
    // Names the rule in every failure message of this round, since all cases share the same two
    // expectations.
    SCOPED_TRACE(c.Rule);
    const std::vector<PairState> base = PairsOf(c.Base), ours = PairsOf(c.Ours), theirs = PairsOf(c.Theirs);
    const MergeOutcome outcome = MergePairs(base, ours, theirs, c.Limits);
    std::vector<std::string> merged;
    // A merged pair is put together from our and their pairs, so both lists must still be there
    // when its text is made. The base is no longer needed.
    for (const MergedPair& pair : outcome.Pairs) merged.push_back(TextOf(MergedState(pair, ours, theirs)));
    // An expectation, not an assertion, so that a wrong table still lets the conflicts and the
    // remaining cases be checked.
    EXPECT_EQ(merged, c.Merged);
    std::vector<ConflictKind> conflicts;
    // Only kinds and their order are compared here; the indexes and the part of a conflict have
    // their own test below.
    for (const MergeConflict& conflict : outcome.Conflicts) conflicts.push_back(conflict.Kind);
    EXPECT_EQ(conflicts, c.Conflicts);
  }
}

// Parts equal on both sides come from ours, so that a pair nobody changed
// keeps our record's bytes as they are.
TEST(PairMergeTest, TakesEqualPartsFromOurs) {
  // Both sides raise the same level from 1 to 2, so the merged text would be the same whichever
  // side it came from. Only the recorded sides can tell the difference.
  const std::vector<PairState> base = PairsOf({"hundo|der Hund|1|1"});
  const std::vector<PairState> ours = PairsOf({"hundo|der Hund|2|1"});
  const std::vector<PairState> theirs = PairsOf({"hundo|der Hund|2|1"});
  const MergeOutcome outcome = MergePairs(base, ours, theirs, kRoomy);
  // Stops the test here if the count is wrong, because the loop below reads the first pair.
  ASSERT_EQ(outcome.Pairs.size(), 1u);
  for (const Side side : outcome.Pairs[0].From) EXPECT_EQ(side, Side::kOurs);
}

// A conflict names the pair on each side, so that its report can show both.
TEST(PairMergeTest, ConflictNamesBothSidesAndTheWord) {
  const std::vector<PairState> base = PairsOf({"kato|die Katze|1|1", "hundo|der Hund|1|1"});
  const std::vector<PairState> ours = PairsOf({"kato|die Katze|1|1", "hundo|der Köter|1|1"});
  // Their table has the two pairs in the other order, so the edited pair is at index 1 in ours and
  // 0 in theirs. Swapped indexes, or one index used for both sides, would be noticed.
  const std::vector<PairState> theirs = PairsOf({"hundo|die Töle|1|1", "kato|die Katze|1|1"});
  const MergeOutcome outcome = MergePairs(base, ours, theirs, kRoomy);
  ASSERT_EQ(outcome.Conflicts.size(), 1u);
  EXPECT_EQ(outcome.Conflicts[0].OursIndex, 1);
  EXPECT_EQ(outcome.Conflicts[0].TheirsIndex, 0);
  // The Esperanto word is hundo in all three tables; only the German word was edited apart.
  EXPECT_EQ(outcome.Conflicts[0].Part, kPartGerman);
}

struct MatchCase {
  const char* Rule;
  std::vector<std::string> Base;
  std::vector<std::string> Side;
  // Each entry is the index of the matching pair in Side, or -1 when there is none. A side pair
  // whose index does not appear was added there.
  std::vector<int32_t> SideOf;  // per base pair
};

// Levels do not decide a match: in the second case the first copy, 1|1, finds the only one left,
// 2|2, and the second copy gets -1. Neighbours can outweigh that count: once b|y is found at 0,
// the a|x behind it belongs to the base copy behind b|y, giving -1, 0, 1. In the last case b|y is
// gone and n|n at index 1 is new, yet c|z and d|w still find 2 and 3.
const MatchCase kMatchCases[] = {
    {"both words find the pair wherever it moved", {"a|x|1|1", "b|y|1|1"}, {"b|y|5|5", "a|x|1|1"}, {1, 0}},
    {"the n-th copy is the n-th copy", {"a|x|1|1", "a|x|2|2"}, {"a|x|2|2"}, {0, -1}},
    {"the same Esperanto word finds a German word edited", {"a|x|1|1"}, {"a|z|1|1"}, {0}},
    {"the same German word finds an Esperanto word edited", {"a|x|1|1"}, {"c|x|1|1"}, {0}},
    {"a kept Esperanto word is looked for before a kept German word", {"a|x|1|1"}, {"c|x|1|1", "a|y|1|1"}, {1}},
    {"two changed words find nothing", {"a|x|1|1"}, {"b|y|1|1"}, {-1}},
    {"a copy is found in its place among its neighbours", {"a|x|1|1", "b|y|1|1", "a|x|2|2"}, {"b|y|1|1", "a|x|2|2"},
     {-1, 0, 1}},
    {"an edit is found in its place before the first pair of the same word",
     {"a|x|1|1", "b|y|1|1", "a|z|1|1"}, {"b|y|1|1", "a|w|1|1"}, {-1, 0, 1}},
    {"after pairs removed and added the tables run side by side again",
     {"a|x|1|1", "b|y|1|1", "c|z|1|1", "d|w|1|1"}, {"a|x|1|1", "n|n|1|1", "c|z|1|1", "d|w|1|1"}, {0, -1, 2, 3}},
};

TEST(PairMatchingTest, FindsEachBasePairOnTheSide) {
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(c.Rule);
    // Comparing whole lists also checks that there is exactly one entry for each base pair.
    EXPECT_EQ(MatchPairs(PairsOf(c.Base), PairsOf(c.Side)).SideOf, c.SideOf);
  }
}

}  // namespace
