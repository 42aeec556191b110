/*
 * Finds the collection in an Anki package, unpacks it and copies its note types, notes, cards and
 * reviews into plain vectors. ReadAnkiPackage drives the work: it picks and inflates the member,
 * sends the newest form through Unzstd, then has OpenInMemory attach the bytes and ReadCollection
 * query them. Most steps return a problem text that is empty on success, and the next step runs
 * only then. SQLite reads the unpacked bytes in place, so that buffer must stay unchanged until
 * the connection is closed.
 */
#include "tool/formats/anki_collection.h"

#include <cstring>

#include "tool/formats/format_libraries.h"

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
  std::string missing;
  const ZstdCalls* zstd = LoadZstd(missing);
  if (zstd == nullptr) return missing;
  // A frame that says its size is refused before anything is decompressed.
  const unsigned long long said = zstd->GetFrameContentSize(compressed.data(), compressed.size());
  if (said == ZSTD_CONTENTSIZE_ERROR) return "it is not zstd-compressed";
  if (said != ZSTD_CONTENTSIZE_UNKNOWN && said > kLargestMember) {
    return "it would decompress to " + std::to_string(said >> 20) + " MB, more than the " +
           std::to_string(kLargestMember >> 20) + " MB read";
  }
  // With the size known, the first pass of the loop has room for the whole frame. Otherwise the
  // buffer starts at 1 MiB or more and at least doubles on each pass, up to the limit.
  if (said != ZSTD_CONTENTSIZE_UNKNOWN) contents.reserve(size_t(said) + 1);
  ZSTD_DStream* stream = zstd->CreateDStream();
  if (stream == nullptr) return "zstd could not start";
  zstd->InitDStream(stream);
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
    result = zstd->DecompressStream(stream, &out, &in);
    contents.resize(had + out.pos);
    if (zstd->IsError(result)) {
      problem = std::string("its zstd compression is damaged: ") + zstd->GetErrorName(result);
      break;
    }
    // Input used up with output space left means the decoder has nothing more to give, yet the
    // frame is unfinished. A full output buffer proves nothing, as more may wait inside the
    // decoder, so the loop goes on.
    if (result != 0 && in.pos == in.size && out.pos < out.size) {
      problem = "its zstd compression ends early";
      break;
    }
  }
  zstd->FreeDStream(stream);
  if (!problem.empty()) contents.clear();
  return problem;
}

// Counts the steps of a query; a nonzero return ends it.
int OnProgress(void* checks) { return ++*static_cast<int64_t*>(checks) > kMostChecks ? 1 : 0; }

// An open collection and what bounds it.
struct OpenCollection {
  const SqliteCalls* Sql;       // SQLite's calls, loaded before the collection is opened
  sqlite3* Database = nullptr;  // the connection to the bytes in memory
  int64_t Checks = 0;           // progress checks of the query going on
};

