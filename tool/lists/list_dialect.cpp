#include "tool/lists/list_dialect.h"

#include <array>

#include "text/ascii_case.h"
#include "tool/lists/delimited_text.h"
#include "tool/words/html_text.h"
#include "tool/lists/import_line.h"
#include "tool/lists/list_header.h"

namespace {

constexpr char kCandidates[] = {'\t', ';', ','};  // in the order that wins a full tie
constexpr const char* kExportColumns[] = {"Esperanto", "Deutsch", "D->E", "E->D"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

// What the statements at the top of the list say.
struct Statements {
  char Separator = 0;                // "sep=" or "#separator:", 0 when none
  int Html = -1;                     // "#html:": 1 true, 0 false, -1 not said
  bool FlashCards = false;           // some "#name:value" statement was there
  std::vector<size_t> OtherColumns;  // columns (from 1) that "#tags column:3" and the like give to other things
  std::string ColumnNames;           // the names of "#columns:", empty when not said
  std::string Problem;               // a statement that cannot be followed
};

// A spreadsheet's "sep=;" line, quoted or not; true with the separator
// taken. A spreadsheet that saves the list again adds the empty columns of
// the other rows: "sep=;;;", or "sep=;,,," when it saved with commas, which
// are then the separator.
bool ReadSepLine(std::string_view line, Statements& said) {
  const std::string_view text = Trimmed(line);
  const size_t close = text.empty() || text.front() != '"' ? 4 : text.find('"', 1);
  if (close == std::string_view::npos || close + 1 > text.size()) return false;
  const std::string_view statement = text.front() == '"' ? text.substr(1, close - 1) : text.substr(0, 5);
  if (statement.size() != 5 || LowerAscii(statement.substr(0, 4)) != "sep=") return false;
  const std::string_view added = text.substr(text.front() == '"' ? close + 1 : 5);
  if (added.empty()) {
    said.Separator = statement[4];
    return true;
  }
  const bool empty_columns = std::string_view("\t;,").find(added.front()) != std::string_view::npos &&
                             added.find_first_not_of(added.front()) == std::string_view::npos;
  if (!empty_columns) return false;
  said.Separator = added.front();
  return true;
}

// Reads one "#name:value" statement of a flash-card export.
void ReadStatement(std::string_view line, Statements& said) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;  // a plain comment
  const std::string name = LowerAscii(Trimmed(line.substr(1, colon - 1)));
  const std::string_view value = Trimmed(line.substr(colon + 1));
  const bool column = name.size() > 7 && name.compare(name.size() - 7, 7, " column") == 0;
  if (!column && name != "separator" && name != "html" && name != "columns" && name != "tags" &&
      name != "deck" && name != "notetype") {
    return;  // a comment that happens to hold a colon
  }
  said.FlashCards = true;
  if (name == "separator") {
    if (!ReadSeparatorName(value, said.Separator)) {
      said.Problem = "the list states the separator \"" + std::string(value) + "\", which import does not know";
    }
  } else if (name == "columns") {
    said.ColumnNames = std::string(value);
  } else if (name == "html") {
    said.Html = LowerAscii(value) == "true" ? 1 : 0;
  } else if (column) {
    size_t column = 0;
    for (const char c : value) column = c >= '0' && c <= '9' && column < 1000 ? column * 10 + size_t(c - '0') : 0;
    if (column > 0) said.OtherColumns.push_back(column);
  }
}

// Reads the statements from `at`; returns the index of the first line after them.
size_t ReadStatements(const std::vector<std::string_view>& lines, size_t at, Statements& said) {
  while (at < lines.size() && IsBlankLine(lines[at])) ++at;
  if (at < lines.size() && ReadSepLine(lines[at], said)) ++at;
  for (; at < lines.size(); ++at) {
    if (IsCommentLine(lines[at])) {
      ReadStatement(Trimmed(lines[at]), said);
    } else if (!IsBlankLine(lines[at])) {
      break;
    }
  }
  return at;
}

// How one candidate separator fares across the lines.
struct SeparatorVote {
  char Separator;           // the candidate
  size_t Lines = 0;         // lines that hold it outside quotes
  size_t First = 0;         // lines where it stands before the other candidates
  bool Alike = true;        // every line holding it splits into as many fields
  size_t Fields = 0;        // that number of fields, once known
};

// Whether the quote at `at` stands where a field starts: at the line's
// start or after a candidate separator, blanks between.
bool StartsField(std::string_view line, size_t at) {
  while (at > 0 && line[at - 1] == ' ') --at;
  if (at == 0) return true;
  for (const char c : kCandidates) {
    if (line[at - 1] == c) return true;
  }
  return false;
}

// Counts the candidates in one line, outside quotes.
void Vote(std::string_view line, std::vector<SeparatorVote>& votes) {
  size_t counts[std::size(kCandidates)] = {};
  int first = -1;
  bool quoted = false;
  // Most bytes are letters: one look in a table lets them pass.
  static constexpr auto kCounted = [] {
    std::array<bool, 256> counted{};
    counted[static_cast<unsigned char>('"')] = true;
    for (const char c : kCandidates) counted[static_cast<unsigned char>(c)] = true;
    return counted;
  }();
  for (size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (!kCounted[static_cast<unsigned char>(c)]) continue;
    // A quote opens a field only where one starts; inside a word (a TSV's
    // "<span style="...">") it is a character.
    if (c == '"' && (quoted || StartsField(line, at))) quoted = !quoted;
    if (quoted) continue;
    for (size_t i = 0; i < std::size(kCandidates); ++i) {
      if (c != kCandidates[i]) continue;
      if (first < 0) first = static_cast<int>(i);
      ++counts[i];
    }
  }
  for (size_t i = 0; i < votes.size(); ++i) {
    if (counts[i] == 0) continue;
    SeparatorVote& vote = votes[i];
    if (vote.Lines > 0 && vote.Fields != counts[i] + 1) vote.Alike = false;
    vote.Fields = counts[i] + 1;
    ++vote.Lines;
    if (first == static_cast<int>(i)) ++vote.First;
  }
}

bool Beats(const SeparatorVote& a, const SeparatorVote& b) {
  if (a.Lines != b.Lines) return a.Lines > b.Lines;
  if (a.Alike != b.Alike) return a.Alike;
  return a.First > b.First;  // a full tie keeps the earlier candidate
}

// True when the votes so far settle the winner: the lines held decide
// first, and each line left adds at most one to a candidate, so one that
// leads every other by more than the lines left wins whatever they hold.
// A long list then needs little more than half its lines counted.
bool VoteSettled(const std::vector<SeparatorVote>& votes, size_t lines_left) {
  for (const SeparatorVote& leader : votes) {
    bool settled = true;
    for (const SeparatorVote& other : votes) {
      settled = settled && (&other == &leader || leader.Lines > other.Lines + lines_left);
    }
    if (settled) return true;
  }
  return false;
}

// The separator that the lines from `from` (the header line excluded) hold; 0 when none.
char VoteSeparator(const std::vector<std::string_view>& lines, size_t from) {
  std::vector<SeparatorVote> votes;
  for (const char c : kCandidates) votes.push_back(SeparatorVote{c});
  // Looking whether the vote is settled costs little beside a line's count,
  // but every line's worth of it adds up: look every so many lines.
  constexpr size_t kLinesBetweenLooks = 256;
  for (size_t k = from; k < lines.size(); ++k) {
    if (!IsCommentLine(lines[k])) Vote(lines[k], votes);
    if ((k - from) % kLinesBetweenLooks == 0 && VoteSettled(votes, lines.size() - k - 1)) break;
  }
  const SeparatorVote* best = &votes[0];
  for (const SeparatorVote& vote : votes) {
    if (Beats(vote, *best)) best = &vote;
  }
  return best->Lines > 0 ? best->Separator : 0;
}

// What a header line names.
struct HeaderNames {
  std::vector<ColumnRole> Roles;         // one per field
  std::vector<UnknownColumn> Unknown;    // the columns it names with names import does not know
};

bool ReadHeaderNames(std::string_view line, char separator, HeaderNames& names) {
  return ReadHeaderLine(line, separator, names.Roles, names.Unknown);
}

// The separator under which `line` is a header line, given or tried, with
// what it names; 0 when it is none.
char HeaderSeparator(std::string_view line, char separator, HeaderNames& names) {
  if (separator != 0) return ReadHeaderNames(line, separator, names) ? separator : 0;
  for (const char c : kCandidates) {
    if (ReadHeaderNames(line, c, names)) return c;
  }
  return 0;
}

// Export's header line, also with the empty columns a spreadsheet adds
// at the end when it saves the export again ("...,E->D,").
bool IsOwnExportHeader(std::string_view line, char separator) {
  DelimitedLine split = SplitDelimitedLine(line, separator);
  while (!split.Fields.empty() && split.Fields.back().empty()) split.Fields.pop_back();
  return split.Problem.empty() &&
         split.Fields == std::vector<std::string>(std::begin(kExportColumns), std::end(kExportColumns));
}

bool AnyLineLooksLikeHtml(const std::vector<std::string_view>& lines, size_t from) {
  for (size_t k = from; k < lines.size(); ++k) {
    if (LooksLikeHtml(lines[k])) return true;
  }
  return false;
}

// A flash-card list's columns: those not given to other things hold the
// pair, the first the Esperanto word; flash cards have no levels.
std::vector<ColumnRole> FlashCardColumns(const std::vector<size_t>& other_columns) {
  std::vector<ColumnRole> roles;
  const ColumnRole pair[] = {ColumnRole::kEsperanto, ColumnRole::kGerman};
  size_t next = 0;
  for (size_t column = 1; next < std::size(pair); ++column) {
    bool other = false;
    for (const size_t taken : other_columns) other = other || taken == column;
    roles.push_back(other ? ColumnRole::kIgnored : pair[next++]);
  }
  for (const size_t taken : other_columns) {
    if (taken > roles.size()) roles.resize(taken, ColumnRole::kIgnored);
  }
  return roles;
}

std::vector<ColumnRole> PlainColumns(bool own_export) {
  std::vector<ColumnRole> roles = {ColumnRole::kEsperanto, ColumnRole::kGerman, ColumnRole::kLevelDE,
                                   ColumnRole::kLevelED};
  if (own_export) roles.push_back(ColumnRole::kDeletion);
  return roles;
}

// The columns a header line names; the columns beyond it hold what they
// hold in a list without names (the levels third and fourth), unless a
// named column holds that already, or the line names a column that is not
// imported: its columns are then no longer where a list without names has them.
std::vector<ColumnRole> NamedColumns(const std::vector<ColumnRole>& named) {
  std::vector<ColumnRole> roles = named;
  for (const ColumnRole role : named) {
    if (role == ColumnRole::kIgnored) return roles;
  }
  const std::vector<ColumnRole> plain = PlainColumns(false);
  for (size_t column = roles.size(); column < plain.size(); ++column) {
    bool taken = false;
    for (const ColumnRole role : named) taken = taken || role == plain[column];
    roles.push_back(taken ? ColumnRole::kIgnored : plain[column]);
  }
  return roles;
}

std::string RoleNames(const std::vector<ColumnRole>& roles) {
  std::string names;
  for (const ColumnRole role : roles) names += (names.empty() ? "" : ",") + std::string(ColumnRoleName(role));
  return names;
}

// Empty when the names of the list and --columns agree on every column the
// list names, else the notice that says how they differ.
std::string Disagreement(const std::vector<ColumnRole>& named, const std::vector<ColumnRole>& chosen,
                         const char* where) {
  for (size_t column = 0; column < named.size(); ++column) {
    const ColumnRole given = column < chosen.size() ? chosen[column] : ColumnRole::kIgnored;
    if (given != named[column]) {
      return std::string(where) + " names the columns " + RoleNames(named) + ", --columns says " +
             RoleNames(chosen) + "; the columns were read as --columns says";
    }
  }
  return "";
}

// Which column is what: --columns decides, then the list's own names
// ("#columns:" before a header line), then where the columns stand.
void DecideColumns(const Statements& said, const std::vector<ColumnRole>& header, const DialectChoices& choices,
                   ListDialect& dialect) {
  std::vector<ColumnRole> named;
  const char* where = "the header line";
  if (!said.ColumnNames.empty() && ReadStatedColumns(said.ColumnNames, dialect.Separator, named)) {
    where = "the statement #columns:";
  } else {
    named = header;
  }
  if (!choices.Columns.empty()) {
    dialect.Columns = choices.Columns;
    dialect.ColumnsChosen = true;
    dialect.ColumnsByPlace = choices.ByPlace;
    dialect.ColumnsDisagreement = Disagreement(named, choices.Columns, where);
  } else if (dialect.OwnExport) {
    dialect.Columns = PlainColumns(true);
  } else if (!named.empty()) {
    // Flash cards have no levels: their columns beyond the names hold other things.
    dialect.Columns = said.FlashCards ? named : NamedColumns(named);
  } else {
    dialect.Columns = said.FlashCards ? FlashCardColumns(said.OtherColumns) : PlainColumns(false);
    dialect.ColumnsByPlace = !said.FlashCards;
  }
}

}  // namespace

