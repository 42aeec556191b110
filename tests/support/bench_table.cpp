/*
 * Makes large word tables whose content repeats from run to run as long as the installed word
 * lists stay the same. The lists are read once per process, reduced to words the table can store,
 * and drawn from by a generator with a fixed seed; if either list yields nothing, numbered words
 * take over. BenchTableBytes joins the pairs with levels computed from the record number, and its
 * bytes go to a file or into a string kept for the process. FirstRecordsOf works on finished bytes
 * alone, so a shorter table needs no new build.
 */
#include "tests/support/bench_table.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "tests/support/table_files.h"
#include "text/text_conversion.h"

namespace {

constexpr const char* kEsperantoList = "/usr/share/dict/esperanto";
constexpr const char* kGermanList = "/usr/share/dict/ngerman";
constexpr size_t kWordWidth = 40;       // bytes of each word field
// Counted in letters, not stored bytes: ĉ is stored as ^c, so an Esperanto word may take more than
// 14 bytes. The width of the field is checked in RealisticPairs.
constexpr size_t kLongestListWord = 14;  // letters of a word taken from a list
constexpr unsigned kWordSeed = 20;

// ---- the word lists ----------------------------------------------------------

// The code points of a UTF-8 line; empty when it is not UTF-8 of at most
// three bytes a character (the lists hold nothing longer).
std::u32string CodePointsOf(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's top bits give the length; continuation bytes and four-byte leads get 0 and
    // reject the line. For ĉ, bytes C4 89: C4 >> 5 is 6, so the length is 2, and (4 << 6) | 9
    // gives 0x109.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 0;
    if (length == 0 || i + length > utf8.size()) return {};
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += code;
    i += length;
  }
  return out;
}

// Esperanto's alphabet, capitals as small letters (Ĉ is one below ĉ).
bool IsEsperantoLetter(char32_t c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c == 0x108 || c == 0x11C || c == 0x124 || c == 0x134 || c == 0x15C || c == 0x16C) c += 1;
  if (c >= 'a' && c <= 'z') return c != 'q' && c != 'w' && c != 'x' && c != 'y';
  return c == 0x109 || c == 0x11D || c == 0x125 || c == 0x135 || c == 0x15D || c == 0x16D;
}

// True for an empty word as well; ReadWordList drops those before it asks.
bool IsEsperantoWord(const std::u32string& word) {
  for (char32_t c : word)
    if (!IsEsperantoLetter(c)) return false;
  return true;
}

// Letters only, each with a code page 437 form (the lists hold no other
// characters above ASCII than letters).
bool IsGermanWord(const std::u32string& word) {
  for (char32_t c : word) {
    const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    std::string form;
    // The 0xC0 limit turns away hyphens, apostrophes and signs such as £, which has a code page
    // 437 form but is no letter. What is appended to form is not used, only whether there is one.
    if (!ascii_letter && (c < 0xC0 || !AppendProgramForm(form, c))) return false;
  }
  return true;
}

// The words of a list that `fits`, each in the table's stored form.
std::vector<std::string> ReadWordList(const char* path, bool (*fits)(const std::u32string&)) {
  std::vector<std::string> words;
  // A missing file needs no check of its own: getline fails at once and the empty result makes
  // Installed() false.
  std::ifstream list(path);
  std::string line;
  while (std::getline(list, line)) {
    const std::u32string word = CodePointsOf(line);
    if (word.empty() || word.size() > kLongestListWord || !fits(word)) continue;
    const ProgramText stored = ToProgramText(line);
    if (stored.Fits) words.push_back(stored.Bytes);
  }
  return words;
}

struct WordLists {
  std::vector<std::string> Esperanto, German;
  // Both lists must hold a word, since PairMaker::Entry draws from each and Below(0) would divide
  // by zero.
  bool Installed() const { return !Esperanto.empty() && !German.empty(); }
};

const WordLists& TheWordLists() {
  static const WordLists lists{ReadWordList(kEsperantoList, IsEsperantoWord),
                               ReadWordList(kGermanList, IsGermanWord)};
  return lists;
}

// ---- the pairs ------------------------------------------------------------------

struct PairMaker {
  // All draws come from this one generator, so an added, dropped or reordered draw changes every
  // pair after it.
  std::mt19937 Random{kWordSeed};

  size_t Below(size_t n) { return Random() % n; }
  bool OneIn(double share) { return std::uniform_real_distribution<double>(0, 1)(Random) < share; }

  // One word or (15%) two; a German noun mostly with its article.
  std::string Entry(const std::vector<std::string>& words, bool with_article) {
    std::string entry = words[Below(words.size())];
    // Judged by the first stored byte, before a second word or an article is joined on. The
    // article itself is drawn at random, whatever the noun's gender.
    const bool noun = entry[0] >= 'A' && entry[0] <= 'Z';
    if (OneIn(0.15)) entry += " " + words[Below(words.size())];
    static const char* const kArticles[] = {"der ", "die ", "das "};
    if (with_article && noun && OneIn(0.8)) entry = kArticles[Below(3)] + entry;
    return entry;
  }
};

