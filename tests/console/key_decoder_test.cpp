// The key decoder: characters, Esperanto letters, escape sequences, the
// lone Esc, malformed input, and reads split anywhere.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Keys = std::vector<uint8_t>;

// One input and the keys it must give. The tests run each case whole, split in two at every place,
// and one byte per read, so a row added to the table has to hold for all of these.
struct DecodeCase {
  const char* Name;
  std::string Bytes;  // as the terminal sends them
  bool Timeout;       // nothing follows within the Esc timeout
  // Keys as the program reads them: one code page 437 byte for a character, or a 0 followed by a
  // scan code for a special key. A letter with circumflex takes two bytes, '^' and then the plain
  // letter.
  Keys Expected;
};

Keys Extended(uint8_t scan) { return {0, scan}; }
// Stands for a sequence that is recognised as one but has no key of its own. It still gives one
// whole key, so the bytes inside it never show up as typed letters.
Keys Unknown() { return Extended(kScanUnknown); }
// Joins the keys of several presses in order. A special key adds two bytes and a plain one adds
// one, so Concat({Extended(kScanRight), {'x'}}) is three bytes long.
Keys Concat(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A literal is broken after a hex escape when a hex digit follows, as in "\xC3" "a", because the
// escape would take the digit in. The s suffix keeps the zero byte of "a\0b" from ending the
// string. CR LF counts as one enter but a second CR or LF is a new one: "\r\r\n\n" is CR, CR LF,
// LF and gives 13 three times.
const DecodeCase kCases[] = {
    // Plain keys and the control keys the program knows.
    {"ascii", "Ab1 ~", false, {'A', 'b', '1', ' ', '~'}},
    {"enter as CR", "\r", false, {13}},
    {"enter as LF", "\n", false, {13}},
    {"CR LF is one enter", "a\r\nb", false, {'a', 13, 'b'}},
    {"two enters", "\r\r\n\n", false, {13, 13, 13}},
    {"backspace as DEL", "\x7f", false, {8}},
    {"backspace as BS", "\b", false, {8}},
    {"tab and ctrl keys pass", "\t\x01\x1a", false, {9, 1, 26}},
    {"ctrl-space is dropped", "a\0b"s, false, {'a', 'b'}},
    // UTF-8 to code page 437.
    {"German letters", "äöüÄÖÜßé", false, {132, 148, 129, 142, 153, 154, 225, 130}},
    {"other letters of the code page", "çñÅæ£½α░π", false, {135, 164, 143, 145, 156, 171, 224, 176, 227}},
    {"sharp s typed as beta", "β", false, {225}},
    {"house glyph", "⌂", false, {127}},
    {"Esperanto circumflex letters", "ĉĝĥĵŝ", false, {'^', 'c', '^', 'g', '^', 'h', '^', 'j', '^', 's'}},
    {"Esperanto capitals", "ĈĜĤĴŜ", false, {'^', 'C', '^', 'G', '^', 'H', '^', 'J', '^', 'S'}},
    {"u with breve", "ŭŬ", false, {163, 163}},
    {"characters without a form are dropped", "a€日😀b", false, {'a', 'b'}},
    {"control glyphs are not typed", "☺←§", false, {}},
    // Malformed UTF-8 is dropped without taking good bytes along.
    {"lone lead byte", "\xC3" "a", false, {'a'}},
    {"lone continuation byte", "\x80\xBF" "a", false, {'a'}},
    {"overlong slash", "\xC0\xAF" "a", false, {'a'}},
    {"overlong three bytes", "\xE0\x80\xAF" "a", false, {'a'}},
    {"surrogate", "\xED\xA0\x80" "a", false, {'a'}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80" "a", false, {'a'}},
    {"truncated by an escape", "\xE2\x82\x1b[A", false, Extended(kScanUp)},
    {"truncated at the end", "a\xE2\x82", true, {'a'}},
    // CSI letters, with and without modifiers.
    {"up", "\x1b[A", false, Extended(kScanUp)},
    {"down", "\x1b[B", false, Extended(kScanDown)},
    {"right", "\x1b[C", false, Extended(kScanRight)},
    {"left", "\x1b[D", false, Extended(kScanLeft)},
    {"home", "\x1b[H", false, Extended(kScanHome)},
    {"end", "\x1b[F", false, Extended(kScanEnd)},
    {"ctrl up", "\x1b[1;5A", false, Extended(kScanUp)},
    {"shift alt left", "\x1b[1;4D", false, Extended(kScanLeft)},
    {"ctrl home", "\x1b[1;5H", false, Extended(kScanHome)},
    {"shift F1 in CSI form", "\x1b[1;2P", false, Extended(kScanF1)},
    {"ctrl F4 in CSI form", "\x1b[1;5S", false, Extended(kScanF1 + 3)},
    {"shift tab", "\x1b[Z", false, Extended(kScanBackTab)},
    // SS3.
    {"SS3 up", "\x1bOA", false, Extended(kScanUp)},
    {"SS3 down", "\x1bOB", false, Extended(kScanDown)},
    {"SS3 right", "\x1bOC", false, Extended(kScanRight)},
    {"SS3 left", "\x1bOD", false, Extended(kScanLeft)},
    {"SS3 home", "\x1bOH", false, Extended(kScanHome)},
    {"SS3 end", "\x1bOF", false, Extended(kScanEnd)},
    {"SS3 F1..F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", false,
     Concat({Extended(0x3B), Extended(0x3C), Extended(0x3D), Extended(0x3E)})},
    {"SS3 with modifier", "\x1bO5Q", false, Extended(0x3C)},
    {"SS3 keypad enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOk", false, {13, '0', '9', '+'}},
    // Number keys ending in ~.
    {"home, insert, delete, end", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~", false,
     Concat({Extended(kScanHome), Extended(kScanInsert), Extended(kScanDelete), Extended(kScanEnd)})},
    {"page up and down", "\x1b[5~\x1b[6~", false, Concat({Extended(kScanPageUp), Extended(kScanPageDown)})},
    {"rxvt home and end", "\x1b[7~\x1b[8~", false, Concat({Extended(kScanHome), Extended(kScanEnd)})},
    {"F1..F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", false,
     Concat({Extended(0x3B), Extended(0x3C), Extended(0x3D), Extended(0x3E), Extended(0x3F)})},
    {"F6..F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", false,
     Concat({Extended(0x40), Extended(0x41), Extended(0x42), Extended(0x43), Extended(0x44)})},
    {"F11 and F12", "\x1b[23~\x1b[24~", false, Concat({Extended(kScanF11), Extended(kScanF12)})},
    {"modified delete and F12", "\x1b[3;5~\x1b[24;8~", false,
     Concat({Extended(kScanDelete), Extended(kScanF12)})},
    {"rxvt shift insert and ctrl delete", "\x1b[2$\x1b[3^", false,
     Concat({Extended(kScanInsert), Extended(kScanDelete)})},
    {"rxvt shift up", "\x1b[a", false, Extended(kScanUp)},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", false, Concat({Extended(0x3B), Extended(0x3F)})},
    // Sequences never leak letters.
    {"letters after a sequence are keys", "\x1b[1;5Cx", false, Concat({Extended(kScanRight), {'x'}})},
    {"unknown number key", "\x1b[99~", false, Unknown()},
    {"keypad centre", "\x1b[E", false, Unknown()},
    {"private report", "\x1b[?1;2c", false, Unknown()},
    {"intermediate byte", "\x1b[1 q", false, Unknown()},
    {"unknown SS3", "\x1bOz", false, Unknown()},
    {"alt with a letter", "\x1bx", false, Unknown()},
    {"alt with a letter of the code page", "\x1b\xC3\xA4" "a", false, Concat({Unknown(), {'a'}})},
    {"sequence cut by a control key", "\x1b[1\r", false, Concat({Unknown(), {13}})},
    {"long parameters", "\x1b[" + std::string(40, '1') + "A", false, Extended(kScanUp)},
    {"long parameters of a number key", "\x1b[" + std::string(40, '0') + "3~", false, Extended(kScanDelete)},
    {"leading zeros reaching past the kept bytes",
     "\x1b[" + std::string(20, '0') + "1=" + std::string(20, '0') + "~", false, Extended(kScanHome)},
    {"unfinished sequence at the timeout", "\x1b[1;", true, Unknown()},
    {"unfinished SS3 at the timeout", "\x1bO", true, Unknown()},
    // Esc.
    {"lone esc after the timeout", "\x1b", true, {27}},
    {"esc still waiting", "\x1b", false, {}},
    {"esc esc", "\x1b\x1b", true, {27, 27}},
    {"esc then enter", "\x1b\r", false, {27, 13}},
    {"esc then a sequence", "\x1b\x1b[B", false, Concat({{27}, Extended(kScanDown)})},
    // Ctrl-C ends the input: what came before it counts, nothing after.
    {"interrupt", "ab\x03" "cd\x1b[A", false, {'a', 'b'}},
};

// Feeds the case's bytes to the decoder in pieces that end at the given cuts. Cuts are offsets
// from the start of the input, ascending and not past its end, since each piece's length is cut -
// start. With {2} and "\x1b[A" the pieces are "\x1b[" and "A"; without cuts all bytes arrive in
// one read. The reset at the start lets a caller use one decoder for many runs.
Keys DecodeInPieces(const DecodeCase& c, const std::vector<size_t>& cuts, KeyDecoder& decoder) {
  ResetKeyDecoder(decoder);
  Keys keys;
  size_t start = 0;
  for (size_t cut : cuts) {
    DecodeKeyBytes(decoder, std::string_view(c.Bytes).substr(start, cut - start), keys);
    start = cut;
  }
  DecodeKeyBytes(decoder, std::string_view(c.Bytes).substr(start), keys);
  // The timeout comes only after the last piece. Between pieces it would turn a split sequence
  // into a lone Esc and stray letters.
  if (c.Timeout) FinishPendingKey(decoder, keys);
  return keys;
}

TEST(KeyDecoderTest, DecodesEachKindOfInput) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    KeyDecoder decoder;
    EXPECT_EQ(DecodeInPieces(c, {}, decoder), c.Expected);
    // Only a timeout has to empty the pending bytes. Without one the decoder may rightly hold
    // some, as in "esc still waiting", where the Esc is kept and no key is given yet.
    if (c.Timeout) {
      EXPECT_TRUE(decoder.Pending.empty());
    }
  }
}

