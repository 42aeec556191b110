// Zip archives, read from memory: the container of spreadsheets (.ods,
// .xlsx) and of flash-card packages (.apkg).
//
// An archive ends with its central directory, which names every member and
// where its local header stands:
//
//   end of central directory, the last 22 bytes before a comment of up to 64 KB
//   OFFSET SIZE DESCRIPTION
//        0    4 signature 50 4B 05 06
//       10    2 number of members
//       12    4 size of the central directory
//       16    4 offset of the central directory
//       20    2 length of the comment that follows
//   central directory header, one a member
//        0    4 signature 50 4B 01 02
//        8    2 flags (bit 0: encrypted)
//       10    2 method: 0 stored, 8 deflated
//       16    4 CRC-32 of the member
//       20    4 compressed size
//       24    4 uncompressed size
//       28    2 length of the name, 30 of the extra field, 32 of the comment
//       42    4 offset of the local header
//       46      the name
//   local header, before each member's bytes
//        0    4 signature 50 4B 03 04
//       26    2 length of the name, 28 of the extra field
//       30      the name, the extra field, then the member's bytes
//
// Nothing of an archive is ever written out: a member is inflated into
// memory, and only the few members a reader names are. All the same an
// archive whose names climb out of it ("../", "/etc/...") is refused, as
// it was made to harm; so is one whose member inflates to more than its
// directory says or than kLargestMember (a zip bomb), or that fails its
// CRC-32.
#ifndef NELVAS_TOOL_FORMATS_ZIP_ARCHIVE_H_
#define NELVAS_TOOL_FORMATS_ZIP_ARCHIVE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The largest member inflated: more than the collection of a learner's
// life of flash cards, less than a machine's memory.
constexpr uint64_t kLargestMember = uint64_t{512} << 20;

// A member as the central directory names it.
struct ZipMember {
  std::string Name;         // its path in the archive
  uint16_t Method;          // 0 stored, 8 deflated, others not read
  bool Encrypted;           // flag bit 0
  uint32_t Crc;             // CRC-32 of its bytes
  uint64_t CompressedSize;  // its bytes in the archive
  uint64_t Size;            // its bytes inflated
  uint64_t LocalHeader;     // where its local header starts
};

// An archive's directory, or why it cannot be read.
struct ZipDirectory {
  std::vector<ZipMember> Members;  // in the order of the directory
  std::string Problem;             // empty when the archive was read
};

// True when `start` begins as a zip archive does (a local header, or the
// end record of an empty archive).
bool LooksLikeZip(std::string_view start);

// Reads the central directory of the archive `bytes`.
ZipDirectory ReadZipDirectory(std::string_view bytes);

// The member named `name`, or nullptr.
const ZipMember* FindZipMember(const ZipDirectory& directory, std::string_view name);

// Empty when members can be read, else why not: reading one needs zlib,
// which is loaded at the first archive. An archive's kind is told by one of
// its members, so this is asked before the kind.
std::string WhyZipMembersCannotBeRead();

// Inflates `member` of `bytes` into `contents`; empty on success, else why
// it cannot be. At most `largest` bytes are ever held.
std::string InflateZipMember(std::string_view bytes, const ZipMember& member, std::string& contents,
                             uint64_t largest = kLargestMember);

#endif  // NELVAS_TOOL_FORMATS_ZIP_ARCHIVE_H_
