/*
 * Builds the document as text, appended piece by piece to one string that the caller owns. Nothing
 * records how far the document has come, so the calls must be made in order: the head once, which
 * leaves the entries element open, then the entries, then the tail, which closes it. Words and
 * title pass through the escaping on their way in, while the markup around them is appended as it
 * stands.
 */
#include "tool/formats/kvtml_writing.h"

namespace {

void AppendTranslation(std::string& out, int id, std::string_view text, int grade) {
  out += "      <translation id=\"";
  // One character is written, so an id must lie between 0 and 9; the calls here pass 0 and 1.
  out += char('0' + id);
  out += "\">\n        <text>";
  AppendXmlEscaped(out, text);
  out += "</text>\n";
  // Grade 0 is a grade and is written; a negative one leaves out the whole element.
  if (grade >= 0) {
    out += "        <grade>\n          <pregrade>0</pregrade>\n          <currentgrade>";
    out += std::to_string(grade);
    out += "</currentgrade>\n          <count>0</count>\n          <errorcount>0</errorcount>\n        </grade>\n";
  }
  out += "      </translation>\n";
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      default:
        // The cast matters where char is signed: the bytes of UTF-8 letters from 0x80 on would be
        // negative, hence below 0x20, and "ĉ" would turn into two replacement characters.
        if (static_cast<unsigned char>(c) < 0x20) out += "\xEF\xBF\xBD";
        else out += c;
    }
  }
}

void AppendKvtmlHead(std::string& out, std::string_view title) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"http://edu.kde.org/kvtml/kvtml2.dtd\">\n"
         "<kvtml version=\"2.0\">\n"
         "  <information>\n"
         "    <generator>nelvas-table</generator>\n"
         "    <title>";
  AppendXmlEscaped(out, title);
  out += "</title>\n"
         "  </information>\n"
         "  <identifiers>\n"
         "    <identifier id=\"0\">\n      <name>Esperanto</name>\n      <locale>eo</locale>\n    </identifier>\n"
         "    <identifier id=\"1\">\n      <name>Deutsch</name>\n      <locale>de</locale>\n    </identifier>\n"
         "  </identifiers>\n"
         "  <entries>\n";
}

void AppendKvtmlEntry(std::string& out, long number, std::string_view esperanto, std::string_view german,
                      int esperanto_grade, int german_grade) {
  out += "    <entry id=\"";
  out += std::to_string(number);
  out += "\">\n";
  AppendTranslation(out, 0, esperanto, esperanto_grade);
  AppendTranslation(out, 1, german, german_grade);
  out += "    </entry>\n";
}

void AppendKvtmlTail(std::string& out) { out += "  </entries>\n</kvtml>\n"; }
