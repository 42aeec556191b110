/*
 * Compares the notice for terminals below 80 x 25 with the advice expected for several sizes, in
 * Esperanto and German. The returned string is cut at each CR LF, so the layout of the lines is
 * checked along with their words, and a second test searches the same notice for the formal German
 * pronoun. The tests share no state: a column and a row count go in, and only the string that
 * comes back is judged.
 */
#include "console/small_window_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only the pair CR LF ends a line; a bare LF would stay inside one and fail the comparison. The
  // step of 2 passes over both characters.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  // What follows the last CR LF is a line too, even when empty. A notice that ended in CR LF would
  // therefore give one entry more than the lists below.
  lines.push_back(text.substr(start));
  return lines;
}

// The advice names what is short and keeps what is not: at 79 x 30 it asks
// for columns, never for rows.
TEST(SmallWindowNoticeTest, AdviceNamesWhatIsShort) {
  struct Case {
    int Columns;
    int Rows;
    std::vector<std::string> Lines;
  };
  // The resize line takes rows first and never shrinks a side: 79 x 30 gives 30 80, and 132 x 24
  // gives 25 132.
  const Case cases[] = {
      {80, 24,
       {"Fenestro tro malgranda:", "necesas 80 x 25,", "nun 80 x 24.", "",
        "Pligrandigu la fenestron ĝis 25 linioj, aŭ premu Ctrl-Z kaj tajpu:",
        "Vergrößere das Fenster auf 25 Zeilen oder drücke Ctrl-Z und tippe:", "    resize -s 25 80; fg",
        "En/in tmux:    Ctrl-B :set status off   aŭ/oder   Ctrl-B :resize-pane -y 25",
        "En/in screen:  Ctrl-A :height 25 80"}},
      {79, 30,
       {"Fenestro tro malgranda:", "necesas 80 x 25,", "nun 79 x 30.", "",
        "Pligrandigu la fenestron ĝis 80 kolumnoj, aŭ premu Ctrl-Z kaj tajpu:",
        "Vergrößere das Fenster auf 80 Spalten oder drücke Ctrl-Z und tippe:", "    resize -s 30 80; fg",
        "En/in tmux:    Ctrl-B :resize-pane -x 80", "En/in screen:  Ctrl-A :width 80"}},
      {60, 20,
       {"Fenestro tro malgranda:", "necesas 80 x 25,", "nun 60 x 20.", "",
        "Pligrandigu la fenestron ĝis 80 kolumnoj kaj 25 linioj, aŭ premu Ctrl-Z kaj tajpu:",
        "Vergrößere das Fenster auf 80 Spalten und 25 Zeilen oder drücke Ctrl-Z und tippe:",
        "    resize -s 25 80; fg", "En/in tmux:    Ctrl-B :resize-pane -x 80 -y 25",
        "En/in screen:  Ctrl-A :height 25 80"}},
      {132, 24,  // a wide window keeps its width
       {"Fenestro tro malgranda:", "necesas 80 x 25,", "nun 132 x 24.", "",
        "Pligrandigu la fenestron ĝis 25 linioj, aŭ premu Ctrl-Z kaj tajpu:",
        "Vergrößere das Fenster auf 25 Zeilen oder drücke Ctrl-Z und tippe:", "    resize -s 25 132; fg",
        "En/in tmux:    Ctrl-B :set status off   aŭ/oder   Ctrl-B :resize-pane -y 25",
        "En/in screen:  Ctrl-A :height 25 80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Rows));
    EXPECT_EQ(LinesOf(SmallWindowNotice(c.Columns, c.Rows)), c.Lines);
  }
}

// One form of address, the greeting's "du": no "Sie" anywhere.
TEST(SmallWindowNoticeTest, GermanAdviceSaysDu) {
  for (const auto& [columns, rows] : {std::pair{80, 24}, {79, 30}, {40, 10}}) {
    const std::string notice = SmallWindowNotice(columns, rows);
    EXPECT_EQ(notice.find("Sie "), std::string::npos) << notice;
  }
}

}  // namespace
