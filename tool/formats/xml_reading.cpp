/*
 * Runs expat over a whole document in memory and passes its elements and text to the reader's
 * three handlers. The state of one reading lives on the stack of ReadXml and reaches expat's
 * callbacks as user data. A callback that refuses the document notes the reason and stops the
 * parser, and ReadXml returns that reason, or expat's own error, or an empty string. The attribute
 * and name helpers serve those handlers, which get names with their prefixes as written.
 */
#include "tool/formats/xml_reading.h"

#include <climits>

#include "tool/formats/format_libraries.h"

namespace {

// What one reading keeps beside expat's parser.
struct Reading {
  const ExpatCalls* Expat;    // expat's calls, loaded on the first reading
  XML_Parser Parser;          // the parser, stopped when something is refused
  const XmlReader* Reader;    // whom the elements are told to
  size_t Depth = 0;           // elements open now
  std::string Refusal;        // why the document was refused, empty while it is not
};

void Refuse(Reading& reading, std::string refusal) {
  // The first reason is kept, as a callback may still come after the stop.
  if (reading.Refusal.empty()) reading.Refusal = std::move(refusal);
  // XML_FALSE makes the stop final, so the parse call returns with an error status.
  reading.Expat->StopParser(reading.Parser, XML_FALSE);
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  Reading& reading = *static_cast<Reading*>(data);
  if (++reading.Depth > kDeepestXml) {
    Refuse(reading, "its elements nest more than " + std::to_string(kDeepestXml) + " deep");
    return;
  }
  reading.Reader->Start(reading.Reader->State, name, attributes);
}

void OnEnd(void* data, const XML_Char* name) {
  Reading& reading = *static_cast<Reading*>(data);
  --reading.Depth;
  reading.Reader->End(reading.Reader->State, name);
}

void OnText(void* data, const XML_Char* text, int length) {
  Reading& reading = *static_cast<Reading*>(data);
  // Expat's text has no terminating zero, hence the length. One stretch of text may arrive in
  // several pieces, so a reader has to append them.
  reading.Reader->Text(reading.Reader->State, std::string_view(text, size_t(length)));
}

// Any entity declaration ends the reading: no vocabulary or sheet needs
// one, and they are how XML is made to expand or to reach outside.
void OnEntityDeclaration(void* data, const XML_Char* name, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char* system_id, const XML_Char*, const XML_Char*) {
  Reading& reading = *static_cast<Reading*>(data);
  Refuse(reading, std::string("it declares the entity ") + name +
                      (system_id != nullptr ? std::string(", which refers outside it to ") + system_id
                                            : std::string(", and XML that declares entities is not read")) +
                      " (entities that expand or reach outside are how XML is made to harm)");
}

}  // namespace

std::string ReadXml(std::string_view bytes, const XmlReader& reader) {
  // Expat takes the length as an int, and the cast below would not hold a larger size.
  if (bytes.size() > size_t(INT_MAX)) return "it is larger than 2 GB";
  std::string missing;
  const ExpatCalls* expat = LoadExpat(missing);
  if (expat == nullptr) return missing;
  // This parser does not resolve namespaces, so "text:p" arrives with its prefix and LocalName has
  // work to do.
  XML_Parser parser = expat->ParserCreate(nullptr);
  if (parser == nullptr) return "expat could not start";
  Reading reading{expat, parser, &reader, 0, {}};
  expat->SetUserData(parser, &reading);
  expat->SetElementHandler(parser, OnStart, OnEnd);
  expat->SetCharacterDataHandler(parser, OnText);
  expat->SetEntityDeclHandler(parser, OnEntityDeclaration);
  expat->SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const XML_Status status = expat->Parse(parser, bytes.data(), int(bytes.size()), XML_TRUE);
  // The refusal goes before the status, because a stopped parser also reports an error, and its
  // message would hide the real reason.
  std::string problem = reading.Refusal;
  if (problem.empty() && status != XML_STATUS_OK) {
    problem = std::string("it is not well-formed XML: ") + expat->ErrorString(expat->GetErrorCode(parser)) +
              " at line " + std::to_string(expat->GetCurrentLineNumber(parser));
  }
  // The parser is freed after the error code and line have been taken from it.
  expat->ParserFree(parser);
  return problem;
}

const char* AttributeOf(const char** attributes, std::string_view name) {
  // Names and values alternate and a null ends the list, so names stand at even places.
  for (size_t k = 0; attributes[k] != nullptr; k += 2) {
    if (name == attributes[k]) return attributes[k + 1];
  }
  return nullptr;
}

std::string_view LocalName(std::string_view name) {
  // Without a colon the whole name is returned; otherwise "table:table-row" gives "table-row". The
  // result is a view into the name passed in and must not outlive it.
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* LocalAttributeOf(const char** attributes, std::string_view name) {
  for (size_t k = 0; attributes[k] != nullptr; k += 2) {
    // The first match wins, whatever its prefix: "id" finds "r:id" as well as a plain "id", but
    // not "sheetId".
    if (LocalName(attributes[k]) == name) return attributes[k + 1];
  }
  return nullptr;
}
