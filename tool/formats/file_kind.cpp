/*
 * Sorts an import file by content in two stages. FileKindOf looks at the first bytes alone and
 * tests fixed signatures before it tries XML, with text as the fallback; for a zip archive,
 * ArchiveKindOf then searches the directory for telling members, and unpacks one only to recognize
 * an OpenDocument spreadsheet.
 */
#include "tool/formats/file_kind.h"

#include <string>

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";
// The collections of an Anki package, the newest first.
constexpr const char* kCollectionNames[] = {"collection.anki21b", "collection.anki21", "collection.anki2"};

// A text shorter than `start` compares unequal, since substr stops at its end.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n')) {
    text.remove_prefix(1);
  }
  return text;
}

// The name of the first element of XML text, after the declaration,
// comments, processing instructions and the document type; empty when
// `start` ends before it.
std::string_view FirstElementName(std::string_view text) {
  for (;;) {
    text = WithoutBlanks(text);
    if (text.size() < 2 || text[0] != '<') return {};
    // The order of these tests matters: a comment also starts with "<!", but may contain ">" and
    // so has to be skipped up to "-->".
    std::string_view close = ">";
    if (StartsWith(text, "<?")) close = "?>";
    else if (StartsWith(text, "<!--")) close = "-->";
    else if (!StartsWith(text, "<!")) break;
    const size_t end = text.find(close);
    if (end == std::string_view::npos) return {};
    // A document type with an internal subset ends at "]>", after its declarations.
    if (StartsWith(text, "<!DOCTYPE") || StartsWith(text, "<!doctype")) {
      // In <!DOCTYPE kvtml [<!ENTITY a "b">]> the first ">" belongs to the entity, so `end` would
      // stop too early. A bracket after `end` lies beyond the document type and is ignored.
      const size_t bracket = text.find('[');
      if (bracket != std::string_view::npos && bracket < end) {
        const size_t subset_end = text.find("]>", bracket);
        if (subset_end == std::string_view::npos) return {};
        text.remove_prefix(subset_end + 2);
        continue;
      }
    }
    text.remove_prefix(end + close.size());
  }
  size_t length = 1;
  while (length < text.size() && text.find_first_of(" \t\r\n/>", length) != length) ++length;
  return text.substr(1, length - 1);
}

// Only these three beginnings count as XML, so a word list whose first line starts with another
// tag, such as <b>, stays text.
bool LooksLikeXml(std::string_view text) {
  text = WithoutBlanks(text);
  return StartsWith(text, "<?xml") || StartsWith(text, "<kvtml") || StartsWith(text, "<!DOCTYPE kvtml");
}

}  // namespace

FileKind FileKindOf(std::string_view start) {
  if (LooksLikeZip(start)) return FileKind::kZip;
  if (StartsWith(start, kSqliteMagic)) return FileKind::kSqlite;
  // The mark is dropped only for the XML tests, which expect "<" as the first character after
  // blanks.
  if (StartsWith(start, kUtf8Mark)) start.remove_prefix(kUtf8Mark.size());
  if (!LooksLikeXml(start)) return FileKind::kText;
  return FirstElementName(start) == "kvtml" ? FileKind::kKvtml : FileKind::kOtherXml;
}

ArchiveKind ArchiveKindOf(std::string_view bytes, const ZipDirectory& directory) {
  // Tested first, so an archive that also holds a workbook still counts as an Anki package.
  for (const char* name : kCollectionNames) {
    if (FindZipMember(directory, name) != nullptr) return ArchiveKind::kAnkiPackage;
  }
  if (FindZipMember(directory, "xl/workbook.xml") != nullptr) return ArchiveKind::kOfficeOpenXml;
  if (const ZipMember* mimetype = FindZipMember(directory, "mimetype"); mimetype != nullptr) {
    std::string type;
    constexpr uint64_t kLongestType = 256;
    if (InflateZipMember(bytes, *mimetype, type, kLongestType).empty() && WithoutBlanks(type) == kOdsMimeType) {
      return ArchiveKind::kOpenDocument;
    }
  }
  return ArchiveKind::kOther;
}

const char* ArchiveKindName(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kAnkiPackage: return "an Anki package";
    case ArchiveKind::kOpenDocument:
    case ArchiveKind::kOfficeOpenXml: return "a spreadsheet";
    case ArchiveKind::kOther: break;
  }
  return "a zip archive of something else";
}
