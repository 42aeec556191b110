#include "tool/formats/anki_collection.h"

#include <sqlite3.h>
#include <zstd.h>

#include <cstring>

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
// The members that hold a collection, the newest first; the first is zstd-compressed.
constexpr const char* kCollections[] = {"collection.anki21b", "collection.anki21", "collection.anki2"};
// SQLite's memory, beside the collection's own bytes, and the steps of one
// query: far more than reading a million reviews takes, far less than a
// query made endless.
constexpr int64_t kSqliteHeapLimit = int64_t{256} << 20;
constexpr int kStepsPerCheck = 100000;
constexpr int64_t kMostChecks = 100000;  // ten billion steps

// Decompresses the zstd frame `compressed` into `contents`, bounded by kLargestMember.
std::string Unzstd(std::string_view compressed, std::string& contents) {
  // A frame that says its size is refused before anything is decompressed.
  const unsigned long long said = ZSTD_getFrameContentSize(compressed.data(), compressed.size());
  if (said == ZSTD_CONTENTSIZE_ERROR) return "it is not zstd-compressed";
  if (said != ZSTD_CONTENTSIZE_UNKNOWN && said > kLargestMember) {
    return "it would decompress to " + std::to_string(said >> 20) + " MB, more than the " +
           std::to_string(kLargestMember >> 20) + " MB read";
  }
  if (said != ZSTD_CONTENTSIZE_UNKNOWN) contents.reserve(size_t(said) + 1);
  ZSTD_DStream* stream = ZSTD_createDStream();
  if (stream == nullptr) return "zstd could not start";
  ZSTD_initDStream(stream);
  contents.clear();
  ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
  std::string problem;
  size_t result = 1;
  while (result != 0) {
    if (contents.size() >= kLargestMember) {
      problem = "it decompresses to more than " + std::to_string(kLargestMember >> 20) + " MB";
      break;
    }
    const size_t had = contents.size();
    const size_t room = std::max<size_t>(contents.capacity(), had + std::max<size_t>(had, size_t{1} << 20));
    contents.resize(std::min<size_t>(kLargestMember, room));
    ZSTD_outBuffer out{contents.data() + had, contents.size() - had, 0};
    result = ZSTD_decompressStream(stream, &out, &in);
    contents.resize(had + out.pos);
    if (ZSTD_isError(result)) {
      problem = std::string("its zstd compression is damaged: ") + ZSTD_getErrorName(result);
      break;
    }
    if (result != 0 && in.pos == in.size && out.pos < out.size) {
      problem = "its zstd compression ends early";
      break;
    }
  }
  ZSTD_freeDStream(stream);
  if (!problem.empty()) contents.clear();
  return problem;
}

// Counts the steps of a query; a nonzero return ends it.
int OnProgress(void* checks) { return ++*static_cast<int64_t*>(checks) > kMostChecks ? 1 : 0; }

// An open collection and what bounds it.
struct OpenCollection {
  sqlite3* Database = nullptr;  // the connection to the bytes in memory
  int64_t Checks = 0;           // progress checks of the query going on
};

