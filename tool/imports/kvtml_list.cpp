#include "tool/imports/kvtml_list.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "pairs/word_pairs.h"
#include "text/ascii_case.h"
#include "tool/tool_commands.h"

namespace {

enum class Language { kOther, kEsperanto, kGerman };

// The language a name or locale says: "Esperanto", "eo", "de_DE", "German".
Language LanguageOf(std::string_view said) {
  std::string name = LowerAscii(said);
  const size_t country = name.find_first_of("_-.@ ");
  if (country != std::string::npos && country <= 3) name.resize(country);
  static constexpr const char* kEsperanto[] = {"esperanto", "eo", "epo"};
  static constexpr const char* kGerman[] = {"german", "deutsch", "de", "deu", "ger", "germana"};
  for (const char* known : kEsperanto) {
    if (name == known) return Language::kEsperanto;
  }
  for (const char* known : kGerman) {
    if (name == known) return Language::kGerman;
  }
  return Language::kOther;
}

Language LanguageOf(const KvtmlIdentifier& identifier) {
  const Language by_locale = LanguageOf(identifier.Locale);
  return by_locale != Language::kOther ? by_locale : LanguageOf(identifier.Name);
}

// The identifiers by --columns: the place of its eo and its de.
KvtmlLanguages LanguagesByColumns(const std::vector<ColumnRole>& columns) {
  KvtmlLanguages languages;
  for (size_t k = 0; k < columns.size(); ++k) {
    if (columns[k] == ColumnRole::kEsperanto) languages.Esperanto = int(k);
    if (columns[k] == ColumnRole::kGerman) languages.German = int(k);
  }
  return languages;
}

std::string IdentifierNames(const KvtmlDocument& document) {
  std::string names;
  for (size_t k = 0; k < document.Identifiers.size(); ++k) {
    const KvtmlIdentifier& identifier = document.Identifiers[k];
    names += (k == 0 ? "" : k + 1 == document.Identifiers.size() ? " and " : ", ") +
             (identifier.Name.empty() ? identifier.Locale : identifier.Name);
  }
  return names.empty() ? "none" : names;
}

// The translation of the identifier `id` in `entry`, nullptr when it has none.
const KvtmlTranslation* TranslationOf(const KvtmlEntry& entry, int id) {
  for (const KvtmlTranslation& translation : entry.Translations) {
    if (translation.Id == id) return &translation;
  }
  return nullptr;
}

// The level of asking for `translation` from the identifier `from`.
int LevelOf(const KvtmlTranslation* translation, int from, int start_level) {
  if (translation == nullptr) return start_level;
  for (const KvtmlGrade& grade : translation->Grades) {
    if ((grade.FromId < 0 || grade.FromId == from) && grade.Grade >= 0) return grade.Grade > 9 ? 9 : grade.Grade;
  }
  return start_level;
}

// The moment a grade's date names, "2024-03-01T10:00:00" in local time as
// Parley writes it (or a date alone, at noon), in seconds since the epoch;
// false for another text.
bool MomentOf(const std::string& date, int64_t& seconds) {
  struct tm local {};
  int used = 0;
  if (std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &local.tm_year, &local.tm_mon, &local.tm_mday,
                  &local.tm_hour, &local.tm_min, &local.tm_sec, &used) != 6) {
    local = {};
    local.tm_hour = 12;
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d%n", &local.tm_year, &local.tm_mon, &local.tm_mday, &used) != 3) {
      return false;
    }
  }
  if (local.tm_mon < 1 || local.tm_mon > 12 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_year < 1970) {
    return false;
  }
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  const time_t moment = mktime(&local);
  if (moment == time_t(-1)) return false;
  seconds = int64_t(moment);
  return true;
}

