// Key decoding: control bytes, UTF-8 characters and escape sequences.
//
// The decoder looks at the front of its pending bytes, takes one whole unit
// (a control byte, a character or a sequence) when all of its bytes have
// arrived, and leaves an unfinished unit pending. So a key split across two
// reads decodes exactly as when it arrives in one.
#include "console/key_decoder.h"

#include "text/code_page_437.h"
#include "text/text_conversion.h"
#include "text/utf8.h"

namespace {

constexpr char kEsc = '\x1b';
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyEsc = 27;
// The most bytes kept of an unfinished sequence. A longer run of
// parameters loses bytes from its middle, which changes no key: only the
// first number and the final byte choose it.
constexpr size_t kLongestPending = 32;

// How far one unit reaches into the pending bytes.
struct Unit {
  bool Complete;  // all of its bytes have arrived
  size_t Length;  // bytes it takes when complete
};

constexpr Unit kIncomplete{false, 0};

void PushExtended(std::vector<uint8_t>& keys, uint8_t scan_code) {
  keys.push_back(0);
  keys.push_back(scan_code);
}

bool IsParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// The extent of the UTF-8 character at the front of `in` (which starts
// with a byte of 0x80 or more). A byte that cannot be part of it makes the
// lead byte a unit of its own, to be dropped.
Unit MeasureUtf8(std::string_view in) {
  const auto length = static_cast<size_t>(Utf8SequenceLength(static_cast<unsigned char>(in[0])));
  if (length == 0) return {true, 1};
  for (size_t i = 1; i < length; ++i) {
    if (i == in.size()) return kIncomplete;
    if (!IsUtf8Continuation(static_cast<unsigned char>(in[i]))) return {true, 1};
  }
  return {true, length};
}

// Appends the program's form of a typed character: Esperanto letters with
// circumflex as "^" and the letter, u with breve as "ú". A combining mark
// becomes a key of its own, which the line input joins to the letter before
// it (input methods send "s" and U+0302 for ŝ). A character with no form
// is counted as dropped, so that the backend can ring the bell.
void PushCharacter(KeyDecoder& decoder, char32_t code_point, std::vector<uint8_t>& keys) {
  if (const int mark = ComposingMarkIndex(code_point); mark >= 0) {
    PushExtended(keys, static_cast<uint8_t>(kScanFirstMark + mark));
    return;
  }
  std::string form;
  // Bytes below 32 are control keys to the program (8 Backspace, 13 Enter,
  // 27 Esc), so the glyphs that stand for them on screen are not typed.
  if (!AppendProgramForm(form, code_point) || static_cast<uint8_t>(form[0]) < 32) {
    ++decoder.DroppedCharacters;
    return;
  }
  for (const char byte : form) keys.push_back(static_cast<uint8_t>(byte));
}

void DecodeUtf8Unit(KeyDecoder& decoder, std::string_view unit, std::vector<uint8_t>& keys) {
  const Utf8Char decoded = DecodeUtf8(unit);
  // Overlong forms and surrogates decode as malformed: dropped.
  if (decoded.Length == static_cast<int>(unit.size())) PushCharacter(decoder, decoded.CodePoint, keys);
}

uint8_t ScanOfTildeKey(int number) {
  switch (number) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(kScanF1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(kScanF1 + number - 12);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return kScanUnknown;
  }
}

// Keys that CSI and SS3 share, named by their final byte. Modifiers
// (Shift, Ctrl, Alt in the parameters) are ignored: Ctrl-Up is Up.
uint8_t ScanOfFinalLetter(char final) {
  switch (final) {
    case 'A': case 'a': return kScanUp;
    case 'B': case 'b': return kScanDown;
    case 'C': case 'c': return kScanRight;
    case 'D': case 'd': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(kScanF1 + final - 'P');
    case 'Z': return kScanBackTab;
    default: return kScanUnknown;
  }
}

// The first number of the parameters, 0 when there is none; -1 when the
// parameters start with a private marker (< = > ?), which no key sends.
int FirstParameter(std::string_view parameters) {
  if (!parameters.empty() && parameters[0] >= 0x3C) return -1;
  int number = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > 9999) return 10000;  // no key has such a number
  }
  return number;
}

void PushCsiKey(std::string_view parameters, char final, std::vector<uint8_t>& keys) {
  const int number = FirstParameter(parameters);
  uint8_t scan = kScanUnknown;
  if (number < 0) {
    scan = kScanUnknown;
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    scan = ScanOfTildeKey(number);  // rxvt marks Shift with $, Ctrl with ^
  } else {
    scan = ScanOfFinalLetter(final);
  }
  PushExtended(keys, scan);
}

// SS3 sends the keypad's own keys in application mode: those that have a
// character give it.
void PushSs3Key(char final, std::vector<uint8_t>& keys) {
  static constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
  static constexpr std::string_view kKeypadChars = "*+,-./0123456789=";
  if (final == 'M') {
    keys.push_back(kKeyEnter);
  } else if (const size_t at = kKeypadFinals.find(final); at != std::string_view::npos) {
    keys.push_back(static_cast<uint8_t>(kKeypadChars[at]));
  } else {
    PushExtended(keys, ScanOfFinalLetter(final));
  }
}