std::vector<std::pair<std::string, std::string>> RealisticPairs(int records, const WordLists& lists) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(records);
  PairMaker maker;
  while (static_cast<int>(pairs.size()) < records) {
    // The first pair has nothing before it to repeat, and the empty check also keeps Below from
    // getting 0.
    if (!pairs.empty() && maker.OneIn(0.01)) {  // a pair typed a second time
      pairs.push_back(pairs[maker.Below(pairs.size())]);
      continue;
    }
    // Two statements fix the order of the draws; as arguments of one call their order would be
    // left to the compiler.
    std::string esperanto = maker.Entry(lists.Esperanto, false);
    std::string german = maker.Entry(lists.German, true);
    // A pair too wide for its field is dropped and the loop draws again, so the result still has
    // exactly `records` pairs.
    if (esperanto.size() <= kWordWidth && german.size() <= kWordWidth) pairs.emplace_back(esperanto, german);
  }
  return pairs;
}

std::vector<std::pair<std::string, std::string>> NumberedPairs(int records) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(records);
  for (int n = 1; n <= records; ++n) pairs.emplace_back("vorto" + std::to_string(n), "Wort" + std::to_string(n));
  return pairs;
}

std::string BenchTableBytes(int records, int late_level, int late_count, BenchWords words) {
  const auto pairs = BenchWordPairs(records, words);
  std::vector<std::vector<std::string>> rows;
  rows.reserve(records);
  for (int n = 1; n <= records; ++n) {
    int level_de = n % 10;
    // The late level is first moved to its neighbour, then given to the last records, so the order
    // of these two lines matters. With late_level 7 and late_count 5 of 100 records, record 17
    // gets 8 and records 96 to 100 get 7; late_level 9 wraps to 0.
    if (late_level >= 0 && level_de == late_level) level_de = (late_level + 1) % 10;
    if (late_level >= 0 && n > records - late_count) level_de = late_level;
    // The tens digit, so that without a late level each 100 records in a row hold every pair of
    // levels once: record 4567 gets 7 and 6.
    const int level_ed = (n / 10) % 10;
    rows.push_back({pairs[n - 1].first, pairs[n - 1].second, std::to_string(level_de), std::to_string(level_ed)});
  }
  return BuildTableBytes(WordTableFields(), rows);
}

uint16_t GetUInt16LE(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Neither source lets `records` influence the words, so a shorter list is the beginning of a
// longer one of the same kind.
std::vector<std::pair<std::string, std::string>> BenchWordPairs(int records, BenchWords words) {
  const WordLists& lists = TheWordLists();
  if (words == BenchWords::Realistic && lists.Installed()) return RealisticPairs(records, lists);
  return NumberedPairs(records);
}

std::string DescribeRealisticWords() {
  const WordLists& lists = TheWordLists();
  if (!lists.Installed())
    return std::string("words: numbered vorto<n> and Wort<n>, since ") + kEsperantoList + " or " + kGermanList +
           " is missing (make bench-deps installs wesperanto and wngerman)";
  return "words: random words of " + std::string(kEsperantoList) + " (" + std::to_string(lists.Esperanto.size()) +
         " taken) and " + kGermanList + " (" + std::to_string(lists.German.size()) + " taken), seed " +
         std::to_string(kWordSeed);
}

void WriteBenchTable(const std::string& path, int records, int late_level, int late_count, BenchWords words) {
  WriteFileBytes(path, BenchTableBytes(records, late_level, late_count, words));
}

const std::string& FullWordTableBytes() {
  // Numbered words keep these bytes independent of the lists installed on the machine.
  static const std::string bytes = BenchTableBytes(kBenchRecords, -1, 0, BenchWords::Numbered);
  return bytes;
}

std::string FirstRecordsOf(const std::string& table_bytes, int records) {
  const auto* header = reinterpret_cast<const unsigned char*>(table_bytes.data());
  const size_t header_length = GetUInt16LE(header + 8);
  const size_t record_length = GetUInt16LE(header + 10);
  // `records` must not exceed what the table holds: substr would stop at the end while the header
  // claimed more. The cut loses the old end marker, so a new one is appended.
  std::string cut = table_bytes.substr(0, header_length + records * record_length) + '\x1A';
  // The record count stands in bytes 4 to 7, lowest byte first: 1000 becomes E8 03 00 00.
  for (int i = 0; i < 4; ++i) cut[4 + i] = static_cast<char>((static_cast<uint32_t>(records) >> (8 * i)) & 0xFF);
  return cut;
}
