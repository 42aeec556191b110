// How a whole list is judged: its separator, its statements and header
// line, HTML, and which column is what.
#include "tool/lists/list_dialect.h"

#include <gtest/gtest.h>

namespace {

// The lines as the list reading holds them: views into the text of the list.
std::vector<std::string_view> ViewsOf(const std::vector<std::string>& lines) {
  // The views own nothing: the strings in `lines` must outlive them and must not be changed while
  // they are in use.
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

using Role = ColumnRole;

// The roles by place when nothing in the list says otherwise. A header that names just the two
// languages in this order leads to the same four, so levels after them are still read. Defined
// before kDialectCases because its rows copy it during initialization.
const std::vector<Role> kPlain = {Role::kEsperanto, Role::kGerman, Role::kLevelDE, Role::kLevelED};

// Everything after Lines is what DecideDialect must find out from them with no choice made by the
// user.
struct DialectCase {
  const char* Name;                // what the case shows
  std::vector<std::string> Lines;  // the list, decoded, without line ends
  char Separator;                  // decided
  // Counted from 0 over all lines, blank ones, comments and statements included: two blank lines
  // and "sep=," give 3.
  size_t FirstPairLine;            // index of the first line that may hold a pair
  bool Html;                       // whether fields are HTML
  bool OwnExport;                  // whether the header line is export's own
  // The number of roles counts too, since the whole vector is compared: two roles mean that no
  // level columns are expected.
  std::vector<Role> Columns;       // the columns' roles
};

// Separators inside quotes do not count, and a stated one beats any count. Otherwise the one held
// by more lines wins: with "ĉevalo;das Pferd, der Gaul" first, the semicolon is in three lines and
// the comma in one. If both are in equally many, the one that ends the first field decides, so
// "hundo,Hund; Köter" and "kato,Katze; Mieze" are a comma list. Columns that flash-card statements
// give another use are set aside, and the words take the next free places: with the guid in 1 and
// the note type in 2, Esperanto is column 3 and German 4.
const DialectCase kDialectCases[] = {
    {"tab", {"hundo\tder Hund"}, '\t', 0, false, false, kPlain},
    {"comma", {"hundo,der Hund"}, ',', 0, false, false, kPlain},
    {"semicolon", {"hundo;der Hund"}, ';', 0, false, false, kPlain},
    {"semicolon inside quotes", {"\"a;b\",c"}, ',', 0, false, false, kPlain},
    {"comma inside quotes", {"\"a,b\";c"}, ';', 0, false, false, kPlain},
    {"one word", {"hundo"}, ',', 0, false, false, kPlain},
    {"first line holds both, the semicolon first",
     {"\xC4\x89" "evalo;das Pferd, der Gaul", "hundo;der Hund", "kato;die Katze"}, ';', 0, false, false, kPlain},
    {"one line holds both, ending the first field decides", {"Esperanto;Deutsch,x"}, ';', 0, false, false, kPlain},
    {"semicolons inside fields of a comma list", {"hundo,Hund; K\xC3\xB6ter", "kato,Katze", "b,c"}, ',', 0, false,
     false, kPlain},
    {"every line holds both: the one that ends the first field",
     {"hundo,Hund; K\xC3\xB6ter", "kato,Katze; Mieze"}, ',', 0, false, false, kPlain},
    {"sep= statement", {"sep=;", "a,b;c", "d,e;f"}, ';', 1, false, false, kPlain},
    {"quoted sep= statement", {"\"sep=|\"", "a|b"}, '|', 1, false, false, kPlain},
    {"header line", {"Esperanto,Deutsch", "hundo,der Hund"}, ',', 1, false, false, kPlain},
    {"header line of a table saved by a spreadsheet",
     {"\"F1,C,40\",\"F2,C,40\",\"F12,N,1,0\",\"F21,N,1,0\"", "hundo,der Hund,1,1"}, ',', 1, false, false, kPlain},
    {"the same header with semicolons, unquoted", {"F1,C,40;F2,C,40;F12,N,1,0;F21,N,1,0", "hundo;der Hund;1;1"},
     ';', 1, false, false, kPlain},
    {"export's own header line",
     {"Esperanto,Deutsch,D->E,E->D", ",,1,1", "<b>,&amp;,1,1,*"},
     ',',
     1,
     false,
     true,
     {Role::kEsperanto, Role::kGerman, Role::kLevelDE, Role::kLevelED, Role::kDeletion}},
    {"flash-card statements",
     {"#separator:tab", "#html:true", "#tags column:3", "hundo\tder Hund\tbestoj"},
     '\t',
     3,
     true,
     false,
     {Role::kEsperanto, Role::kGerman, Role::kIgnored}},
    {"flash-card guid and note type first",
     {"#separator:Semicolon", "#html:false", "#guid column:1", "#notetype column:2", "x;Basic;hundo;<b>Hund</b>"},
     ';',
     4,
     false,
     false,
     {Role::kIgnored, Role::kIgnored, Role::kEsperanto, Role::kGerman}},
    {"tab list whose words hold quotes", {"la 5\" tabulo\tdas Brett", "a;b\tc;d"}, '\t', 0, false, false,
     kPlain},
    {"header line with a column import does not know", {"Esperanto;Deutsch;Beispiel", "hundo;der Hund;x"}, ';', 1,
     false, false, {Role::kEsperanto, Role::kGerman, Role::kIgnored}},
    {"HTML without a statement", {"hundo\tder Hund<br>die H\xC3\xBCndin"}, '\t', 0, true, false, kPlain},
    {"a comment with a colon is no statement", {"# vortoj: bestoj", "hundo,der Hund,2"}, ',', 1, false, false,
     kPlain},
    {"blank lines before the statements", {"", "\r", "sep=,", "a;b,c"}, ',', 3, false, false, kPlain},
    {"sep= saved again with the empty columns of the other rows", {"sep=;;;", "a,b;c;1;1"}, ';', 1, false, false,
     kPlain},
    {"sep= saved again with commas", {"\"sep=;\",,,", "a;b,c,1,1"}, ',', 1, false, false, kPlain},
    {"sep= followed by text is a line", {"sep=;x", "a;b"}, ';', 0, false, false, kPlain},
    {"header line naming German first", {"Deutsch,Esperanto", "der Hund,hundo,2"}, ',', 1, false, false,
     {Role::kGerman, Role::kEsperanto, Role::kLevelDE, Role::kLevelED}},
    {"header line naming the levels", {"E->D;de;eo", "2;der Hund;hundo"}, ';', 1, false, false,
     {Role::kLevelED, Role::kGerman, Role::kEsperanto, Role::kIgnored}},
    {"flash-card sides", {"Back\tFront", "der Hund\thundo"}, '\t', 1, false, false,
     {Role::kGerman, Role::kEsperanto, Role::kLevelDE, Role::kLevelED}},
    {"export's header saved again with an empty column",
     {"Esperanto,Deutsch,D->E,E->D,", ",,1,1,", "hundo,der Hund,1,1,*"},
     ',',
     1,
     false,
     true,
     {Role::kEsperanto, Role::kGerman, Role::kLevelDE, Role::kLevelED, Role::kDeletion}},
    {"flash-card statement naming the columns",
     {"#separator:tab", "#columns:Back\tFront\tTags", "der Hund\thundo\tbestoj"},
     '\t',
     2,
     false,
     false,
     {Role::kGerman, Role::kEsperanto, Role::kIgnored}},
    {"flash-card names that name no language leave the places",
     {"#separator:tab", "#columns:Kanji\tMeaning", "hundo\tder Hund"},
     '\t',
     2,
     false,
     false,
     {Role::kEsperanto, Role::kGerman}},
};

TEST(ListDialectTest, DecidesFromTheWholeList) {
  for (const DialectCase& c : kDialectCases) {
    SCOPED_TRACE(c.Name);
    // With empty choices the list alone decides, so each row tests the judgement and not a preset.
    const ListDialect dialect = DecideDialect(ViewsOf(c.Lines), DialectChoices{});
    EXPECT_EQ(dialect.Separator, c.Separator);
    EXPECT_EQ(dialect.FirstPairLine, c.FirstPairLine);
    EXPECT_EQ(dialect.Html, c.Html);
    // Depends on the header line, and it brings the fifth role, kDeletion, with it. A list with
    // the same two languages but without the level names, such as "Esperanto,Deutsch", is not
    // taken for an export.
    EXPECT_EQ(dialect.OwnExport, c.OwnExport);
    EXPECT_EQ(dialect.Columns, c.Columns);
    // No row may report a problem, not even the list of a single word, for which the comma is
    // assumed.
    EXPECT_EQ(dialect.Problem, "");
  }
}

// A long list whose first lines lean one way: the separator held by most
// lines wins even where they all come last, by one line or by a tie's rule.
TEST(ListDialectTest, TheLastLinesOfALongListCountToo) {
  // The counts lie close together on purpose, so that a judgement based on a part of the list
  // would give another answer.
  struct Case {
    const char* Name;     // what the case shows
    size_t CommaLines;    // lines "hundo,Hund" first
    size_t OtherLines;    // then lines "kato;Katze"
    char Separator;       // decided
  };
  // In the first row the last line alone tips the balance, 601 to 600. Looking at the first 1000
  // lines would count 600 commas against 400 semicolons and choose the comma. In the full tie,
  // ending the first field cannot decide either, as each separator does so in 600 lines, and the
  // fixed order puts the semicolon first.
  const Case cases[] = {
      {"the later separator by one line", 600, 601, ';'},
      {"the earlier separator by one line", 601, 600, ','},
      {"a full tie: the semicolon before the comma", 600, 600, ';'},
      {"the later separator alone at the end", 2000, 2001, ';'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines(c.CommaLines, "hundo,Hund");
    // Appended after all the comma lines, so the other separator is not seen until late in the
    // list.
    lines.insert(lines.end(), c.OtherLines, "kato;Katze");
    EXPECT_EQ(DecideDialect(ViewsOf(lines), DialectChoices{}).Separator, c.Separator);
  }
}

// The list argues for the other answer twice: it states ";" and its pair line would also split
// there. The choices must still win, for the separator as well as for the columns.
TEST(ListDialectTest, TheCommandLineDecidesBeforeTheList) {
  DialectChoices choices;
  choices.Separator = ',';
  choices.Columns = {Role::kGerman, Role::kEsperanto};
  // The views refer to string literals, which last for the whole program, so no vector of strings
  // is needed to hold them.
  const ListDialect dialect = DecideDialect({"sep=;", "der Hund,hundo;x"}, choices);
  EXPECT_EQ(dialect.Separator, ',');
  EXPECT_EQ(dialect.Columns, choices.Columns);
  // Lets later code tell columns set by the user from columns that were found in the list, even
  // where both are the same.
  EXPECT_TRUE(dialect.ColumnsChosen);
}

// A disagreement is a message and not a problem: the columns are read as chosen in each case. It
// arises when the names put a chosen column elsewhere. An additional ignored column at the end,
// "Tags" in the second case, moves nothing and is not reported; the same name in front shifts both
// languages by one place and is.
TEST(ListDialectTest, NamesOfTheListThatDisagreeWithTheCommandLineAreReported) {
  DialectChoices choices;
  choices.Columns = {Role::kEsperanto, Role::kGerman};
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"Esperanto,Deutsch", "hundo,der Hund"}, ""},
      {{"Esperanto,Deutsch,Tags", "hundo,der Hund,x"}, ""},
      {{"hundo,der Hund"}, ""},
      {{"Deutsch,Esperanto", "der Hund,hundo"},
       "the header line names the columns de,eo, --columns says eo,de; the columns were read as --columns says"},
      {{"#columns:Tags,Front,Back", "x,hundo,der Hund"},
       "the statement #columns: names the columns -,eo,de, --columns says eo,de; the columns were read as "
       "--columns says"},
  };
  for (const auto& [lines, disagreement] : cases) {
    SCOPED_TRACE(lines[0]);
    const ListDialect dialect = DecideDialect(ViewsOf(lines), choices);
    // Has to hold with and without a disagreement, so the names in the list never replace the
    // choice.
    EXPECT_EQ(dialect.Columns, choices.Columns);
    EXPECT_EQ(dialect.ColumnsDisagreement, disagreement);
  }
}

