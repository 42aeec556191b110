// Fuzz target: arbitrary terminal input through the key decoder, once in
// one piece and once split into reads of 1 to 8 bytes as a slow link or a
// busy terminal delivers them. The first two bytes choose the split; the
// rest is the input.
//
// Beyond what the sanitizers see, it checks that:
//   - both ways give the same keys: a key split across reads decodes as one;
//   - both ways count the same characters without a form (the bells rung);
//   - every 0 is followed by a scan code, so no key is half an extended key;
//   - the pending bytes stay bounded, whatever arrives;
//   - after the Esc timeout nothing is pending any more.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

// The longest unit the decoder waits for: an escape sequence of at most 32
// bytes and a character of at most 4.
constexpr size_t kMostPending = 40;

void Expect(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_key_decoder: %s\n", what);
  std::abort();
}

void CheckKeys(const std::vector<uint8_t>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != 0) continue;
    Expect(i + 1 < keys.size(), "a 0 without its scan code");
    ++i;
  }
}

// The keys decoded, and the characters dropped for want of a form.
struct Decoded {
  std::vector<uint8_t> Keys;  // the keys in the order they came
  uint64_t Dropped;           // the decoder's count of characters without a form
};

Decoded DecodeInOnePiece(std::string_view input) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  std::vector<uint8_t> keys;
  DecodeKeyBytes(decoder, input, keys);
  FinishPendingKey(decoder, keys);
  Expect(decoder.Pending.empty(), "bytes pending after the Esc timeout");
  return {keys, decoder.DroppedCharacters};
}

Decoded DecodeInPieces(std::string_view input, uint16_t split) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  std::vector<uint8_t> keys;
  uint32_t state = split | 1u;
  while (!input.empty()) {
    state = state * 1103515245u + 12345u;
    const size_t piece = std::min<size_t>(input.size(), 1 + (state >> 16) % 8);
    DecodeKeyBytes(decoder, input.substr(0, piece), keys);
    Expect(decoder.Pending.size() <= kMostPending, "pending bytes grow without bound");
    input.remove_prefix(piece);
  }
  FinishPendingKey(decoder, keys);
  return {keys, decoder.DroppedCharacters};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto split = static_cast<uint16_t>(data[0] | data[1] << 8);
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  const Decoded whole = DecodeInOnePiece(input);
  const Decoded pieces = DecodeInPieces(input, split);
  CheckKeys(whole.Keys);
  Expect(whole.Keys == pieces.Keys, "split reads give other keys than one read");
  Expect(whole.Dropped == pieces.Dropped, "split reads ring other bells than one read");
  return 0;
}
