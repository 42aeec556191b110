/*
 * Judges a list file by its first chunk, then hands the reader on to the checker for that kind, or
 * refuses the file.
 */
#include "tool/imports/word_list_file.h"

#include "tool/imports/foreign_list.h"
#include "tool/lists/list_kind.h"

CheckedList CheckWordList(int list, const ListOptions& options, const WordWidths& widths) {
  ListReader reader = ListReaderOf(list);
  // Fills Chunk before the judgement looks at it; these bytes have left `list`, so the checkers
  // must go on with this same reader.
  Refill(reader);
  const ListFileJudgement judgement = JudgeListFile(reader.Chunk);
  switch (judgement.Kind) {
    case ListFileKind::kUtf16LittleEndian: return CheckUtf16WordList(reader, Utf16Order::kLittleEndian, options, widths);
    case ListFileKind::kUtf16BigEndian: return CheckUtf16WordList(reader, Utf16Order::kBigEndian, options, widths);
    case ListFileKind::kOtherFormat: return CheckForeignList(reader, judgement.Format, options, widths);
    case ListFileKind::kLines: break;
    case ListFileKind::kUtf16WithoutMark:
    case ListFileKind::kUtf32: {
      CheckedList refused;
      refused.KindRefusal = RefusalOfListFile(judgement);
      return refused;
    }
  }
  // Only kLines gets here, and the reader must know its line ends before lines are read.
  reader.CarriageReturnEnds = judgement.CarriageReturnEnds;
  return CheckTextWordList(reader, options, widths);
}
