// Debian's readers of other programs' formats, loaded only when a command
// meets such a file: zlib inflates zip archives, expat reads XML, SQLite and
// zstd open Anki's collections. Linking them would load all four at every
// start of nelvas-table, which costs more than a whole check or export of a
// small table; so they are opened with dlopen by their sonames at the first
// call that needs them, and their calls are found once, here alone.
//
// Every call is reached through a table of function pointers, each typed
// from the library's own header (decltype of its declaration), so that the
// compiler still checks every call against the library's -dev headers. The
// tables are filled once per process and stay for its life: the libraries
// are never closed.
#pragma once

#include <expat.h>
#include <sqlite3.h>
#include <zlib.h>
#include <zstd.h>

#include <string>

// The zlib calls that inflate a zip member's deflated bytes and check its CRC-32.
struct ZlibCalls {
  decltype(&inflateInit2_) InflateInit2;  // inflateInit2_: zlib's inflateInit2 without its macro
  decltype(&inflate) Inflate;             // inflate: the next bytes of the stream
  decltype(&inflateEnd) InflateEnd;       // inflateEnd: frees the stream's state
  decltype(&crc32_z) Crc32Z;              // crc32_z: the CRC-32 of the member's bytes
};

// The expat calls that parse one XML document.
struct ExpatCalls {
  decltype(&XML_ParserCreate) ParserCreate;                          // a parser for one document
  decltype(&XML_SetUserData) SetUserData;                            // what the handlers are given
  decltype(&XML_SetElementHandler) SetElementHandler;                // start and end of elements
  decltype(&XML_SetCharacterDataHandler) SetCharacterDataHandler;    // text between tags
  decltype(&XML_SetEntityDeclHandler) SetEntityDeclHandler;          // entity declarations, refused
  decltype(&XML_SetParamEntityParsing) SetParamEntityParsing;        // no external entities
  decltype(&XML_Parse) Parse;                                        // parses the whole document
  decltype(&XML_StopParser) StopParser;                              // stops at a refusal
  decltype(&XML_GetErrorCode) GetErrorCode;                          // why parsing failed
  decltype(&XML_ErrorString) ErrorString;                            // that reason in words
  decltype(&XML_GetCurrentLineNumber) GetCurrentLineNumber;          // where parsing failed
  decltype(&XML_ParserFree) ParserFree;                              // frees the parser
};

// The SQLite calls that read an Anki collection from memory.
struct SqliteCalls {
  decltype(&sqlite3_hard_heap_limit64) HardHeapLimit64;  // bounds SQLite's memory
  decltype(&sqlite3_open_v2) OpenV2;                     // opens the in-memory connection
  decltype(&sqlite3_db_config) DbConfig;                 // turns off what a hostile file could use
  decltype(&sqlite3_progress_handler) ProgressHandler;   // bounds a query's steps
  decltype(&sqlite3_deserialize) Deserialize;            // takes the file's bytes as the database
  decltype(&sqlite3_errstr) Errstr;                      // a status code in words
  decltype(&sqlite3_errmsg) Errmsg;                      // the connection's last error in words
  decltype(&sqlite3_prepare_v2) PrepareV2;               // compiles a query
  decltype(&sqlite3_step) Step;                          // the query's next row
  decltype(&sqlite3_finalize) Finalize;                  // frees the query
  decltype(&sqlite3_column_text) ColumnText;             // a column of the row as text
  decltype(&sqlite3_column_bytes) ColumnBytes;           // that text's length
  decltype(&sqlite3_column_int) ColumnInt;               // a column as an int
  decltype(&sqlite3_column_int64) ColumnInt64;           // a column as a 64-bit integer
  decltype(&sqlite3_close) Close;                        // closes the connection
};

// The zstd calls that decompress a newer Anki package's collection.
struct ZstdCalls {
  decltype(&ZSTD_getFrameContentSize) GetFrameContentSize;  // the size the frame says it holds
  decltype(&ZSTD_createDStream) CreateDStream;              // a decompression stream
  decltype(&ZSTD_initDStream) InitDStream;                  // readies it for a frame
  decltype(&ZSTD_decompressStream) DecompressStream;        // the next bytes of the frame
  decltype(&ZSTD_isError) IsError;                          // whether a result is an error
  decltype(&ZSTD_getErrorName) GetErrorName;                // that error in words
  decltype(&ZSTD_freeDStream) FreeDStream;                  // frees the stream
};

// Each returns the library's calls, loading it at the first call of the
// process; nullptr when it cannot be loaded or lacks a call, and then
// `problem` names the library and the Debian package that brings it.
const ZlibCalls* LoadZlib(std::string& problem);
const ExpatCalls* LoadExpat(std::string& problem);
const SqliteCalls* LoadSqlite(std::string& problem);
const ZstdCalls* LoadZstd(std::string& problem);
