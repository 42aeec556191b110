#include "tool/lists/list_kind.h"

#include <algorithm>

#include "tool/lists/utf16_text.h"

namespace {

// The bytes looked at: enough lines of any list to show its zero bytes.
constexpr size_t kJudgedBytes = 4096;

// UTF-32 of characters up to U+FFFF, as every word is: in each four bytes
// the two high ones are zero, and most characters have a low byte that is not.
bool LooksUtf32(std::string_view start, bool big_endian) {
  const size_t groups = start.size() / 4;
  if (groups == 0) return false;
  size_t characters = 0;
  for (size_t g = 0; g < groups; ++g) {
    const std::string_view four = start.substr(4 * g, 4);
    const size_t high = big_endian ? 0 : 2, low = big_endian ? 2 : 0;
    if (four[high] != '\0' || four[high + 1] != '\0') return false;
    characters += four[low] != '\0' || four[low + 1] != '\0';
  }
  return 2 * characters > groups;
}

// UTF-16 of letters from the first 256, as a list's mostly are: zero bytes
// at half the high places or more, hardly any at the low places.
bool LooksUtf16(std::string_view start, bool big_endian) {
  const size_t pairs = start.size() / 2;
  if (pairs == 0) return false;
  size_t high_zeros = 0, low_zeros = 0;
  for (size_t p = 0; p < pairs; ++p) {
    high_zeros += start[2 * p + (big_endian ? 0 : 1)] == '\0';
    low_zeros += start[2 * p + (big_endian ? 1 : 0)] == '\0';
  }
  return 2 * high_zeros >= pairs && 8 * low_zeros <= pairs;
}

}  // namespace

ListFileJudgement JudgeListFile(std::string_view start) {
  start = start.substr(0, kJudgedBytes);
  ListFileJudgement judgement;
  if (const FileKind format = FileKindOf(start); format != FileKind::kText) {
    judgement.Kind = ListFileKind::kOtherFormat;
    judgement.Format = format;
    return judgement;
  }
  // UTF-32's little-endian mark begins with UTF-16's: FF FE 00 00.
  for (const bool big_endian : {false, true}) {
    if (LooksUtf32(start, big_endian)) return {ListFileKind::kUtf32, FileKind::kText, big_endian, false};
  }
  switch (Utf16MarkOf(start)) {
    case Utf16Order::kLittleEndian: return {ListFileKind::kUtf16LittleEndian, FileKind::kText, false, false};
    case Utf16Order::kBigEndian: return {ListFileKind::kUtf16BigEndian, FileKind::kText, true, false};
    case Utf16Order::kNone: break;
  }
  if (start.find('\0') != std::string_view::npos) {
    for (const bool big_endian : {false, true}) {
      if (LooksUtf16(start, big_endian)) return {ListFileKind::kUtf16WithoutMark, FileKind::kText, big_endian, false};
    }
  }
  judgement.CarriageReturnEnds = EndsLinesInCarriageReturns(start);
  return judgement;
}

bool EndsLinesInCarriageReturns(std::string_view text) {
  return text.find('\r') != std::string_view::npos && text.find('\n') == std::string_view::npos;
}

std::string RefusalOfListFile(const ListFileJudgement& judgement) {
  const std::string order = judgement.BigEndian ? " (big-endian)" : " (little-endian)";
  switch (judgement.Kind) {
    case ListFileKind::kUtf16WithoutMark:
      return "the list is UTF-16" + order +
             " without its byte-order mark, as its zero bytes show; save it again as UTF-8, or as UTF-16 "
             "(\"Unicode\") with the mark";
    case ListFileKind::kUtf32:
      return "the list is UTF-32" + order + ", four bytes a character, as its zero bytes show; save it again as UTF-8";
    case ListFileKind::kLines:
    case ListFileKind::kUtf16LittleEndian:
    case ListFileKind::kUtf16BigEndian:
    case ListFileKind::kOtherFormat:  // read by its own reader, which tells its own refusals
      break;
  }
  return "";
}
