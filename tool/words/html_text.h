// Words of flash-card lists, which keep their fields as HTML, as plain text.
//
// A flash-card program writes a card's field as it shows it: "der Hund<br>die
// Hündin", "<div>Haus</div><div>Heim</div>", "Bier&nbsp;&amp;&nbsp;Wein". A
// word in the table is one line of plain text, so lines of a field are
// joined with "; " and every other tag is dropped.
#ifndef NELVAS_TOOL_WORDS_HTML_TEXT_H_
#define NELVAS_TOOL_WORDS_HTML_TEXT_H_

#include <string>
#include <string_view>

// True when the text holds a tag or a character entity that flash-card
// programs write: <br>, <div>, <p>, <b>, <i>, <u>, <span ...>, <font ...>,
// their closing tags, or &name; and &#number; entities.
bool LooksLikeHtml(std::string_view text);

// The text with line-breaking tags (<br>, <div>, </div>, <p>, </p>, <li>)
// turned into "; " between pieces of text, other tags dropped, entities
// decoded (an unknown one stays as written), and runs of blanks made one.
// Comments (<!-- ... -->) and the sound references of flash cards
// ("[sound:hundo.mp3]") are no part of a word: they go, and `dropped`
// counts them.
std::string PlainTextOfHtml(std::string_view html, int& dropped);

#endif  // NELVAS_TOOL_WORDS_HTML_TEXT_H_