// ESC [ or ESC O, then parameter bytes, intermediate bytes and a final
// byte. A byte that cannot continue the sequence ends it as an unknown key
// and is decoded on its own.
Unit DecodeSequence(std::string_view in, std::vector<uint8_t>& keys) {
  const bool csi = in[1] == '[';
  if (csi && in.size() > 2 && in[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (in.size() == 3) return kIncomplete;
    const char letter = in[3];
    PushExtended(keys, letter >= 'A' && letter <= 'E' ? kScanF1 + (letter - 'A') : kScanUnknown);
    return {true, 4};
  }
  size_t i = 2;
  while (i < in.size() && IsParameterByte(in[i])) ++i;
  const size_t parameters_end = i;
  // rxvt ends Shift-modified keys with '$', which is an intermediate byte elsewhere.
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2F && !(csi && in[i] == '$')) ++i;
  if (i == in.size()) return kIncomplete;
  const char final = in[i];
  if (!IsFinalByte(final) && final != '$') {
    PushExtended(keys, kScanUnknown);
    return {true, i};
  }
  const bool has_intermediates = i != parameters_end;
  if (has_intermediates) {
    PushExtended(keys, kScanUnknown);
  } else if (csi) {
    PushCsiKey(in.substr(2, parameters_end - 2), final, keys);
  } else {
    PushSs3Key(final, keys);
  }
  return {true, i + 1};
}

// What follows an Esc byte: a sequence, Alt with a key (one unknown key),
// or another key right after the Esc key.
Unit DecodeEscape(std::string_view in, std::vector<uint8_t>& keys) {
  if (in.size() == 1) return kIncomplete;
  const auto next = static_cast<unsigned char>(in[1]);
  if (next == '[' || next == 'O') return DecodeSequence(in, keys);
  if (next < 0x20 || next == 0x7F) {
    keys.push_back(kKeyEsc);
    return {true, 1};
  }
  if (next < 0x80) {
    PushExtended(keys, kScanUnknown);
    return {true, 2};
  }
  const Unit character = MeasureUtf8(in.substr(1));
  if (!character.Complete) return kIncomplete;
  PushExtended(keys, kScanUnknown);
  return {true, 1 + character.Length};
}

void DecodeControl(KeyDecoder& decoder, uint8_t byte, std::vector<uint8_t>& keys) {
  switch (byte) {
    case 0:
      break;  // Ctrl-Space: a 0 here would swallow the next key as its scan code
    case kInterruptByte:
      decoder.Interrupted = true;
      break;
    case 10:
      if (!decoder.AfterCarriageReturn) keys.push_back(kKeyEnter);
      break;
    case 13:
      keys.push_back(kKeyEnter);
      break;
    case 8:
    case 0x7F:
      keys.push_back(kKeyBackspace);
      break;
    default:
      keys.push_back(byte);  // Tab and the other Ctrl keys, as a PC gives them
  }
}

// Decodes the unit at the front of `in`.
Unit DecodeUnit(KeyDecoder& decoder, std::string_view in, std::vector<uint8_t>& keys) {
  const auto first = static_cast<unsigned char>(in[0]);
  if (first == static_cast<unsigned char>(kEsc)) return DecodeEscape(in, keys);
  if (first < 0x20 || first == 0x7F) {
    DecodeControl(decoder, first, keys);
    return {true, 1};
  }
  if (first < 0x80) {
    keys.push_back(first);
    return {true, 1};
  }
  const Unit unit = MeasureUtf8(in);
  if (unit.Complete && unit.Length > 1) DecodeUtf8Unit(decoder, in.substr(0, unit.Length), keys);
  return unit;
}

// Leading zeros of a pending sequence's first number choose no key. They
// go before the middle of a long sequence is dropped, so that the byte that
// ends the first number stays among the bytes kept: else a run of zeros
// would push it out, and the key would depend on how the reads fell.
void DropLeadingZeros(std::string& pending) {
  if (pending.size() < 3 || pending[0] != kEsc) return;
  constexpr size_t kFirstParameterAt = 2;  // after ESC [ or ESC O
  size_t end = kFirstParameterAt;
  while (end + 1 < pending.size() && pending[end] == '0' && pending[end + 1] >= '0' && pending[end + 1] <= '9') ++end;
  pending.erase(kFirstParameterAt, end - kFirstParameterAt);
}

}  // namespace

void ResetKeyDecoder(KeyDecoder& decoder) {
  decoder.Pending.clear();
  decoder.AfterCarriageReturn = false;
  decoder.Interrupted = false;
  decoder.DroppedCharacters = 0;
}

void DecodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<uint8_t>& keys) {
  if (decoder.Interrupted) return;
  decoder.Pending.append(bytes);
  size_t start = 0;
  while (start < decoder.Pending.size() && !decoder.Interrupted) {
    const std::string_view rest = std::string_view(decoder.Pending).substr(start);
    const Unit unit = DecodeUnit(decoder, rest, keys);
    if (!unit.Complete) break;
    decoder.AfterCarriageReturn = rest[0] == '\r' && unit.Length == 1;
    start += unit.Length;
  }
  decoder.Pending.erase(0, start);
  if (decoder.Interrupted) decoder.Pending.clear();
  if (decoder.Pending.size() > kLongestPending) DropLeadingZeros(decoder.Pending);
  if (decoder.Pending.size() > kLongestPending) {
    const size_t keep_at_each_end = kLongestPending / 2;
    decoder.Pending.erase(keep_at_each_end, decoder.Pending.size() - 2 * keep_at_each_end);
  }
}

void FinishPendingKey(KeyDecoder& decoder, std::vector<uint8_t>& keys) {
  if (decoder.Pending.empty()) return;
  if (decoder.Pending[0] == kEsc) {
    if (decoder.Pending.size() == 1) {
      keys.push_back(kKeyEsc);
    } else {
      PushExtended(keys, kScanUnknown);
    }
  }
  decoder.Pending.clear();
  decoder.AfterCarriageReturn = false;
}