std::string OpenInMemory(std::string& bytes, OpenCollection& open) {
  if (bytes.size() < 100 || std::string_view(bytes).substr(0, kSqliteMagic.size()) != kSqliteMagic) {
    return "it is no SQLite database";
  }
  sqlite3_hard_heap_limit64(kSqliteHeapLimit);
  if (sqlite3_open_v2(":memory:", &open.Database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    return "SQLite could not open it";
  }
  sqlite3_db_config(open.Database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(open.Database, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(open.Database, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(open.Database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_progress_handler(open.Database, kStepsPerCheck, OnProgress, &open.Checks);
  const int status = sqlite3_deserialize(open.Database, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                                         sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
                                         SQLITE_DESERIALIZE_READONLY);
  if (status != SQLITE_OK) return std::string("SQLite could not open it: ") + sqlite3_errstr(status);
  return "";
}

// Runs `query`, calling take(statement) for each row; empty on success.
template <typename Take>
std::string EachRow(OpenCollection& open, const char* query, Take take) {
  sqlite3_stmt* statement = nullptr;
  open.Checks = 0;
  int status = sqlite3_prepare_v2(open.Database, query, -1, &statement, nullptr);
  while (status == SQLITE_OK || status == SQLITE_ROW) {
    status = sqlite3_step(statement);
    if (status == SQLITE_ROW) take(statement);
  }
  sqlite3_finalize(statement);
  if (status == SQLITE_DONE) return "";
  if (status == SQLITE_INTERRUPT) return "a query of it did not end (a collection made to harm?)";
  return std::string("SQLite cannot read it: ") + sqlite3_errmsg(open.Database);
}

std::string TextOf(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr ? "" : std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(statement, column)));
}

bool HasTable(OpenCollection& open, const char* name) {
  bool found = false;
  const std::string query = std::string("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = '") + name + "'";
  EachRow(open, query.c_str(), [&found](sqlite3_stmt*) { found = true; });
  return found;
}

// The note types' field names, from the newer table or the older JSON.
std::string ReadNoteTypes(OpenCollection& open, std::vector<AnkiNoteType>& types) {
  const auto take = [&types](sqlite3_stmt* row) {
    const int64_t id = sqlite3_column_int64(row, 0);
    if (types.empty() || types.back().Id != id) types.push_back({id, {}});
    types.back().Fields.push_back(TextOf(row, 1));
  };
  if (HasTable(open, "fields")) return EachRow(open, "SELECT ntid, name FROM fields ORDER BY ntid, ord", take);
  return EachRow(open,
                 "SELECT CAST(m.key AS INTEGER), json_extract(f.value, '$.name') FROM col, json_each(col.models) m, "
                 "json_each(m.value, '$.flds') f ORDER BY CAST(m.key AS INTEGER), "
                 "COALESCE(json_extract(f.value, '$.ord'), CAST(f.key AS INTEGER))",
                 take);
}

std::string ReadCollection(OpenCollection& open, AnkiCollection& collection) {
  std::string problem = ReadNoteTypes(open, collection.NoteTypes);
  if (problem.empty()) {
    problem = EachRow(open, "SELECT id, mid, flds FROM notes ORDER BY id", [&collection](sqlite3_stmt* row) {
      collection.Notes.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1), TextOf(row, 2)});
    });
  }
  if (problem.empty()) {
    problem = EachRow(open, "SELECT id, nid, ord FROM cards", [&collection](sqlite3_stmt* row) {
      collection.Cards.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1), sqlite3_column_int(row, 2)});
    });
  }
  if (problem.empty()) {
    problem = EachRow(open, "SELECT id, cid, ease FROM revlog ORDER BY id", [&collection](sqlite3_stmt* row) {
      collection.Reviews.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int64(row, 1), sqlite3_column_int(row, 2)});
    });
  }
  return problem;
}

}  // namespace

AnkiCollection ReadAnkiPackage(std::string_view bytes, const ZipDirectory& directory) {
  AnkiCollection collection;
  const ZipMember* member = nullptr;
  for (const char* name : kCollections) {
    if (member == nullptr) member = FindZipMember(directory, name);
  }
  if (member == nullptr) {
    collection.Problem = "it holds no collection";
    return collection;
  }
  collection.Member = member->Name;
  std::string database;
  collection.Problem = InflateZipMember(bytes, *member, database);
  if (collection.Problem.empty() && member->Name == kCollections[0]) {
    std::string compressed = std::move(database);
    if (const std::string problem = Unzstd(compressed, database); !problem.empty()) {
      collection.Problem = member->Name + ": " + problem;
    }
  }
  if (!collection.Problem.empty()) return collection;
  OpenCollection open;
  std::string problem = OpenInMemory(database, open);
  if (problem.empty()) problem = ReadCollection(open, collection);
  sqlite3_close(open.Database);
  if (!problem.empty()) {
    collection = AnkiCollection{};
    collection.Problem = std::string(member->Name) + ": " + problem;
  }
  return collection;
}

std::vector<std::string_view> AnkiFieldsOf(const AnkiNote& note) {
  std::vector<std::string_view> fields;
  std::string_view rest = note.Fields;
  for (;;) {
    const size_t separator = rest.find('\x1F');
    fields.push_back(rest.substr(0, separator));
    if (separator == std::string_view::npos) break;
    rest.remove_prefix(separator + 1);
  }
  return fields;
}