// The review line a grade stands for: the last time the translation was
// asked, at the grade's date, right when it left the translation above
// the first grade (Parley and KWordQuiz put a word answered wrong back to
// grade 1 or 0). A grade never practised, or without a date, stands for none.
void AddGradeReview(const KvtmlTranslation* translation, int from, int line, int direction, ForeignRows& rows) {
  if (translation == nullptr) return;
  for (const KvtmlGrade& grade : translation->Grades) {
    if ((grade.FromId >= 0 && grade.FromId != from) || grade.Grade < 0) continue;
    int64_t seconds = 0;
    if (grade.Count <= 0 || !MomentOf(grade.Date, seconds)) return;
    const int after = grade.Grade > 9 ? 9 : grade.Grade;
    const bool right = after >= 2;
    rows.Reviews.push_back({line, direction, right, seconds, right ? after - 1 : after, after});
    return;
  }
}

std::string PassedOver(const KvtmlDocument& document) {
  std::vector<std::string> parts;
  if (document.Lessons > 0) parts.push_back(CountOf(document.Lessons, "lesson"));
  if (document.Comments > 0) parts.push_back(CountOf(document.Comments, "comment"));
  if (document.Images > 0) parts.push_back(CountOf(document.Images, "image") + " or sound");
  if (parts.empty()) return "";
  std::string listed;
  for (size_t k = 0; k < parts.size(); ++k) {
    listed += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  }
  return listed + " of the vocabulary passed over: the words and their grades are imported";
}

}  // namespace

KvtmlLanguages FindKvtmlLanguages(const KvtmlDocument& document) {
  KvtmlLanguages languages;
  for (size_t k = 0; k < document.Identifiers.size(); ++k) {
    const Language language = LanguageOf(document.Identifiers[k]);
    if (language == Language::kEsperanto && languages.Esperanto < 0) languages.Esperanto = int(k);
    if (language == Language::kGerman && languages.German < 0) languages.German = int(k);
  }
  return languages;
}

ForeignRows RowsOfKvtml(const KvtmlDocument& document, const ListOptions& options) {
  ForeignRows rows;
  rows.Options = options;
  const bool chosen = !options.Dialect.Columns.empty();
  const KvtmlLanguages places = chosen ? LanguagesByColumns(options.Dialect.Columns) : FindKvtmlLanguages(document);
  const int count = int(document.Identifiers.size());
  if (places.Esperanto < 0 || places.German < 0 || places.Esperanto >= count || places.German >= count) {
    rows.Refusal = "the vocabulary's languages are " + IdentifierNames(document) +
                   (chosen ? ", fewer than --columns names"
                           : ", not Esperanto and German by their names; --columns says which is which by their "
                             "places, e.g. --columns de,eo for German first");
    return rows;
  }
  const int esperanto = document.Identifiers[size_t(places.Esperanto)].Id;
  const int german = document.Identifiers[size_t(places.German)].Id;
  for (const KvtmlEntry& entry : document.Entries) {
    const KvtmlTranslation* eo = TranslationOf(entry, esperanto);
    const KvtmlTranslation* de = TranslationOf(entry, german);
    if ((eo == nullptr || eo->Text.empty()) && (de == nullptr || de->Text.empty())) {
      AppendRow({}, rows);  // an entry of other languages only: an empty line keeps the entries' numbers
      continue;
    }
    const std::string f12 = std::to_string(LevelOf(eo, german, options.StartLevel));
    const std::string f21 = std::to_string(LevelOf(de, esperanto, options.StartLevel));
    AppendRow({eo != nullptr ? std::string_view(eo->Text) : "", de != nullptr ? std::string_view(de->Text) : "",
               f12, f21},
              rows);
    const int line = int(&entry - document.Entries.data()) + 1;
    AddGradeReview(eo, german, line, kDirectionGermanToEsperanto, rows);
    AddGradeReview(de, esperanto, line, kDirectionEsperantoToGerman, rows);
  }
  ReadRowsAsPairsWithLevels(rows);
  std::stable_sort(rows.Reviews.begin(), rows.Reviews.end(),
                   [](const ForeignReview& a, const ForeignReview& b) { return a.Time < b.Time; });
  if (const std::string passed = PassedOver(document); !passed.empty()) rows.Notices.push_back(passed);
  return rows;
}
