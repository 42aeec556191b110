#include "tool/formats/zip_archive.h"

#include <algorithm>

#include "table/little_endian.h"
#include "tool/formats/format_libraries.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kLongestComment = 0xFFFF;
// A ZIP64 archive marks its sizes and offsets so; the archives read here
// are smaller than 4 GB and never need one.
constexpr uint32_t kZip64Mark = 0xFFFFFFFF;

uint16_t Get16(std::string_view bytes, size_t at) {
  return GetUInt16LE(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}
uint32_t Get32(std::string_view bytes, size_t at) {
  return GetUInt32LE(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}

// Where the end record stands, searched from the end over the comment that
// may follow it; npos when there is none.
size_t FindEndRecord(std::string_view bytes) {
  if (bytes.size() < kEndSize) return std::string_view::npos;
  const size_t lowest = bytes.size() - kEndSize > kLongestComment ? bytes.size() - kEndSize - kLongestComment : 0;
  for (size_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
    if (Get32(bytes, at) == kEndSignature && at + kEndSize + Get16(bytes, at + 20) <= bytes.size()) return at;
  }
  return std::string_view::npos;
}

// A name that would leave the folder an archive is unpacked in: absolute,
// with a drive, or with a ".." part, whichever slash separates its parts.
bool ClimbsOut(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// Reads the central directory header at `at` into `member`; the header's
// length, or 0 when it is not whole.
size_t ReadCentralHeader(std::string_view bytes, size_t at, ZipMember& member) {
  if (at + kCentralSize > bytes.size() || Get32(bytes, at) != kCentralSignature) return 0;
  const size_t name_length = Get16(bytes, at + 28);
  const size_t length = kCentralSize + name_length + Get16(bytes, at + 30) + Get16(bytes, at + 32);
  if (at + length > bytes.size()) return 0;
  member.Name.assign(bytes.substr(at + kCentralSize, name_length));
  member.Encrypted = (Get16(bytes, at + 8) & 1) != 0;
  member.Method = Get16(bytes, at + 10);
  member.Crc = Get32(bytes, at + 16);
  member.CompressedSize = Get32(bytes, at + 20);
  member.Size = Get32(bytes, at + 24);
  member.LocalHeader = Get32(bytes, at + 42);
  return length;
}

bool MarkedZip64(const ZipMember& member) {
  return member.CompressedSize == kZip64Mark || member.Size == kZip64Mark || member.LocalHeader == kZip64Mark;
}

// The member's bytes as they stand in the archive, after its local header;
// false when they do not lie within it.
bool StoredBytesOf(std::string_view bytes, const ZipMember& member, std::string_view& stored) {
  const uint64_t at = member.LocalHeader;
  if (at + kLocalSize > bytes.size() || Get32(bytes, size_t(at)) != kLocalSignature) return false;
  const uint64_t start = at + kLocalSize + Get16(bytes, size_t(at) + 26) + Get16(bytes, size_t(at) + 28);
  if (start > bytes.size() || member.CompressedSize > bytes.size() - start) return false;
  stored = bytes.substr(size_t(start), size_t(member.CompressedSize));
  return true;
}

// Inflates raw deflate data into exactly `size` bytes of `contents`; empty
// on success. Inflating stops where the room ends, and one byte more is
// offered only to see the stream end there: a stream that would give more
// is found without ever holding more.
std::string InflateRaw(const ZlibCalls& zlib, std::string_view stored, uint64_t size, std::string& contents) {
  z_stream stream{};
  if (zlib.InflateInit2(&stream, -MAX_WBITS, ZLIB_VERSION, int(sizeof(z_stream))) != Z_OK) {
    return "zlib could not start inflating";
  }
  contents.resize(size_t(size));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
  uint64_t given = 0;
  uint64_t offered = 0;
  bool beyond = false;  // the spare byte after the room was offered
  unsigned char spare = 0;
  int status = Z_OK;
  // zlib counts in 32 bits: the input and the room are handed over in pieces.
  constexpr uint64_t kPiece = uint64_t{1} << 30;
  while (status == Z_OK) {
    if (stream.avail_in == 0 && given < stored.size()) {
      stream.avail_in = uInt(std::min<uint64_t>(kPiece, stored.size() - given));
      given += stream.avail_in;
    }
    if (stream.avail_out == 0) {
      if (beyond) break;
      if (offered == size) {
        beyond = true;
        stream.next_out = &spare;
        stream.avail_out = 1;
      } else {
        stream.next_out = reinterpret_cast<Bytef*>(contents.data() + offered);
        stream.avail_out = uInt(std::min<uint64_t>(kPiece, size - offered));
        offered += stream.avail_out;
      }
    }
    status = zlib.Inflate(&stream, Z_NO_FLUSH);
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && given == stored.size()) break;
  }
  const bool overflowed = beyond && stream.avail_out == 0;
  const bool short_of_room = !beyond && (offered < size || stream.avail_out > 0);
  zlib.InflateEnd(&stream);
  if (overflowed) return "it inflates to more bytes than the archive's directory says (a zip bomb)";
  if (status == Z_STREAM_END && !short_of_room) return "";
  if (status == Z_STREAM_END || status == Z_BUF_ERROR || status == Z_OK) return "its compressed bytes end early";
  return "its compressed bytes are damaged";
}

}  // namespace

bool LooksLikeZip(std::string_view start) {
  return start.size() >= 4 && (Get32(start, 0) == kLocalSignature || Get32(start, 0) == kEndSignature);
}

ZipDirectory ReadZipDirectory(std::string_view bytes) {
  ZipDirectory directory;
  const size_t end = FindEndRecord(bytes);
  if (end == std::string_view::npos) {
    directory.Problem = "the zip archive has no directory at its end (cut short?)";
    return directory;
  }
  const size_t count = Get16(bytes, end + 10);
  size_t at = Get32(bytes, end + 16);
  for (size_t k = 0; k < count; ++k) {
    ZipMember member{};
    const size_t length = at < bytes.size() ? ReadCentralHeader(bytes, at, member) : 0;
    if (length == 0) {
      directory.Problem = "the zip archive's directory is damaged";
      break;
    }
    if (ClimbsOut(member.Name)) {
      directory.Problem = "the zip archive holds a path that climbs out of it (" + member.Name + "), as only an archive made to harm does";
      break;
    }
    if (MarkedZip64(member)) {
      directory.Problem = "the zip archive is a ZIP64 one, for members of 4 GB and more, which is not read";
      break;
    }
    directory.Members.push_back(std::move(member));
    at += length;
  }
  if (!directory.Problem.empty()) directory.Members.clear();
  return directory;
}

const ZipMember* FindZipMember(const ZipDirectory& directory, std::string_view name) {
  for (const ZipMember& member : directory.Members) {
    if (member.Name == name) return &member;
  }
  return nullptr;
}

std::string WhyZipMembersCannotBeRead() {
  std::string problem;
  LoadZlib(problem);
  return problem;
}

std::string InflateZipMember(std::string_view bytes, const ZipMember& member, std::string& contents,
                             uint64_t largest) {
  contents.clear();
  const std::string what = "the member " + member.Name + " of the zip archive: ";
  if (member.Encrypted) return what + "it is encrypted";
  if (member.Size > largest) {
    return what + "it would inflate to " + std::to_string(member.Size >> 20) + " MB, more than the " +
           std::to_string(largest >> 20) + " MB read";
  }
  std::string_view stored;
  if (!StoredBytesOf(bytes, member, stored)) return what + "its bytes lie beyond the archive's end";
  std::string problem;
  const ZlibCalls* zlib = LoadZlib(problem);
  if (zlib == nullptr) return what + problem;
  if (member.Method == 0) {
    if (member.CompressedSize != member.Size) problem = "its stored size and its size differ";
    else contents.assign(stored);
  } else if (member.Method == Z_DEFLATED) {
    problem = InflateRaw(*zlib, stored, member.Size, contents);
  } else {
    problem = "it is compressed by method " + std::to_string(member.Method) + ", which is not read";
  }
  if (problem.empty() &&
      zlib->Crc32Z(0, reinterpret_cast<const Bytef*>(contents.data()), contents.size()) != member.Crc) {
    problem = "its CRC-32 does not match: the archive is damaged";
  }
  if (problem.empty()) return "";
  contents.clear();
  contents.shrink_to_fit();
  return what + problem;
}
