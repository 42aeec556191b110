// What a file given as a word list is, by its first bytes.
#include "tool/lists/list_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `text` of ASCII letters in UTF-16 or UTF-32 of the order given.
std::string Wide(const std::string& text, size_t width, bool big_endian) {
  // Each letter becomes one unit of `width` bytes, all zero but its lowest: "h" in two bytes is 68
  // 00 in little-endian order and 00 68 in big-endian. This holds for ASCII because such a code
  // fits into one byte.
  std::string wide;
  for (const char c : text) {
    std::string unit(width, '\0');
    unit[big_endian ? width - 1 : 0] = c;
    wide += unit;
  }
  return wide;
}

// BigEndian is compared for UTF-16 without a mark and for UTF-32 alone; with a mark, the kind of
// UTF-16 already tells the order.
struct KindCase {
  const char* Name;          // what the case shows
  std::string Start;         // the file's first bytes
  ListFileKind Kind;         // what it is
  bool BigEndian;            // the order of UTF-16 without a mark and UTF-32
  bool CarriageReturnEnds;   // lines end in carriage returns alone
};

// Starts that contain zero bytes are given with their length, since a plain literal would end at
// the first zero. The mark of little-endian UTF-32, FF FE 00 00, begins with that of UTF-16, so
// the longer one has to be recognized first. Near misses must stay text: "PKW" shares two letters
// with a zip archive, and a single NUL does not make a list UTF-16.
const KindCase kCases[] = {
    {"UTF-8", "hundo,der Hund\n\xC4\x89" "evalo,das Pferd\n", ListFileKind::kLines, false, false},
    {"empty", "", ListFileKind::kLines, false, false},
    {"one byte", "h", ListFileKind::kLines, false, false},
    {"CRLF", "hundo,der Hund\r\nkato,die Katze\r\n", ListFileKind::kLines, false, false},
    {"CR alone", "hundo,der Hund\rkato,die Katze\r", ListFileKind::kLines, false, true},
    {"UTF-16 LE with its mark", "\xFF\xFE" + Wide("hundo\n", 2, false), ListFileKind::kUtf16LittleEndian, false,
     false},
    {"UTF-16 BE with its mark", "\xFE\xFF" + Wide("hundo\n", 2, true), ListFileKind::kUtf16BigEndian, true, false},
    {"UTF-16 LE without a mark", Wide("hundo,der Hund\n", 2, false), ListFileKind::kUtf16WithoutMark, false, false},
    {"UTF-16 BE without a mark", Wide("hundo,der Hund\n", 2, true), ListFileKind::kUtf16WithoutMark, true, false},
    {"UTF-32 LE with its mark", std::string("\xFF\xFE\0\0", 4) + Wide("hundo\n", 4, false), ListFileKind::kUtf32,
     false, false},
    {"UTF-32 BE without a mark", Wide("hundo\n", 4, true), ListFileKind::kUtf32, true, false},
    {"UTF-32 LE without a mark", Wide("hundo\n", 4, false), ListFileKind::kUtf32, false, false},
    {"zip archive (.xlsx, .ods, .apkg)", std::string("PK\3\4\x14\0\0\0\x08\0", 10), ListFileKind::kOtherFormat,
     false, false},
    {"KVTML", "<?xml version=\"1.0\"?>\n<kvtml version=\"2.0\">", ListFileKind::kOtherFormat, false, false},
    {"a stray NUL in a text list", std::string("hundo,der Hund\0\nkato,die Katze\n", 31), ListFileKind::kLines,
     false, false},
    {"PK as a word", "PKW,das Auto\n", ListFileKind::kLines, false, false},
};

TEST(ListKindTest, TellsWhatAFileIsByItsFirstBytes) {
  for (const KindCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const ListFileJudgement judgement = JudgeListFile(c.Start);
    EXPECT_EQ(judgement.Kind, c.Kind);
    // For the other kinds the flag is left open, so the value in their rows is not checked.
    if (c.Kind == ListFileKind::kUtf16WithoutMark || c.Kind == ListFileKind::kUtf32) {
      EXPECT_EQ(judgement.BigEndian, c.BigEndian);
    }
    EXPECT_EQ(judgement.CarriageReturnEnds, c.CarriageReturnEnds);
    // Just these two kinds are refused with a message. For kOtherFormat the text is empty too, so
    // an empty refusal does not mean that the file is a list of lines.
    const bool refused = c.Kind == ListFileKind::kUtf16WithoutMark || c.Kind == ListFileKind::kUtf32;
    EXPECT_EQ(RefusalOfListFile(judgement).empty(), !refused);
  }
}

TEST(ListKindTest, RefusalsSayWhatTheFileIs) {
  // The judgements are built by hand, without a file, to show that the byte order in the message
  // comes from the BigEndian flag: true here, false in the next one.
  EXPECT_NE(RefusalOfListFile({ListFileKind::kUtf16WithoutMark, FileKind::kText, true, false})
                .find("UTF-16 (big-endian) without"),
            std::string::npos);
  EXPECT_NE(RefusalOfListFile({ListFileKind::kUtf32, FileKind::kText, false, false}).find("UTF-32 (little-endian)"),
            std::string::npos);
}

}  // namespace
