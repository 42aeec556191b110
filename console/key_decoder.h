// The key decoder: turns the bytes a terminal sends for key presses into
// the keys of a PC keyboard, as ReadKey returns them.
//
// Characters arrive as UTF-8 and become the program's text form (code
// page 437 bytes, "^c" for ĉ); a character that has none is counted, so
// that the backend rings the bell for it. Function and
// cursor keys arrive as escape sequences (CSI "ESC [" or SS3 "ESC O", with
// parameters) and become 0 followed by the key's PC scan code. The decoder
// is pure: the backend feeds it what read() returned, in pieces of any
// size, and tells it when the Esc timeout has passed.
#ifndef NELVAS_CONSOLE_KEY_DECODER_H_
#define NELVAS_CONSOLE_KEY_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// PC scan codes of the keys without a character code.
constexpr uint8_t kScanF1 = 0x3B;     // F1..F10 are 0x3B..0x44
constexpr uint8_t kScanF11 = 0x85;
constexpr uint8_t kScanF12 = 0x86;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPageUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPageDown = 0x51;
constexpr uint8_t kScanInsert = 0x52;
constexpr uint8_t kScanDelete = 0x53;
constexpr uint8_t kScanBackTab = 0x0F;  // Shift-Tab
// A sequence the decoder does not know (Alt with a letter, keypad centre,
// a terminal's private key) still arrives as one key, so that none of its
// letters answers a prompt. No PC key has this scan code, and as a
// character it is no letter, digit or control key that a prompt waits for.
constexpr uint8_t kScanUnknown = 0xFF;
// A combining mark typed after a letter: kScanFirstMark plus the mark's
// place in kComposingMarks. No PC key has these scan codes; the line input
// joins the mark to the letter before it, every other prompt passes it over.
constexpr uint8_t kScanFirstMark = 0xF0;

// The byte Ctrl-C sends: the learner asks to stop.
constexpr uint8_t kInterruptByte = 3;
// How long the backend waits after an Esc byte before taking it as the Esc
// key itself rather than the start of a sequence.
constexpr int kEscTimeoutMilliseconds = 50;

struct KeyDecoder {
  std::string Pending;       // bytes of a key whose last byte has not arrived
  bool AfterCarriageReturn;  // the last byte was CR: an LF right after it is the same Enter
  bool Interrupted;          // Ctrl-C arrived; bytes after it are ignored
  uint64_t DroppedCharacters;  // characters typed that have no form, since the reset
};

void ResetKeyDecoder(KeyDecoder& decoder);

// Decodes `bytes`, which continue whatever was pending, and appends the keys
// whose bytes are complete to `keys`. An unfinished sequence or character
// stays pending for the next call.
void DecodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<uint8_t>& keys);

// Nothing followed the pending bytes within the Esc timeout: a lone Esc
// becomes the Esc key, an unfinished sequence one unknown key, and an
// unfinished UTF-8 character is dropped.
void FinishPendingKey(KeyDecoder& decoder, std::vector<uint8_t>& keys);

#endif  // NELVAS_CONSOLE_KEY_DECODER_H_