// A terminal read can end anywhere, even inside a UTF-8 character, an escape sequence or a CR LF
// pair. Cutting "a\r\nb" after byte 2 puts the LF at the start of the next read, and it still must
// not count as a second enter.
TEST(KeyDecoderTest, SplitReadsDecodeAsOneRead) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    KeyDecoder decoder;
    // Cuts run from 1 to size - 1, so no piece is empty. An input of one byte has no cut and runs
    // only once, in the check below the loop.
    for (size_t cut = 1; cut < c.Bytes.size(); ++cut) {
      SCOPED_TRACE("split after byte " + std::to_string(cut));
      EXPECT_EQ(DecodeInPieces(c, {cut}, decoder), c.Expected);
    }
    std::vector<size_t> every_byte;
    for (size_t cut = 1; cut < c.Bytes.size(); ++cut) every_byte.push_back(cut);
    EXPECT_EQ(DecodeInPieces(c, every_byte, decoder), c.Expected) << "one byte per read";
  }
}

// An Esc may be the key itself or the start of a sequence, so it gives nothing until more bytes or
// the timeout decide. Here "[" and "A" follow in reads of their own and the three bytes become the
// up key, with no key 27 before it.
TEST(KeyDecoderTest, PendingEscWaitsForTheTimeout) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  Keys keys;
  DecodeKeyBytes(decoder, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(decoder.Pending, "\x1b");
  DecodeKeyBytes(decoder, "[", keys);
  EXPECT_TRUE(keys.empty());
  DecodeKeyBytes(decoder, "A", keys);
  EXPECT_EQ(keys, Extended(kScanUp));
  EXPECT_TRUE(decoder.Pending.empty());
}

