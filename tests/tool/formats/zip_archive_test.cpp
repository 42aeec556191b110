// Zip archives read from memory, and what a file is, judged by its bytes:
// archives built here byte by byte, then damaged at computed offsets.
#include "tool/formats/zip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "tool/formats/file_kind.h"

namespace {

// Builds zip archives in memory field by field, some with false sizes, climbing paths or flipped
// bytes, and checks what the reader lists, inflates or refuses. ArchiveOf writes the local headers
// with their data, then the directory, then the end record, all through Put16 and Put32. The tests
// read the directory first and then pass one of its members, with the same archive bytes, to
// InflateZipMember. Both steps report trouble as text, where an empty text means success. The last
// two tests use the same builder to judge files and archives by what they contain.
void Put16(std::string& out, uint32_t value) {
  out += char(value & 0xFF);
  out += char(value >> 8 & 0xFF);
}
// The low half goes first, so 0x04034B50 comes out as the bytes 50 4B 03 04, which begin with
// "PK", whatever the byte order of the machine.
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A member as it goes into an archive built by the test.
struct TestMember {
  std::string Name;     // its path
  std::string Bytes;    // its contents, uncompressed
  bool Deflated = true;  // deflated, else stored
  // Replaces only the uncompressed size, in the local header and the directory alike; the
  // compressed size and the CRC stay true, so the false size is the one thing wrong with such a
  // member.
  int64_t SaidSize = -1;  // the size the headers say, when not the true one
};

// Compresses in a single call, which works because the output is first sized by deflateBound and
// only afterwards cut to the bytes really written.
std::string Deflate(const std::string& bytes) {
  z_stream stream{};
  // Negative window bits ask zlib for a raw deflate stream, without the zlib header and checksum,
  // which is the form a zip member holds.
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The directory is gathered in a string of its own while the members are written, because it has
// to follow the last of them and needs the offset of each.
std::string ArchiveOf(const std::vector<TestMember>& members) {
  std::string archive, directory;
  for (const TestMember& member : members) {
    const std::string stored = member.Deflated ? Deflate(member.Bytes) : member.Bytes;
    // The CRC covers the uncompressed bytes, for deflated members too.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(member.Bytes.data()), uInt(member.Bytes.size())));
    const uint32_t size = member.SaidSize >= 0 ? uint32_t(member.SaidSize) : uint32_t(member.Bytes.size());
    // Taken before the header is appended, so that it points at the header itself: 0 for the first
    // member.
    const uint32_t offset = uint32_t(archive.size());
    const uint16_t method = member.Deflated ? 8 : 0;
    // The local header comes to 30 bytes before the name; DamageIsNamed counts on that to find the
    // compressed data.
    Put32(archive, 0x04034B50), Put16(archive, 20), Put16(archive, 0), Put16(archive, method), Put32(archive, 0);
    Put32(archive, crc), Put32(archive, uint32_t(stored.size())), Put32(archive, size);
    Put16(archive, uint16_t(member.Name.size())), Put16(archive, 0);
    archive += member.Name + stored;
    // A directory entry has 46 bytes before its name, with the CRC at byte 16, where DamageIsNamed
    // changes it.
    Put32(directory, 0x02014B50), Put16(directory, 20), Put16(directory, 20), Put16(directory, 0);
    Put16(directory, method), Put32(directory, 0), Put32(directory, crc), Put32(directory, uint32_t(stored.size()));
    Put32(directory, size), Put16(directory, uint16_t(member.Name.size())), Put16(directory, 0), Put16(directory, 0);
    Put16(directory, 0), Put16(directory, 0), Put32(directory, 0), Put32(directory, offset);
    directory += member.Name;
  }
  // Has to be read before the directory is appended, since the end record gives the directory's
  // start.
  const uint32_t at = uint32_t(archive.size());
  archive += directory;
  // The end record is 22 bytes long, its last field being the length of an empty comment.
  Put32(archive, 0x06054B50), Put16(archive, 0), Put16(archive, 0);
  Put16(archive, uint16_t(members.size())), Put16(archive, uint16_t(members.size()));
  Put32(archive, uint32_t(directory.size())), Put32(archive, at), Put16(archive, 0);
  return archive;
}

TEST(ZipArchive, MembersInflateToTheirBytes) {
  // The long run of one letter deflates to far fewer bytes than it inflates to, so an honest
  // member with a high ratio must still be read.
  const std::string words = "hundo\tHund\n" + std::string(5000, 'x');
  const std::string archive = ArchiveOf({{"a.txt", words}, {"b/stored.txt", "kato", false}});
  const ZipDirectory directory = ReadZipDirectory(archive);
  ASSERT_EQ(directory.Problem, "");
  ASSERT_EQ(directory.Members.size(), 2u);
  for (const auto& [name, expected] : {std::pair<std::string, std::string>{"a.txt", words}, {"b/stored.txt", "kato"}}) {
    SCOPED_TRACE(name);
    std::string contents;
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(FindZipMember(directory, name), nullptr);
    EXPECT_EQ(InflateZipMember(archive, *FindZipMember(directory, name), contents), "");
    EXPECT_EQ(contents, expected);
  }
}

struct RefusedArchive {
  const char* Name;             // what the case shows
  std::vector<TestMember> Members;  // the archive's members
  std::string Problem;          // a part of the directory's problem, empty when the directory reads
};

// Each refused path leaves the archive's folder: a/b/../../../x goes down two folders and up
// three. The last row marks the limit of the rule, as only a path part that is exactly ".." is a
// parent.
TEST(ZipArchive, PathsThatClimbOutRefuseTheWholeArchive) {
  const RefusedArchive cases[] = {
      {"a parent folder", {{"ok.txt", "x"}, {"../x", "x"}}, "climbs out of it (../x)"},
      {"a parent deeper in", {{"a/b/../../../x", "x"}}, "climbs out of it"},
      {"backslashes", {{"a\\..\\..\\x", "x"}}, "climbs out of it"},
      {"an absolute path", {{"/etc/passwd", "x"}}, "climbs out of it (/etc/passwd)"},
      {"a root by a backslash", {{"\\evil", "x"}}, "climbs out of it (\\evil)"},
      {"a drive", {{"C:\\x", "x"}}, "climbs out of it"},
      {"dots in a name are no parent", {{"a..b/..c", "x"}}, ""},
  };
  for (const RefusedArchive& c : cases) {
    SCOPED_TRACE(c.Name);
    const ZipDirectory directory = ReadZipDirectory(ArchiveOf(c.Members));
    // An empty text is found in every string, so a search would pass whatever the problem said;
    // the readable case is compared whole instead.
    if (c.Problem.empty()) {
      EXPECT_EQ(directory.Problem, "");
    } else {
      EXPECT_NE(directory.Problem.find(c.Problem), std::string::npos) << directory.Problem;
      // Even ok.txt, which stands before the bad path in the first case, is not listed.
      EXPECT_TRUE(directory.Members.empty());
    }
  }
}

TEST(ZipArchive, AMemberThatInflatesBeyondItsSizeIsABomb) {
  // One mebibyte of blanks, said to be 2048 bytes.
  const std::string archive = ArchiveOf({{"content.xml", std::string(1 << 20, ' '), true, 2048}});
  const ZipDirectory directory = ReadZipDirectory(archive);
  std::string contents;
  const std::string problem = InflateZipMember(archive, directory.Members[0], contents);
  EXPECT_NE(problem.find("inflates to more bytes than the archive's directory says (a zip bomb)"), std::string::npos)
      << problem;
  // The bytes inflated before the excess was noticed are not handed out.
  EXPECT_TRUE(contents.empty());
}

TEST(ZipArchive, AMemberLargerThanTheBoundIsNotInflated) {
  const std::string archive = ArchiveOf({{"big", std::string(4096, 'x')}});
  const ZipDirectory directory = ReadZipDirectory(archive);
  std::string contents;
  // The size is honest here and only the caller's bound of 1024 refuses it; the message counts in
  // whole megabytes, hence the 0.
  EXPECT_NE(InflateZipMember(archive, directory.Members[0], contents, 1024).find("more than the 0 MB read"),
            std::string::npos);
  // The bound itself is still read: only a byte more is refused.
  EXPECT_EQ(InflateZipMember(archive, directory.Members[0], contents, 4096), "");
  EXPECT_EQ(contents, std::string(4096, 'x'));
}

TEST(ZipArchive, DamageIsNamed) {
  const std::string words(3000, 'w');
  const std::string archive = ArchiveOf({{"a.txt", words}});
  struct Damage {
    const char* Name;     // what is damaged
    size_t At;            // the byte changed
    std::string Problem;  // a part of the problem named
  };
  const size_t data = 30 + 5;  // after the local header and the name
  // The first case asks only for "its", so it does not pin down how the damaged stream is found
  // out. In the second, rfind lands on the only directory entry. In the third, a wrong signature
  // is reported in the words used for bytes beyond the end, though the archive keeps its length.
  const Damage cases[] = {
      {"the compressed bytes", data + 3, "its"},
      {"the CRC in the directory", archive.rfind(std::string("PK\x01\x02", 4)) + 16, "CRC-32 does not match"},
      {"the local header's signature", 0, "its bytes lie beyond the archive's end"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string damaged = archive;
    // XOR with a value other than zero changes the byte whatever it was, so no case can leave the
    // archive whole.
    damaged[c.At] = char(damaged[c.At] ^ 0x55);
    const ZipDirectory directory = ReadZipDirectory(damaged);
    // None of these damages shows when the directory is read; they come to light only when the
    // member is inflated.
    ASSERT_EQ(directory.Problem, "");
    std::string contents;
    const std::string problem = InflateZipMember(damaged, directory.Members[0], contents);
    EXPECT_NE(problem.find(c.Problem), std::string::npos) << problem;
  }
  // Cutting 30 bytes takes the whole 22-byte end record and the last 8 bytes of the directory.
  EXPECT_NE(ReadZipDirectory(archive.substr(0, archive.size() - 30)).Problem.find("no directory at its end"),
            std::string::npos);
}

TEST(FileKind, IsJudgedByContentAlone) {
  struct Case {
    const char* Name;   // what the bytes are
    std::string Start;  // the first bytes
    FileKind Kind;      // what they are judged
  };
  // The SQLite start is given its length because it contains zero bytes. KVTML has to be
  // recognised past a byte order mark, a comment and a DOCTYPE whose internal subset has a ">" of
  // its own. Two letters PK or a leading tag are not enough to make a list anything but text.
  const Case cases[] = {
      {"a zip archive", ArchiveOf({{"a", "b"}}), FileKind::kZip},
      {"an SQLite database", std::string("SQLite format 3\0\x10\x00", 18), FileKind::kSqlite},
      {"KVTML", "<?xml version=\"1.0\"?>\n<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" \"x\">\n<kvtml version=\"2.0\">",
       FileKind::kKvtml},
      {"KVTML after a comment and a mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- x --><kvtml>", FileKind::kKvtml},
      {"KVTML after an internal subset", "<?xml version=\"1.0\"?><!DOCTYPE kvtml [<!ENTITY a \"b\">]><kvtml>",
       FileKind::kKvtml},
      {"other XML", "<?xml version=\"1.0\"?>\n<html>", FileKind::kOtherXml},
      {"a CSV list", "hundo,Hund\n", FileKind::kText},
      {"a list whose first word is PK", "PK,Parkplatz\n", FileKind::kText},
      {"a list of tags", "<b>hundo</b>,Hund\n", FileKind::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FileKindOf(c.Start), c.Kind);
  }
}

TEST(FileKind, AnArchiveSaysWhatItHolds) {
  struct Case {
    const char* Name;                  // what the archive is
    std::vector<TestMember> Members;   // its members
    ArchiveKind Kind;                  // what it is judged
  };
  // Either collection file marks an Anki package, with or without the media member. A mimetype
  // member alone does not make an archive kOpenDocument: the OpenDocument text has one and is
  // still kOther.
  const Case cases[] = {
      {"an Anki package", {{"collection.anki2", "x"}, {"media", "{}"}}, ArchiveKind::kAnkiPackage},
      {"a current Anki package", {{"collection.anki21b", "x"}}, ArchiveKind::kAnkiPackage},
      {"an OpenDocument spreadsheet", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                                       {"content.xml", "<x/>"}}, ArchiveKind::kOpenDocument},
      {"an OpenDocument text", {{"mimetype", "application/vnd.oasis.opendocument.text", false}}, ArchiveKind::kOther},
      {"a workbook", {{"[Content_Types].xml", "x"}, {"xl/workbook.xml", "x"}}, ArchiveKind::kOfficeOpenXml},
      {"anything else", {{"a.txt", "x"}}, ArchiveKind::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string archive = ArchiveOf(c.Members);
    // The archive's bytes go along with its directory, which must come from those same bytes.
    EXPECT_EQ(ArchiveKindOf(archive, ReadZipDirectory(archive)), c.Kind);
  }
}

}  // namespace