ListDialect DecideDialect(const std::vector<std::string_view>& lines, const DialectChoices& choices) {
  ListDialect dialect;
  Statements said;
  size_t at = ReadStatements(lines, 0, said);
  dialect.Problem = said.Problem;
  const char stated = choices.Separator != 0 ? choices.Separator : said.Separator;
  HeaderNames header_names;
  const char header =
      at < lines.size() && !choices.Headerless ? HeaderSeparator(lines[at], stated, header_names) : 0;
  const size_t first_pair = header != 0 ? at + 1 : at;
  char separator = stated != 0 ? stated : VoteSeparator(lines, first_pair);
  if (separator == 0) separator = header != 0 ? header : ',';
  // The names as the pairs' separator splits them, where it splits them into names.
  if (header != 0 && separator != header) ReadHeaderNames(lines[at], separator, header_names);
  dialect.Separator = separator;
  dialect.FirstPairLine = first_pair;
  dialect.OwnExport = header != 0 && IsOwnExportHeader(lines[at], separator);
  dialect.Html = choices.Html >= 0  ? choices.Html == 1
                 : said.Html >= 0 ? said.Html == 1
                                  : !dialect.OwnExport && AnyLineLooksLikeHtml(lines, first_pair);
  DecideColumns(said, header_names.Roles, choices, dialect);
  for (const UnknownColumn& unknown : header_names.Unknown) {
    const size_t k = unknown.Column - 1;
    if (k >= dialect.Columns.size() || dialect.Columns[k] == ColumnRole::kIgnored) {
      dialect.UnknownColumns.push_back(unknown);
    }
  }
  return dialect;
}