// A sequence that never ends must not make the buffer grow, yet its end still has to be found. The
// loop sends 100,000 parameter digits, far more than the 64 bytes allowed to stay pending.
TEST(KeyDecoderTest, EndlessParametersKeepThePendingBytesShort) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  Keys keys;
  DecodeKeyBytes(decoder, "\x1b[1;", keys);
  for (int i = 0; i < 1000; ++i) DecodeKeyBytes(decoder, std::string(100, '5'), keys);
  EXPECT_LE(decoder.Pending.size(), 64u);
  // F still closes the sequence as the End key in spite of the digits that were not kept, and x
  // after it is an ordinary key again.
  DecodeKeyBytes(decoder, "Fx", keys);
  EXPECT_EQ(keys, Concat({Extended(kScanEnd), {'x'}}));
}

// Byte 3 arrives in the middle of a sequence. The cut sequence is given as one unknown key first,
// then the decoder is interrupted and takes no more bytes. The final FinishPendingKey shows that
// nothing was left pending either.
TEST(KeyDecoderTest, InterruptStopsTheDecoder) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  Keys keys;
  DecodeKeyBytes(decoder, "\x1b[1", keys);
  DecodeKeyBytes(decoder, "\x03", keys);
  EXPECT_TRUE(decoder.Interrupted);
  DecodeKeyBytes(decoder, "abc", keys);
  FinishPendingKey(decoder, keys);
  EXPECT_EQ(keys, Concat({Unknown()}));  // the cut sequence, then nothing
}

}  // namespace

