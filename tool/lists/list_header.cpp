#include "tool/lists/list_header.h"

#include "text/ascii_case.h"
#include "tool/lists/delimited_text.h"

namespace {

struct NamedRole {
  const char* Name;  // lower case
  ColumnRole Role;   // what a column of that name holds
};

constexpr NamedRole kColumnNames[] = {
    {"esperanto", ColumnRole::kEsperanto},
    {"eo", ColumnRole::kEsperanto},
    {"epo", ColumnRole::kEsperanto},
    {"f1", ColumnRole::kEsperanto},
    {"front", ColumnRole::kEsperanto},
    {"vorderseite", ColumnRole::kEsperanto},
    {"term", ColumnRole::kEsperanto},
    {"question", ColumnRole::kEsperanto},
    {"word", ColumnRole::kEsperanto},
    {"wort", ColumnRole::kEsperanto},
    {"vorto", ColumnRole::kEsperanto},
    {"deutsch", ColumnRole::kGerman},
    {"german", ColumnRole::kGerman},
    {"germana", ColumnRole::kGerman},
    {"germane", ColumnRole::kGerman},
    {"de", ColumnRole::kGerman},
    {"deu", ColumnRole::kGerman},
    {"ger", ColumnRole::kGerman},
    {"f2", ColumnRole::kGerman},
    {"back", ColumnRole::kGerman},
    {"r\xC3\xBC" "ckseite", ColumnRole::kGerman},
    {"definition", ColumnRole::kGerman},
    {"answer", ColumnRole::kGerman},
    {"translation", ColumnRole::kGerman},
    {"\xC3\xBC" "bersetzung", ColumnRole::kGerman},
    {"traduko", ColumnRole::kGerman},
    {"bedeutung", ColumnRole::kGerman},
    {"meaning", ColumnRole::kGerman},
    {"signifo", ColumnRole::kGerman},
    {"d->e", ColumnRole::kLevelDE},
    {"f12", ColumnRole::kLevelDE},
    {"e->d", ColumnRole::kLevelED},
    {"f21", ColumnRole::kLevelED},
    {"tags", ColumnRole::kIgnored},
    {"deck", ColumnRole::kIgnored},
    {"notetype", ColumnRole::kIgnored},
    {"guid", ColumnRole::kIgnored},
};

// Lower case for ASCII and the German capitals with umlaut, which a
// header in German may hold ("RÜCKSEITE").
std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (size_t i = 0; i < lower.size(); ++i) {
    char& c = lower[i];
    c = LowerAscii(c);
    const bool umlaut = c == '\xC3' && i + 1 < lower.size() &&
                        (lower[i + 1] == '\x84' || lower[i + 1] == '\x96' || lower[i + 1] == '\x9C');
    if (umlaut) lower[i + 1] = static_cast<char>(lower[i + 1] + 0x20);
  }
  return lower;
}

// The name in a header field. Spreadsheets that save a table as a list name
// its columns with their type and width ("F1,C,40", "F12,N,1,0"); the name
// is what comes before the first comma then.
std::string_view ColumnName(std::string_view field) {
  const size_t comma = field.find(',');
  if (comma == std::string_view::npos || comma + 2 >= field.size() || field[comma + 2] != ',') return field;
  return field.substr(0, comma);
}

// The fields of a line of names, without the empty ones at its end; empty
// when the line is malformed.
std::vector<std::string> NameFields(std::string_view line, char delimiter) {
  DelimitedLine split = SplitDelimitedLine(line, delimiter);
  if (!split.Problem.empty()) return {};
  while (!split.Fields.empty() && split.Fields.back().empty()) split.Fields.pop_back();
  return std::move(split.Fields);
}

// The pair's columns named once each, the levels at most once.
bool NamesEachOnce(const std::vector<ColumnRole>& roles) {
  int esperanto = 0, german = 0, level_de = 0, level_ed = 0;
  for (const ColumnRole role : roles) {
    esperanto += role == ColumnRole::kEsperanto;
    german += role == ColumnRole::kGerman;
    level_de += role == ColumnRole::kLevelDE;
    level_ed += role == ColumnRole::kLevelED;
  }
  return esperanto == 1 && german == 1 && level_de <= 1 && level_ed <= 1;
}

// A field that a pair's line holds in a level column, never a name.
bool IsLevelDigit(std::string_view field) { return field.size() == 1 && field[0] >= '0' && field[0] <= '9'; }

}  // namespace

bool ReadColumnName(std::string_view name, ColumnRole& role) {
  const std::string lower = Lowered(ColumnName(name));
  for (const NamedRole& named : kColumnNames) {
    if (lower == named.Name) {
      role = named.Role;
      return true;
    }
  }
  return false;
}

bool ColumnNameSaysLanguage(std::string_view name) {
  static constexpr const char* kLanguageNames[] = {"esperanto", "eo", "epo", "f1", "deutsch", "german",
                                                   "germana", "germane", "de", "deu", "ger", "f2"};
  const std::string lower = Lowered(ColumnName(name));
  for (const char* language : kLanguageNames) {
    if (lower == language) return true;
  }
  return false;
}

bool ReadHeaderLine(std::string_view line, char delimiter, std::vector<ColumnRole>& roles,
                    std::vector<UnknownColumn>& unknown) {
  std::vector<ColumnRole> read;
  std::vector<UnknownColumn> others;
  for (const std::string& field : NameFields(line, delimiter)) {
    ColumnRole role = ColumnRole::kIgnored;
    if (!ReadColumnName(field, role)) {
      // A level where a name should be makes a line of a pair and its levels.
      // So does a column without a name between named ones.
      if (IsLevelDigit(field) || field.empty()) return false;
      others.push_back({read.size() + 1, field});
    }
    read.push_back(role);
  }
  if (!NamesEachOnce(read)) return false;
  roles = std::move(read);
  unknown = std::move(others);
  return true;
}

bool ReadStatedColumns(std::string_view names, char delimiter, std::vector<ColumnRole>& roles) {
  std::vector<ColumnRole> read;
  for (const std::string& field : NameFields(names, delimiter)) {
    ColumnRole role = ColumnRole::kIgnored;
    read.push_back(ReadColumnName(field, role) ? role : ColumnRole::kIgnored);
  }
  if (!NamesEachOnce(read)) return false;
  roles = std::move(read);
  return true;
}

const char* ColumnRoleName(ColumnRole role) {
  switch (role) {
    case ColumnRole::kEsperanto: return "eo";
    case ColumnRole::kGerman: return "de";
    case ColumnRole::kLevelDE: return "F12";
    case ColumnRole::kLevelED: return "F21";
    case ColumnRole::kDeletion: return "*";
    case ColumnRole::kIgnored: break;
  }
  return "-";
}
