// The named offsets and bytes of the table file layout that
// table/word_table.h draws, for the storage and for the table tool, which
// creates and checks tables itself.
#ifndef NELVAS_TABLE_TABLE_LAYOUT_H_
#define NELVAS_TABLE_TABLE_LAYOUT_H_

#include <cstdint>

// Version bytes (header byte 0) of the layout this program reads.
constexpr uint8_t kDbase3Version = 0x03;
constexpr uint8_t kDbase3MemoVersion = 0x83;  // the same layout with a memo file beside it
// Visual FoxPro: the same records, with FoxPro's 263-byte area behind the
// descriptors' terminator, which the header length counts and every
// reading and rewrite keeps. The trainer and every command serve it.
constexpr uint8_t kVisualFoxProVersion = 0x30;
// Whether `version` (header byte 0) is one of the layouts above.
constexpr bool IsServedVersion(uint8_t version) {
  return version == kDbase3Version || version == kDbase3MemoVersion || version == kVisualFoxProVersion;
}

// Header layout.
constexpr int kHeaderSize = 32;
constexpr int kHeaderYearAt = 1;
constexpr int kHeaderMonthAt = 2;
constexpr int kHeaderDayAt = 3;
constexpr int kRecordCountAt = 4;
constexpr int kRecordCountSize = 4;
constexpr int kHeaderLengthAt = 8;
constexpr int kRecordLengthAt = 10;
// The language driver names the code page of the text fields. Readers that
// go by it (dbfread, dbf, GDAL, csvkit) decode a table that states none as
// ASCII and fail on its first letter beyond it.
constexpr int kLanguageDriverAt = 29;
constexpr uint8_t kCodePage437Driver = 0x01;  // code page 437, US MS-DOS
constexpr int kYearBase = 1900;  // the year byte counts from here

// Field descriptor layout.
constexpr int kDescriptorSize = 32;
constexpr int kFirstDescriptorAt = 32;
constexpr int kNameBytes = 11;
constexpr int kFieldTypeAt = 11;
constexpr int kFieldLengthAt = 16;
constexpr int kDecimalsAt = 17;
// The shortest header: the 32 bytes and the descriptor terminator.
constexpr int kMinHeaderLength = kHeaderSize + 1;

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kEndOfFileMarker = 0x1A;
// A record's first byte: a blank, or this flag for a record marked deleted.
constexpr uint8_t kDeletedFlag = '*';
constexpr uint8_t kDescriptorTerminator = 0x0D;
// The bytes that FoxPro keeps after the terminator, before the first record.
constexpr int kFoxProAreaSize = 263;

#endif  // NELVAS_TABLE_TABLE_LAYOUT_H_