// Combining marks arrive as keys of their own, for the line input to join
// to the letter before them; characters without a form are counted, for
// the bell. Both come out the same however the reads fall.
TEST(KeyDecoderTest, CombiningMarksAreKeysAndCharactersWithoutAFormAreCounted) {
  struct Case {
    const char* Name;
    std::string Bytes;
    Keys Expected;
    uint64_t Dropped;  // characters that rang the bell
  };
  // The place counts the composing marks in the order of the second case, not by code point. The
  // marks skip U+0304 and U+0305, so mark(4) is U+0306, the breve.
  const auto mark = [](int place) { return Extended(static_cast<uint8_t>(kScanFirstMark + place)); };
  // Dropped counts characters, not bytes: the euro sign, the Japanese character and the emoji take
  // 3 + 3 + 4 bytes and count as 3. A mark that composes nothing counts too, while malformed bytes
  // add nothing.
  const Case cases[] = {
      {"s and a combining circumflex", "s\xCC\x82", Concat({{'s'}, mark(2)}), 0},
      {"every composing mark", "\xCC\x80\xCC\x81\xCC\x82\xCC\x83\xCC\x86\xCC\x88\xCC\x8A\xCC\xA7",
       Concat({mark(0), mark(1), mark(2), mark(3), mark(4), mark(5), mark(6), mark(7)}), 0},
      {"a mark that composes nothing", "a\xCC\x84" "b", {'a', 'b'}, 1},
      {"characters without a form", "a\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80" "b", {'a', 'b'}, 3},
      {"control glyphs", "\xE2\x98\xBA\xE2\x86\x90", {}, 2},
      {"malformed bytes are no characters", "\xC3" "a\x80", {'a'}, 0},
      {"characters with a form", "\xC3\xA4\xC4\x89\xC5\xAD", {132, '^', 'c', 163}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<size_t> every_byte;
    for (size_t cut = 1; cut < c.Bytes.size(); ++cut) every_byte.push_back(cut);
    // The empty list of cuts is the single read and every_byte the finest split; keys and count
    // must agree for both.
    for (const std::vector<size_t>& cuts : {std::vector<size_t>{}, every_byte}) {
      KeyDecoder decoder;
      // DecodeInPieces reads only the bytes and the timeout flag, so the expected keys inside the
      // temporary case stay empty. Each run has a decoder of its own, because the count checked
      // next is that of one run.
      EXPECT_EQ(DecodeInPieces({c.Name, c.Bytes, true, {}}, cuts, decoder), c.Expected);
      EXPECT_EQ(decoder.DroppedCharacters, c.Dropped);
    }
  }
}
