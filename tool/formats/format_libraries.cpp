#include "tool/formats/format_libraries.h"

#include <dlfcn.h>

namespace {

// One library as it was opened: its handle, or why there is none.
struct OpenedLibrary {
  void* Handle = nullptr;  // dlopen's handle, never closed
  const char* Soname;      // the file name it was opened by, as the linker would
  const char* Package;     // the Debian package that installs it
  std::string Problem;     // empty while everything was found
};

// A library's table of calls and the problem that left it unusable.
template <typename Calls>
struct LoadedCalls {
  Calls Table{};        // the calls, each found by dlsym
  std::string Problem;  // empty when the whole table was found
};

std::string Remedy(const OpenedLibrary& library) {
  return "; install the Debian package " + std::string(library.Package);
}

OpenedLibrary OpenLibrary(const char* soname, const char* package) {
  OpenedLibrary library{nullptr, soname, package, ""};
  library.Handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library.Handle == nullptr) {
    const char* why = dlerror();
    library.Problem = "the library " + std::string(soname) + " cannot be loaded (" +
                      (why != nullptr ? why : "no reason given") + ")" + Remedy(library);
  }
  return library;
}

// Finds one call; a library too old to have it is named as unusable. The
// first call not found is the one reported.
template <typename Pointer>
Pointer FoundCall(OpenedLibrary& library, const char* name) {
  if (library.Handle == nullptr) return nullptr;
  void* found = dlsym(library.Handle, name);
  if (found == nullptr && library.Problem.empty()) {
    library.Problem = "the library " + std::string(library.Soname) + " has no " + name +
                      " (an older version?)" + Remedy(library);
  }
  return reinterpret_cast<Pointer>(found);
}

// The symbol's name and its type from the header, written once.
#define FIND_CALL(library, slot, symbol) slot = FoundCall<decltype(&symbol)>(library, #symbol)

LoadedCalls<ZlibCalls> OpenZlib() {
  OpenedLibrary library = OpenLibrary("libz.so.1", "zlib1g");
  LoadedCalls<ZlibCalls> loaded;
  FIND_CALL(library, loaded.Table.InflateInit2, inflateInit2_);
  FIND_CALL(library, loaded.Table.Inflate, inflate);
  FIND_CALL(library, loaded.Table.InflateEnd, inflateEnd);
  FIND_CALL(library, loaded.Table.Crc32Z, crc32_z);
  loaded.Problem = library.Problem;
  return loaded;
}

LoadedCalls<ExpatCalls> OpenExpat() {
  OpenedLibrary library = OpenLibrary("libexpat.so.1", "libexpat1");
  LoadedCalls<ExpatCalls> loaded;
  ExpatCalls& calls = loaded.Table;
  FIND_CALL(library, calls.ParserCreate, XML_ParserCreate);
  FIND_CALL(library, calls.SetUserData, XML_SetUserData);
  FIND_CALL(library, calls.SetElementHandler, XML_SetElementHandler);
  FIND_CALL(library, calls.SetCharacterDataHandler, XML_SetCharacterDataHandler);
  FIND_CALL(library, calls.SetEntityDeclHandler, XML_SetEntityDeclHandler);
  FIND_CALL(library, calls.SetParamEntityParsing, XML_SetParamEntityParsing);
  FIND_CALL(library, calls.Parse, XML_Parse);
  FIND_CALL(library, calls.StopParser, XML_StopParser);
  FIND_CALL(library, calls.GetErrorCode, XML_GetErrorCode);
  FIND_CALL(library, calls.ErrorString, XML_ErrorString);
  FIND_CALL(library, calls.GetCurrentLineNumber, XML_GetCurrentLineNumber);
  FIND_CALL(library, calls.ParserFree, XML_ParserFree);
  loaded.Problem = library.Problem;
  return loaded;
}

LoadedCalls<SqliteCalls> OpenSqlite() {
  OpenedLibrary library = OpenLibrary("libsqlite3.so.0", "libsqlite3-0");
  LoadedCalls<SqliteCalls> loaded;
  SqliteCalls& calls = loaded.Table;
  FIND_CALL(library, calls.HardHeapLimit64, sqlite3_hard_heap_limit64);
  FIND_CALL(library, calls.OpenV2, sqlite3_open_v2);
  FIND_CALL(library, calls.DbConfig, sqlite3_db_config);
  FIND_CALL(library, calls.ProgressHandler, sqlite3_progress_handler);
  FIND_CALL(library, calls.Deserialize, sqlite3_deserialize);
  FIND_CALL(library, calls.Errstr, sqlite3_errstr);
  FIND_CALL(library, calls.Errmsg, sqlite3_errmsg);
  FIND_CALL(library, calls.PrepareV2, sqlite3_prepare_v2);
  FIND_CALL(library, calls.Step, sqlite3_step);
  FIND_CALL(library, calls.Finalize, sqlite3_finalize);
  FIND_CALL(library, calls.ColumnText, sqlite3_column_text);
  FIND_CALL(library, calls.ColumnBytes, sqlite3_column_bytes);
  FIND_CALL(library, calls.ColumnInt, sqlite3_column_int);
  FIND_CALL(library, calls.ColumnInt64, sqlite3_column_int64);
  FIND_CALL(library, calls.Close, sqlite3_close);
  loaded.Problem = library.Problem;
  return loaded;
}

LoadedCalls<ZstdCalls> OpenZstd() {
  OpenedLibrary library = OpenLibrary("libzstd.so.1", "libzstd1");
  LoadedCalls<ZstdCalls> loaded;
  ZstdCalls& calls = loaded.Table;
  FIND_CALL(library, calls.GetFrameContentSize, ZSTD_getFrameContentSize);
  FIND_CALL(library, calls.CreateDStream, ZSTD_createDStream);
  FIND_CALL(library, calls.InitDStream, ZSTD_initDStream);
  FIND_CALL(library, calls.DecompressStream, ZSTD_decompressStream);
  FIND_CALL(library, calls.IsError, ZSTD_isError);
  FIND_CALL(library, calls.GetErrorName, ZSTD_getErrorName);
  FIND_CALL(library, calls.FreeDStream, ZSTD_freeDStream);
  loaded.Problem = library.Problem;
  return loaded;
}

#undef FIND_CALL

template <typename Calls>
const Calls* Usable(const LoadedCalls<Calls>& loaded, std::string& problem) {
  problem = loaded.Problem;
  return loaded.Problem.empty() ? &loaded.Table : nullptr;
}

}  // namespace

// Function-local statics: loaded once, also when import reads in parts on
// several threads.
const ZlibCalls* LoadZlib(std::string& problem) {
  static const LoadedCalls<ZlibCalls> loaded = OpenZlib();
  return Usable(loaded, problem);
}

const ExpatCalls* LoadExpat(std::string& problem) {
  static const LoadedCalls<ExpatCalls> loaded = OpenExpat();
  return Usable(loaded, problem);
}

const SqliteCalls* LoadSqlite(std::string& problem) {
  static const LoadedCalls<SqliteCalls> loaded = OpenSqlite();
  return Usable(loaded, problem);
}

const ZstdCalls* LoadZstd(std::string& problem) {
  static const LoadedCalls<ZstdCalls> loaded = OpenZstd();
  return Usable(loaded, problem);
}