// Returns empty on success. After a failure open.Database may still hold a connection, which the
// caller closes. `open` must not move afterwards, because the progress handler keeps the address
// of its Checks.
std::string OpenInMemory(std::string& bytes, OpenCollection& open) {
  if (bytes.size() < 100 || std::string_view(bytes).substr(0, kSqliteMagic.size()) != kSqliteMagic) {
    return "it is no SQLite database";
  }
  const SqliteCalls& sql = *open.Sql;
  // The limit holds for SQLite in the whole process, not for one connection, and is set first so
  // that opening counts against it too.
  sql.HardHeapLimit64(kSqliteHeapLimit);
  if (sql.OpenV2(":memory:", &open.Database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    return "SQLite could not open it";
  }
  sql.DbConfig(open.Database, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sql.DbConfig(open.Database, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sql.DbConfig(open.Database, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sql.DbConfig(open.Database, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sql.ProgressHandler(open.Database, kStepsPerCheck, OnProgress, &open.Checks);
  // Without the flags to free or resize the buffer, SQLite does not take ownership of `bytes`: the
  // string keeps the memory and must outlive the connection.
  const int status = sql.Deserialize(open.Database, "main", reinterpret_cast<unsigned char*>(bytes.data()),
                                     sqlite3_int64(bytes.size()), sqlite3_int64(bytes.size()),
                                     SQLITE_DESERIALIZE_READONLY);
  if (status != SQLITE_OK) return std::string("SQLite could not open it: ") + sql.Errstr(status);
  return "";
}

// One row of a query, as its taker reads it.
struct Row {
  const SqliteCalls& Sql;   // SQLite's calls
  sqlite3_stmt* Statement;  // the query, standing on the row
};

// Runs `query`, calling take(row) for each row; empty on success.
template <typename Take>
std::string EachRow(OpenCollection& open, const char* query, Take take) {
  const SqliteCalls& sql = *open.Sql;
  sqlite3_stmt* statement = nullptr;
  open.Checks = 0;
  int status = sql.PrepareV2(open.Database, query, -1, &statement, nullptr);
  // SQLITE_OK here means the query was prepared but not yet stepped. A query that does not compile
  // skips the loop, and finalizing its null statement does nothing.
  while (status == SQLITE_OK || status == SQLITE_ROW) {
    status = sql.Step(statement);
    if (status == SQLITE_ROW) take(Row{sql, statement});
  }
  sql.Finalize(statement);
  if (status == SQLITE_DONE) return "";
  if (status == SQLITE_INTERRUPT) return "a query of it did not end (a collection made to harm?)";
  return std::string("SQLite cannot read it: ") + sql.Errmsg(open.Database);
}

// ColumnText comes before ColumnBytes because it may convert the value to UTF-8, and the length
// must be that of the converted text. The copy is needed since SQLite's pointer can die at the
// next step.
std::string TextOf(const Row& row, int column) {
  const unsigned char* text = row.Sql.ColumnText(row.Statement, column);
  return text == nullptr ? ""
                         : std::string(reinterpret_cast<const char*>(text), size_t(row.Sql.ColumnBytes(row.Statement, column)));
}

int64_t Int64Of(const Row& row, int column) { return row.Sql.ColumnInt64(row.Statement, column); }

int IntOf(const Row& row, int column) { return row.Sql.ColumnInt(row.Statement, column); }

// `name` goes into the SQL as it stands, so it must be a plain literal without quotes. A view of
// that name gives false.
bool HasTable(OpenCollection& open, const char* name) {
  bool found = false;
  const std::string query = std::string("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = '") + name + "'";
  EachRow(open, query.c_str(), [&found](const Row&) { found = true; });
  return found;
}

// The note types' field names, from the newer table or the older JSON.
std::string ReadNoteTypes(OpenCollection& open, std::vector<AnkiNoteType>& types) {
  const auto take = [&types](const Row& row) {
    const int64_t id = Int64Of(row, 0);
    // Both queries sort by type id first, so comparing with the last type is enough: rows (5,
    // Front), (5, Back), (9, Text) give type 5 two fields and type 9 one.
    if (types.empty() || types.back().Id != id) types.push_back({id, {}});
    types.back().Fields.push_back(TextOf(row, 1));
  };
  if (HasTable(open, "fields")) return EachRow(open, "SELECT ntid, name FROM fields ORDER BY ntid, ord", take);
  // The keys of the older JSON object are type ids as text; the cast makes them comparable with a
  // note's mid. A field without an ord is placed by its index in the array.
  return EachRow(open,
                 "SELECT CAST(m.key AS INTEGER), json_extract(f.value, '$.name') FROM col, json_each(col.models) m, "
                 "json_each(m.value, '$.flds') f ORDER BY CAST(m.key AS INTEGER), "
                 "COALESCE(json_extract(f.value, '$.ord'), CAST(f.key AS INTEGER))",
                 take);
}

std::string ReadCollection(OpenCollection& open, AnkiCollection& collection) {
  std::string problem = ReadNoteTypes(open, collection.NoteTypes);
  if (problem.empty()) {
    problem = EachRow(open, "SELECT id, mid, flds FROM notes ORDER BY id", [&collection](const Row& row) {
      collection.Notes.push_back({Int64Of(row, 0), Int64Of(row, 1), TextOf(row, 2)});
    });
  }
  if (problem.empty()) {
    problem = EachRow(open, "SELECT id, nid, ord FROM cards", [&collection](const Row& row) {
      collection.Cards.push_back({Int64Of(row, 0), Int64Of(row, 1), IntOf(row, 2)});
    });
  }
  if (problem.empty()) {
    problem = EachRow(open, "SELECT id, cid, ease FROM revlog ORDER BY id", [&collection](const Row& row) {
      collection.Reviews.push_back({Int64Of(row, 0), Int64Of(row, 1), IntOf(row, 2)});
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
  // Only the first name is zstd-compressed. The bytes move aside so that `database` is free to
  // receive the output.
  if (collection.Problem.empty() && member->Name == kCollections[0]) {
    std::string compressed = std::move(database);
    if (const std::string problem = Unzstd(compressed, database); !problem.empty()) {
      collection.Problem = member->Name + ": " + problem;
    }
  }
  if (!collection.Problem.empty()) return collection;
  std::string missing;
  const SqliteCalls* sql = LoadSqlite(missing);
  if (sql == nullptr) {
    collection.Problem = missing;
    return collection;
  }
  OpenCollection open{sql};
  std::string problem = OpenInMemory(database, open);
  if (problem.empty()) problem = ReadCollection(open, collection);
  // Reached after a failed open as well: sqlite3_open_v2 can leave a handle that still needs
  // closing, and closing null does nothing. EachRow has finalized its statements, without which
  // sqlite3_close would refuse.
  sql->Close(open.Database);
  if (!problem.empty()) {
    // Rows read before the failing query are dropped, and Member with them.
    collection = AnkiCollection{};
    collection.Problem = std::string(member->Name) + ": " + problem;
  }
  return collection;
}

// The views point into note.Fields, so the note must outlive them unchanged. There is one field
// more than separators: an empty text gives one empty field, and a trailing 0x1F adds an empty
// last one.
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
