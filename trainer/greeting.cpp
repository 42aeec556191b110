#include "trainer/greeting.h"

#include "console/screen.h"
#include "trainer/level_statistics.h"
#include "shell/prompts.h"

namespace {

// One row of the greeting: its text and the blanks before it. Rows not
// listed are blank.
struct GreetingText {
  int Row;             // 1..23
  int LeadingBlanks;   // blanks before the text
  const char* Text;    // code page 437: "\xA3" is u with breve, "\xE1" is sharp s
};

constexpr GreetingText kGreeting[] = {
    {1, 27, "Saluton kara samideano !"},
    {4, 1, "Mi estas via nova ESPERANTO-Repetitoro, kiu neniam perdos sian nervojn."},
    {6, 1, "Mia patro, Lenno Kestel, opiniis, ke estas optima lerni kun komputilo."},
    {8, 1, "Pardonu, ke mi skribas la signon ^ anta\xA3, anstata\xA3 super la konsonanto,"},
    {10, 1, "sed la konstruktistoj de komputilo-alfabeto ne pensis al ESPERANTO."},
    {13, 23, "Hallo liebe Gleichgesinnte !"},
    {15, 1, "Ich bin dein neuer ESPERANTO-Repetitor, der nie seine Nerven verlieren wird."},
    {17, 1, "Mein Vater, Lenno Kestel, dachte, da\xE1 es optimal ist mit dem Computer zu"},
    {19, 1, "lernen. Verzeihe, da\xE1 ich das Zeichen ^ vor, statt auf den Konsonanten"},
    {21, 1, "schreibe, aber die Entwickler des Computer-Zeichensatzes dachten nicht an"},
    {23, 1, "ESPERANTO."},
};

}  // namespace

std::string GreetingRow(int row) {
  std::string text;
  for (const GreetingText& line : kGreeting) {
    if (line.Row == row) text = std::string(line.LeadingBlanks, ' ') + line.Text;
  }
  text.resize(kGreetingWidth, ' ');
  return text;
}

void ShowGreeting() {
  ClearWindow();
  for (int row = 1; row <= kGreetingRows; ++row) {
    WriteText(GreetingRow(row));
    EndLine();
  }
  // The greeting stays on screen while a large table is counted.
  PresentScreen();
  CountLevels();
  WaitForKey();
}
