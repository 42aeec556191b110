#include "tool/words/html_text.h"

#include "text/ascii_case.h"
#include "text/code_page_437.h"

namespace {

// The entities flash-card programs write for letters of German and the
// signs that HTML must escape; numeric entities cover the rest.
struct NamedEntity {
  std::string_view Name;  // between "&" and ";"
  char32_t Character;     // what it stands for
};

constexpr NamedEntity kNamedEntities[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", ' '},      {"auml", 0x00E4},   {"ouml", 0x00F6},   {"uuml", 0x00FC},   {"Auml", 0x00C4},
    {"Ouml", 0x00D6},   {"Uuml", 0x00DC},   {"szlig", 0x00DF},  {"eacute", 0x00E9}, {"egrave", 0x00E8},
    {"aacute", 0x00E1}, {"agrave", 0x00E0}, {"ccedil", 0x00E7}, {"ntilde", 0x00F1}, {"shy", 0x00AD},
};

constexpr std::string_view kBreakingTags[] = {"br", "div", "p", "li", "tr"};
constexpr std::string_view kKnownTags[] = {"br", "div", "p", "li", "tr", "b", "i", "u", "span", "font", "em",
                                           "strong", "sup", "sub", "ul", "ol", "table", "td", "img", "a"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }


// The lower-case name of the tag that starts at `at` ("<" or "</" then letters).
std::string TagName(std::string_view text, size_t at) {
  size_t i = at + 1;
  if (i < text.size() && text[i] == '/') ++i;
  std::string name;
  while (i < text.size() && IsLetter(text[i])) name += LowerAscii(text[i++]);
  return name;
}

bool IsOneOf(const std::string& name, const std::string_view* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (name == names[i]) return true;
  }
  return false;
}

bool IsKnownTag(const std::string& name) { return IsOneOf(name, kKnownTags, std::size(kKnownTags)); }
bool IsBreakingTag(const std::string& name) { return IsOneOf(name, kBreakingTags, std::size(kBreakingTags)); }

// Decodes the entity at `at` ("&...;"): its character and length, or 0.
size_t ReadEntity(std::string_view text, size_t at, char32_t& character) {
  const size_t end = text.find(';', at);
  if (end == std::string_view::npos || end - at > 10) return 0;
  const std::string_view name = text.substr(at + 1, end - at - 1);
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    char32_t value = 0;
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    for (const char c : digits) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : hex && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f' ? LowerAscii(c) - 'a' + 10 : -1;
      if (digit < 0 || value > 0x10FFFF) return 0;
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    if (value == 0 || value > 0x10FFFF) return 0;
    character = value == 0xA0 ? U' ' : value;
    return end - at + 1;
  }
  for (const NamedEntity& entity : kNamedEntities) {
    if (name == entity.Name) {
      character = entity.Character;
      return end - at + 1;
    }
  }
  return 0;
}

// Appends a piece of text, a blank only between words and "; " for a line break.
struct PlainWriter {
  std::string Text;           // what is written so far
  bool PendingBlank = false;  // a blank waits for the next visible character
  bool PendingBreak = false;  // a line break waits for the next visible character

  void Visible(std::string_view piece) {
    if (!Text.empty() && PendingBreak) {
      Text += "; ";
    } else if (!Text.empty() && PendingBlank) {
      Text += ' ';
    }
    PendingBlank = PendingBreak = false;
    Text.append(piece);
  }
};

constexpr std::string_view kCommentStart = "<!--", kCommentEnd = "-->";
constexpr std::string_view kSoundStart = "[sound:";

// The length of the comment or sound reference at `at`, to its end; 0 when
// none starts there, or one does that never ends.
size_t DroppedPartAt(std::string_view html, size_t at) {
  const std::string_view rest = html.substr(at);
  const bool comment = rest.starts_with(kCommentStart);
  if (!comment && !rest.starts_with(kSoundStart)) return 0;
  const std::string_view end = comment ? kCommentEnd : "]";
  const size_t found = rest.find(end, comment ? kCommentStart.size() : kSoundStart.size());
  return found == std::string_view::npos ? 0 : found + end.size();
}

}  // namespace

bool LooksLikeHtml(std::string_view text) {
  for (size_t at = text.find_first_of("<&"); at != std::string_view::npos; at = text.find_first_of("<&", at + 1)) {
    char32_t character = 0;
    if (text[at] == '&' && ReadEntity(text, at, character) > 0) return true;
    if (text[at] == '<' && text.find('>', at) != std::string_view::npos && IsKnownTag(TagName(text, at))) return true;
  }
  return false;
}

std::string PlainTextOfHtml(std::string_view html, int& dropped) {
  PlainWriter out;
  size_t at = 0;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '<' || c == '[') {
      if (const size_t length = DroppedPartAt(html, at); length > 0) {
        ++dropped;
        at += length;
        continue;
      }
    }
    if (c == '<') {
      const size_t end = html.find('>', at);
      const std::string name = TagName(html, at);
      if (end != std::string_view::npos && !name.empty()) {
        if (IsBreakingTag(name)) out.PendingBreak = true;
        at = end + 1;
        continue;
      }
    }
    char32_t character = 0;
    if (c == '&') {
      if (const size_t length = ReadEntity(html, at, character); length > 0) {
        at += length;
        if (character == ' ') {
          out.PendingBlank = true;
        } else {
          std::string utf8;
          AppendUtf8(utf8, character);
          out.Visible(utf8);
        }
        continue;
      }
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      out.PendingBlank = true;
    } else {
      out.Visible(std::string_view(&html[at], 1));
    }
    ++at;
  }
  return out.Text;
}