bool IsCommentLine(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
  return first < line.size() && line[first] == '#';
}

bool ReadSeparatorName(std::string_view name, char& separator) {
  struct Named {
    const char* Name;  // the name, lower case
    char Separator;    // the character
  };
  static constexpr Named kNames[] = {{"tab", '\t'}, {"\\t", '\t'}, {"comma", ','}, {"semicolon", ';'},
                                     {"pipe", '|'}, {"colon", ':'}};
  const std::string lower = LowerAscii(name);
  for (const Named& named : kNames) {
    if (lower == named.Name) {
      separator = named.Separator;
      return true;
    }
  }
  if (name.size() == 1 && std::string_view("\t,;|:").find(name[0]) != std::string_view::npos) {
    separator = name[0];
    return true;
  }
  return false;
}

std::string ReadColumnRoles(const std::string& text, std::vector<ColumnRole>& roles) {
  struct Named {
    const char* Name;  // the name, lower case
    ColumnRole Role;   // the role it gives
  };
  static constexpr Named kNames[] = {
      {"eo", ColumnRole::kEsperanto}, {"esperanto", ColumnRole::kEsperanto}, {"f1", ColumnRole::kEsperanto},
      {"de", ColumnRole::kGerman},    {"deutsch", ColumnRole::kGerman},      {"german", ColumnRole::kGerman},
      {"f2", ColumnRole::kGerman},    {"f12", ColumnRole::kLevelDE},         {"d->e", ColumnRole::kLevelDE},
      {"f21", ColumnRole::kLevelED},  {"e->d", ColumnRole::kLevelED},        {"-", ColumnRole::kIgnored}};
  std::vector<ColumnRole> read;
  for (const std::string& field : SplitDelimitedLine(text, ',').Fields) {
    const Named* found = nullptr;
    for (const Named& named : kNames) found = LowerAscii(field) == named.Name ? &named : found;
    if (found == nullptr) return "the column \"" + field + "\" is none of eo, de, F12, F21 and -";
    for (const ColumnRole role : read) {
      if (role == found->Role && role != ColumnRole::kIgnored) return "the column \"" + field + "\" is named twice";
    }
    read.push_back(found->Role);
  }
  int pair = 0;
  for (const ColumnRole role : read) pair += role == ColumnRole::kEsperanto || role == ColumnRole::kGerman;
  if (pair != 2) return "name the Esperanto column (eo) and the German column (de)";
  roles = read;
  return "";
}
