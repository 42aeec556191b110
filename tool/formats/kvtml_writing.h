// KVTML 2 written, for Parley and KWordQuiz to open (kvtml_document.h shows
// the layout): two identifiers, Esperanto (eo) with id 0 and German (de)
// with id 1, then one entry per pair, each translation with its grade,
// the level of asking for it: the Esperanto translation's is F12 (German to
// Esperanto), the German one's F21. KVTML's grades go from 0 to 7; levels 8
// and 9 are written as they are, which import reads back, and Parley and
// KWordQuiz take as 7.
#ifndef NELVAS_TOOL_FORMATS_KVTML_WRITING_H_
#define NELVAS_TOOL_FORMATS_KVTML_WRITING_H_

#include <string>
#include <string_view>

// The XML declaration, the document type and the identifiers, up to <entries>.
void AppendKvtmlHead(std::string& out, std::string_view title);

// One entry: its number (from 0), the two words in UTF-8, and the grades
// of the two translations, -1 for none.
void AppendKvtmlEntry(std::string& out, long number, std::string_view esperanto, std::string_view german,
                      int esperanto_grade, int german_grade);

// The end of the entries and of the document.
void AppendKvtmlTail(std::string& out);

// `text` with what XML reserves written as references; control characters
// that XML 1.0 cannot hold become U+FFFD.
void AppendXmlEscaped(std::string& out, std::string_view text);

#endif  // NELVAS_TOOL_FORMATS_KVTML_WRITING_H_