// The message repeats the name in quotes and as the list spells it, so that the user can find the
// statement.
TEST(ListDialectTest, AnUnknownStatedSeparatorIsAProblem) {
  const ListDialect dialect = DecideDialect({"#separator:Space", "hundo der-Hund"}, DialectChoices{});
  EXPECT_NE(dialect.Problem.find("\"Space\""), std::string::npos) << dialect.Problem;
}

// A separator may be given by its name, in any case, or as the character itself. Two characters,
// an empty text and the name "space" are refused.
TEST(ListDialectTest, ReadsSeparatorNames) {
  const std::pair<const char*, char> cases[] = {{"tab", '\t'}, {"Tab", '\t'}, {"\t", '\t'},      {"comma", ','},
                                                {",", ','},    {";", ';'},   {"SEMICOLON", ';'}, {"pipe", '|'},
                                                {"colon", ':'}};
  for (const auto& [name, separator] : cases) {
    SCOPED_TRACE(name);
    // Zero is none of the separators, so a call that returns true but does not set its result
    // fails the comparison.
    char read = 0;
    EXPECT_TRUE(ReadSeparatorName(name, read));
    EXPECT_EQ(read, separator);
  }
  char read = 0;
  EXPECT_FALSE(ReadSeparatorName("space", read));
  EXPECT_FALSE(ReadSeparatorName(";;", read));
  EXPECT_FALSE(ReadSeparatorName("", read));
}

