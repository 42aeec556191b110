// XML read with expat, and refused where it was made to harm: a document
// that declares entities (whose expansion, "billion laughs", fills the
// memory, or that name files and addresses outside) is not read at all, no
// external part is ever fetched, and elements nest at most kDeepestXml deep.
// What the readers of KVTML and spreadsheets see is the start and end of
// each element, with its attributes, and the text between.
#ifndef NELVAS_TOOL_FORMATS_XML_READING_H_
#define NELVAS_TOOL_FORMATS_XML_READING_H_

#include <string>
#include <string_view>
#include <vector>

// Deeper than any vocabulary or sheet nests its elements.
constexpr size_t kDeepestXml = 256;

// What a reader of one kind of document is told, element by element. The
// names are as the document writes them, with their namespace prefix.
struct XmlReader {
  void* State;  // the reader's own
  // An element starts; `attributes` holds name, value, name, value, ...
  void (*Start)(void* state, std::string_view name, const char** attributes);
  // It ends.
  void (*End)(void* state, std::string_view name);
  // Text within the element open now (in pieces: a reader joins them).
  void (*Text)(void* state, std::string_view text);
};

// Reads the XML document `bytes` through `reader`; empty when it was read
// whole, else why it was refused or where it is malformed.
std::string ReadXml(std::string_view bytes, const XmlReader& reader);

// The value of attribute `name` among expat's `attributes`, nullptr when absent.
const char* AttributeOf(const char** attributes, std::string_view name);

// A name without its namespace prefix: "table:table-cell" is "table-cell".
std::string_view LocalName(std::string_view name);

// The value of the attribute whose local name is `name`, nullptr when absent.
const char* LocalAttributeOf(const char** attributes, std::string_view name);

#endif  // NELVAS_TOOL_FORMATS_XML_READING_H_
