/*
 * Turns a JournalCheckpoint into a flat run of bytes and back. Nothing in the bytes names a field,
 * so both functions must walk the fields in the same order and with the same widths; a change to
 * one needs the same change in the other. The encoder ends with a fingerprint of what it wrote,
 * and the decoder lets CheckpointBody refuse the bytes before it reads a field.
 */
#include "reviews/journal_checkpoint.h"

#include "reviews/checkpoint_bytes.h"

namespace {

constexpr std::string_view kMagic = "nelvas journal checkpoint\n";
constexpr uint32_t kFormat = 1;

}  // namespace

std::string EncodeJournalCheckpoint(const JournalCheckpoint& checkpoint) {
  std::string out(kMagic);
  PutNumber(out, kFormat);
  PutNumber(out, kCheckpointOrderMark);
  PutText(out, checkpoint.Key);
  PutNumber(out, checkpoint.Device);
  PutNumber(out, checkpoint.Inode);
  PutSegments(out, checkpoint.Prefix);
  // Widened to 64 bits, since the size of long differs between platforms and the format's must
  // not.
  PutNumber(out, int64_t(checkpoint.Lines));
  PutNumber(out, uint32_t(checkpoint.DamagedLines.size()));
  for (const long line : checkpoint.DamagedLines) PutNumber(out, int64_t(line));
  PutNumber(out, int64_t(checkpoint.Runs));
  PutNumber(out, checkpoint.LatestDay);
  for (const auto& direction : checkpoint.Drills.Days) {
    for (const int64_t day : direction) PutNumber(out, day);
  }
  PutNumber(out, uint32_t(checkpoint.Names.size()));
  for (const auto& [name, ours] : checkpoint.Names) {
    PutText(out, name);
    PutNumber(out, uint8_t(ours ? 1 : 0));
  }
  PutOwnFingerprint(out);
  return out;
}

bool DecodeJournalCheckpoint(std::string_view bytes, JournalCheckpoint& checkpoint) {
  std::string_view body;
  if (!CheckpointBody(bytes, kMagic, body)) return false;
  CheckpointReader in{body, true, {}};
  // A refusal up to here leaves `checkpoint` as it was; a later one leaves it partly filled, so
  // its fields count only when true is returned.
  if (in.Get<uint32_t>() != kFormat || in.Get<uint32_t>() != kCheckpointOrderMark) return false;
  checkpoint.Key = std::string(in.GetText());
  checkpoint.Device = in.Get<uint64_t>();
  checkpoint.Inode = in.Get<uint64_t>();
  checkpoint.Prefix = in.GetSegments();
  checkpoint.Lines = long(in.Get<int64_t>());
  const uint32_t damaged = in.Get<uint32_t>();
  checkpoint.DamagedLines.clear();
  // Testing in.Whole on each turn keeps a count larger than the bytes can bear from running the
  // loop to its end.
  for (uint32_t n = 0; n < damaged && in.Whole; ++n) checkpoint.DamagedLines.push_back(long(in.Get<int64_t>()));
  checkpoint.Runs = long(in.Get<int64_t>());
  checkpoint.LatestDay = in.Get<int64_t>();
  for (auto& direction : checkpoint.Drills.Days) {
    for (int64_t& day : direction) day = in.Get<int64_t>();
  }
  const uint32_t names = in.Get<uint32_t>();
  checkpoint.Names.clear();
  for (uint32_t n = 0; n < names && in.Whole; ++n) {
    // Read in a statement of its own, because the order in which a call's arguments are worked out
    // is not fixed and the name must come before its flag.
    const std::string_view name = in.GetText();
    checkpoint.Names.emplace_back(std::string(name), in.Get<uint8_t>() != 0);
  }
  // Bytes left over are refused just as missing ones are.
  return in.Whole && in.Left.empty();
}