// The function returns the problem, empty when the text is good. Both languages have to be named,
// the levels may be missing, and "-" holds the place of a column to pass over. An empty text is
// read as one column with an empty name, hence the message about "".
TEST(ListDialectTest, ReadsColumnRoles) {
  std::vector<Role> roles;
  EXPECT_EQ(ReadColumnRoles("-,DE,eo,F21", roles), "");
  EXPECT_EQ(roles, (std::vector<Role>{Role::kIgnored, Role::kGerman, Role::kEsperanto, Role::kLevelED}));
  const std::pair<const char*, const char*> wrong[] = {
      {"eo", "name the Esperanto column"}, {"eo,de,eo", "named twice"}, {"eo,de,tags", "\"tags\" is none of"},
      {"", "\"\" is none of"}};
  for (const auto& [text, problem] : wrong) {
    SCOPED_TRACE(text);
    // roles is shared by the rows and still holds earlier roles; its content after a problem is
    // not part of what is tested.
    const std::string said = ReadColumnRoles(text, roles);
    EXPECT_NE(said.find(problem), std::string::npos) << said;
  }
}

// Blanks before the "#" are allowed, but a quote before it makes the line a pair. That is how a
// word such as "#1" can be written to a list and read back.
TEST(ListDialectTest, CommentLines) {
  EXPECT_TRUE(IsCommentLine("#html:true"));
  EXPECT_TRUE(IsCommentLine("  # a note"));
  EXPECT_FALSE(IsCommentLine("\"#1\",eins"));
  EXPECT_FALSE(IsCommentLine(""));
}

}  // namespace
