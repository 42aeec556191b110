#include "console/small_window_notice.h"

#include <algorithm>

#include "console/screen.h"

namespace {

// What is short, in the words of the advice.
struct Shortage {
  const char* Esperanto;  // after "ĝis"
  const char* German;     // after "auf"
  std::string Tmux;       // the tmux commands that help
  std::string Screen;     // the screen command that helps
};

Shortage ShortageOf(bool columns_short, bool rows_short) {
  if (columns_short && rows_short) {
    return {"80 kolumnoj kaj 25 linioj", "80 Spalten und 25 Zeilen", "Ctrl-B :resize-pane -x 80 -y 25",
            "Ctrl-A :height 25 80"};
  }
  if (columns_short) return {"80 kolumnoj", "80 Spalten", "Ctrl-B :resize-pane -x 80", "Ctrl-A :width 80"};
  return {"25 linioj", "25 Zeilen", "Ctrl-B :set status off   a\u016d/oder   Ctrl-B :resize-pane -y 25",
          "Ctrl-A :height 25 80"};
}

}  // namespace

std::string SmallWindowNotice(int columns, int rows) {
  const Shortage shortage = ShortageOf(columns < kScreenColumns, rows < kScreenRows);
  // resize sets both; what is large enough already stays as it is.
  const std::string resize = "resize -s " + std::to_string(std::max(rows, kScreenRows)) + " " +
                             std::to_string(std::max(columns, kScreenColumns)) + "; fg";
  return "Fenestro tro malgranda:\r\nnecesas 80 x 25,\r\nnun " + std::to_string(columns) + " x " +
         std::to_string(rows) + ".\r\n\r\n" +
         "Pligrandigu la fenestron \u011dis " + shortage.Esperanto + ", a\u016d premu Ctrl-Z kaj tajpu:\r\n" +
         "Vergr\u00f6\u00dfere das Fenster auf " + shortage.German + " oder dr\u00fccke Ctrl-Z und tippe:\r\n" +
         "    " + resize + "\r\n" +
         "En/in tmux:    " + shortage.Tmux + "\r\n" +
         "En/in screen:  " + shortage.Screen;
}
