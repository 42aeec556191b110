/*
 * Builds the one-line message for a merge conflict from two halves: PairNamed says which pair it
 * is, WhatHappened what each side did and what was kept. Both look the pair up through the
 * conflict's indices into the scene's lists, where a negative index means that side has no such
 * pair. Indices count from 0 and the record numbers shown from 1. MergedRecordNumbers prepares the
 * table that leads from a pair of ours to its merged record, and has to run before a scene can be
 * described.
 */
#include "tool/sync/conflict_report.h"

#include "merge/merge_tables.h"
#include "pairs/word_pairs.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The merge holds every word in our code page (or marked where ours cannot hold it).
std::string WordOf(const PairState& pair, PairPart part, const ConflictScene& scene) {
  return MergeWordAsUtf8(pair, part, scene.Page);
}

std::string WordsOf(const PairState& pair, const ConflictScene& scene) {
  return Quoted(WordOf(pair, kPartEsperanto, scene)) + " = " + Quoted(WordOf(pair, kPartGerman, scene));
}

const char* WordName(PairPart part) { return part == kPartEsperanto ? "Esperanto word" : "German word"; }

// The pair's words led by its record in the merged table, or by its record
// of theirs when the merged table lacks it.
std::string PairNamed(const MergeConflict& conflict, const ConflictScene& scene) {
  // 0 stands both for a pair that ours lacks and for one that left the merged table. With
  // OursIndex 4 and MergedRecordOf[4] equal to 3, the words come from Merged[2] and the line says
  // "record 3".
  const int32_t merged = conflict.OursIndex >= 0 ? scene.MergedRecordOf[size_t(conflict.OursIndex)] : 0;
  if (merged > 0) {
    return "record " + std::to_string(merged) + " " +
           WordsOf(MergedState(scene.Merged[size_t(merged - 1)], scene.Ours, scene.Theirs), scene);
  }
  if (conflict.TheirsIndex >= 0) {
    return WordsOf(scene.Theirs[size_t(conflict.TheirsIndex)], scene) + " (record " + std::to_string(conflict.TheirsIndex + 1) +
           " of theirs)";
  }
  // Reached only when theirs has no such pair, so OursIndex must be valid here: a conflict needs
  // at least one index that is not negative.
  return WordsOf(scene.Ours[size_t(conflict.OursIndex)], scene) + " (record " + std::to_string(conflict.OursIndex + 1) +
         " of ours)";
}

// A pair deleted in ours can still have a record in the merged table, and then it is only flagged;
// without a record it is gone. The two are worded apart because only the first can still be looked
// up by number.
std::string DeletedAndChanged(const MergeConflict& conflict, const ConflictScene& scene) {
  if (!conflict.DeletedInOurs) return ": changed in ours and deleted in theirs; ours is kept";
  if (conflict.OursIndex >= 0 && scene.MergedRecordOf[size_t(conflict.OursIndex)] > 0) {
    return ": flagged deleted in ours and changed in theirs; it stays flagged";
  }
  return ": deleted in ours and changed in theirs; it stays deleted";
}

// Reads theirs without a check, so TheirsIndex must be valid. The length is the one stored with
// their pair, not the size of the UTF-8 text shown, in which one letter can take several bytes.
std::string WordTooLong(const MergeConflict& conflict, const ConflictScene& scene) {
  const std::string& field = conflict.Part == kPartEsperanto ? kEsperantoField : kGermanField;
  const size_t width = conflict.Part == kPartEsperanto ? scene.EsperantoWidth : scene.GermanWidth;
  const PairState& theirs = scene.Theirs[size_t(conflict.TheirsIndex)];
  const size_t length = conflict.Part == kPartEsperanto ? theirs.EsperantoLength : theirs.GermanLength;
  const std::string sizes = " takes " + std::to_string(length) + " characters, and field " + field + " holds " +
                            std::to_string(width);
  // Without a pair of ours the whole pair is dropped, and PairNamed has already shown its words.
  // Otherwise only this word is refused, and it is quoted because the line may so far have named
  // the merged words alone.
  if (conflict.OursIndex < 0) return ": its " + std::string(WordName(conflict.Part)) + sizes + "; it is left out";
  return ": the " + std::string(WordName(conflict.Part)) + " of theirs, " + Quoted(WordOf(theirs, conflict.Part, scene)) +
         "," + sizes + "; ours is kept";
}

// Splits as WordTooLong does, and needs a valid TheirsIndex in the same way.
std::string WordNotInCodePage(const MergeConflict& conflict, const ConflictScene& scene) {
  const PairState& theirs = scene.Theirs[size_t(conflict.TheirsIndex)];
  const std::string what = " holds a letter that our code page (" + std::string(CodePageName(scene.Page)) + ") cannot hold";
  if (conflict.OursIndex < 0) return ": its " + std::string(WordName(conflict.Part)) + what + "; it is left out";
  return ": the " + std::string(WordName(conflict.Part)) + " of theirs, " + Quoted(WordOf(theirs, conflict.Part, scene)) +
         "," + what + "; ours is kept";
}

std::string WhatHappened(const MergeConflict& conflict, const ConflictScene& scene) {
  switch (conflict.Kind) {
    case ConflictKind::kWordsEditedApart:
      return ": the " + std::string(WordName(conflict.Part)) + " was edited on both sides, to " +
             Quoted(WordOf(scene.Theirs[size_t(conflict.TheirsIndex)], conflict.Part, scene)) + " in theirs; ours is kept";
    case ConflictKind::kDeletedAndChanged:
      return DeletedAndChanged(conflict, scene);
    case ConflictKind::kWordTooLong:
      return WordTooLong(conflict, scene);
    case ConflictKind::kWordNotInCodePage:
      return WordNotInCodePage(conflict, scene);
    // Leaves the switch for the return below it, the one message that needs nothing from the
    // scene.
    case ConflictKind::kBeyondRecordLimit:
      break;
  }
  return ": left out, since a word table holds at most " + std::to_string(kMaxWordRecords) + " pairs";
}

}  // namespace

// For three pairs of ours and merged pairs whose OursIndex is 0, 2 and -1, the result is 1, 0, 2:
// the second pair left the table, and the pair that came from theirs alone is skipped. Each
// OursIndex must be below our_pairs, as it is used unchecked.
std::vector<int32_t> MergedRecordNumbers(size_t our_pairs, const std::vector<MergedPair>& pairs) {
  std::vector<int32_t> record_of(our_pairs, 0);
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].OursIndex >= 0) record_of[size_t(pairs[i].OursIndex)] = static_cast<int32_t>(i + 1);
  }
  return record_of;
}

// The second half begins with its own colon, and its "its" refers to the pair just named, so the
// order of the halves matters.
std::string DescribeConflict(const MergeConflict& conflict, const ConflictScene& scene) {
  return "conflict: " + PairNamed(conflict, scene) + WhatHappened(conflict, scene);
}
