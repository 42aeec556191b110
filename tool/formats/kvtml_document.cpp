/*
 * Builds a KvtmlDocument from the events of an XML reader, without keeping a tree. OnStart pushes
 * the element's name and adds an empty record or raises a count; OnText gathers text; OnEnd lets
 * TakeText store that text in the newest record and then pops the name. The handlers share one
 * KvtmlReading, whose stack of open names decides what an element means, so the same tag elsewhere
 * is ignored.
 */
#include "tool/formats/kvtml_document.h"

#include <cstdlib>

#include "tool/formats/xml_reading.h"

namespace {

// Where the reading stands in the document.
struct KvtmlReading {
  KvtmlDocument Document;           // what is read so far
  std::vector<std::string> Open;    // the names of the elements open now, the root first
  std::string Text;                 // the text of the innermost element, joined from its pieces
};

// Depth 0 is the root, so depth 1 asks which of the root's children the reading is in.
bool OpenWithin(const KvtmlReading& reading, size_t depth, std::string_view name) {
  return reading.Open.size() > depth && reading.Open[depth] == name;
}

// The element open now is `name`, inside `parent`.
bool At(const KvtmlReading& reading, std::string_view parent, std::string_view name) {
  const size_t n = reading.Open.size();
  return n >= 2 && reading.Open[n - 1] == name && reading.Open[n - 2] == parent;
}

// Returns `otherwise` unless the whole text is a number from 0 to 999999, blanks around it
// allowed: "12 " gives 12, while "12a", "-3" and "1000000" give `otherwise`. A number too large
// for long is clamped by strtol and fails the range too.
int NumberOf(const char* text, int otherwise) {
  if (text == nullptr || *text == '\0') return otherwise;
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  return *end == '\0' && number >= 0 && number < 1000000 ? int(number) : otherwise;
}

// The newest translation of the newest entry, or null when there is none. The pointer holds only
// until another entry or translation is added.
KvtmlTranslation* OpenTranslation(KvtmlReading& reading) {
  if (reading.Document.Entries.empty() || reading.Document.Entries.back().Translations.empty()) return nullptr;
  return &reading.Document.Entries.back().Translations.back();
}

void OnStart(void* state, std::string_view name, const char** attributes) {
  KvtmlReading& reading = *static_cast<KvtmlReading*>(state);
  reading.Open.emplace_back(name);
  // Text before a child element is dropped here, and the child's own at its end, so
  // <text>a<b>c</b>d</text> yields "d".
  reading.Text.clear();
  KvtmlDocument& document = reading.Document;
  const bool in_entries = OpenWithin(reading, 1, "entries");
  if (At(reading, "identifiers", "identifier")) {
    document.Identifiers.push_back({NumberOf(AttributeOf(attributes, "id"), -1), "", ""});
  } else if (in_entries && At(reading, "entries", "entry")) {
    // The parent must be "entries" itself: an entry listed inside a lesson's container adds
    // nothing.
    document.Entries.emplace_back();
  } else if (in_entries && At(reading, "entry", "translation") && !document.Entries.empty()) {
    document.Entries.back().Translations.push_back({NumberOf(AttributeOf(attributes, "id"), -1), "", {}});
  } else if (in_entries && At(reading, "translation", "grade")) {
    if (KvtmlTranslation* translation = OpenTranslation(reading)) {
      KvtmlGrade grade;
      grade.FromId = NumberOf(AttributeOf(attributes, "fromid"), -1);
      translation->Grades.push_back(grade);
    }
  } else if (in_entries && At(reading, "translation", "comment")) {
    ++document.Comments;
  } else if (in_entries && (At(reading, "translation", "image") || At(reading, "translation", "sound"))) {
    // Sounds are counted together with images.
    ++document.Images;
  } else if (OpenWithin(reading, 1, "lessons") && name == "container") {
    // Nested containers count one by one, at whatever depth under "lessons".
    ++document.Lessons;
  }
}

// The text of an element that ended, into the field it fills.
void TakeText(KvtmlReading& reading) {
  KvtmlDocument& document = reading.Document;
  if (At(reading, "identifier", "name") && !document.Identifiers.empty()) {
    document.Identifiers.back().Name = reading.Text;
  } else if (At(reading, "identifier", "locale") && !document.Identifiers.empty()) {
    document.Identifiers.back().Locale = reading.Text;
  } else if (!OpenWithin(reading, 1, "entries")) {
    return;
  } else if (At(reading, "translation", "text")) {
    if (KvtmlTranslation* translation = OpenTranslation(reading)) translation->Text = reading.Text;
  } else if (reading.Open.size() >= 2 && reading.Open[reading.Open.size() - 2] == "grade") {
    KvtmlTranslation* translation = OpenTranslation(reading);
    if (translation == nullptr || translation->Grades.empty()) return;
    KvtmlGrade& grade = translation->Grades.back();
    const std::string& name = reading.Open.back();
    // A missing or unreadable grade becomes -1, which keeps it apart from a real grade 0; the
    // counts fall back to 0.
    if (name == "currentgrade") grade.Grade = NumberOf(reading.Text.c_str(), -1);
    else if (name == "count") grade.Count = NumberOf(reading.Text.c_str(), 0);
    else if (name == "errorcount") grade.ErrorCount = NumberOf(reading.Text.c_str(), 0);
    else if (name == "date") grade.Date = reading.Text;
  }
}

void OnEnd(void* state, std::string_view) {
  KvtmlReading& reading = *static_cast<KvtmlReading*>(state);
  // TakeText has to run before the pop, since it finds the ending element at the top of the stack.
  TakeText(reading);
  reading.Text.clear();
  reading.Open.pop_back();
}

void OnText(void* state, std::string_view text) {
  KvtmlReading& reading = *static_cast<KvtmlReading*>(state);
  reading.Text += text;
}

}  // namespace

KvtmlDocument ReadKvtmlDocument(std::string_view bytes) {
  KvtmlReading reading;
  const XmlReader reader{&reading, OnStart, OnEnd, OnText};
  std::string problem = ReadXml(bytes, reader);
  // Well-formed XML with neither languages nor entries is refused; either one alone is enough.
  if (problem.empty() && (reading.Document.Identifiers.empty() && reading.Document.Entries.empty())) {
    problem = "it names no languages and holds no entries";
  }
  KvtmlDocument document = std::move(reading.Document);
  // A failure discards everything read so far and leaves the problem alone.
  if (!problem.empty()) document = KvtmlDocument{{}, {}, 0, 0, 0, problem};
  return document;
}
