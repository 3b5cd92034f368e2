#include "host/unix/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {
namespace {

using namespace std::string_view_literals;

constexpr KeyStroke key(std::uint8_t ascii, std::uint8_t scan) { return {ascii, scan}; }
constexpr KeyStroke extended(std::uint8_t scan) { return {0, scan}; }

std::string shown(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      text += "ESC ";
    } else if (byte >= 0x21 && byte <= 0x7E) {
      text += c;
      text += ' ';
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X ", byte);
      text += hex;
    }
  }
  return text;
}

// The bytes in a heap block of exactly their size, so that ASan reports any read past them.
class Exact {
 public:
  explicit Exact(std::string_view bytes)
      : data_(std::make_unique<char[]>(bytes.size())), size_(bytes.size()) {
    if (!bytes.empty()) std::memcpy(data_.get(), bytes.data(), bytes.size());
  }
  std::string_view view(std::size_t length) const { return {data_.get(), length}; }
  std::string_view view() const { return view(size_); }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
};

DecodeResult decode_exact(KeyDecoder& decoder, std::string_view bytes, bool timed_out) {
  const Exact exact(bytes);
  return decoder.decode(exact.view(), timed_out);
}

// Decodes a whole input the way the key source does, resolving a pending rest at the end.
std::vector<KeyStroke> keys_of(KeyDecoder& decoder, std::string_view input) {
  const Exact exact(input);
  std::string_view rest = exact.view();
  std::vector<KeyStroke> keys;
  while (!rest.empty()) {
    DecodeResult result = decoder.decode(rest, false);
    if (result.status == DecodeStatus::NeedMore) result = decoder.decode(rest, true);
    if (result.consumed == 0 || result.consumed > rest.size()) {
      ADD_FAILURE() << "consumed " << result.consumed << " of " << shown(rest);
      break;
    }
    if (result.status == DecodeStatus::Key) keys.push_back(result.key);
    rest.remove_prefix(result.consumed);
  }
  return keys;
}

struct KeyCase {
  std::string_view bytes;
  KeyStroke key;
};

// Every form a key arrives in, grouped by key family. Each one must be a whole key on its
// own, and must leave a byte that follows it alone.
const KeyCase KEY_CASES[] = {
    // printable characters, with their key's scan code
    {"a"sv, key('a', 0x1E)}, {"A"sv, key('A', 0x1E)}, {"t"sv, key('t', 0x14)},
    {"1"sv, key('1', 0x02)}, {"!"sv, key('!', 0x02)}, {"0"sv, key('0', 0x0B)},
    {" "sv, key(' ', 0x39)}, {"~"sv, key('~', 0x29)}, {"}"sv, key('}', 0x1B)},
    {"/"sv, key('/', 0x35)}, {"\\"sv, key('\\', 0x2B)},
    // Enter, Ctrl-Enter
    {"\r"sv, key(0x0D, 0x1C)}, {"\033[13u"sv, key(0x0D, 0x1C)}, {"\033OM"sv, key(0x0D, 0x1C)},
    {"\033[57414u"sv, key(0x0D, 0x1C)},
    {"\n"sv, key(0x0A, 0x1C)}, {"\033[13;5u"sv, key(0x0A, 0x1C)},
    {"\033[27;5;13~"sv, key(0x0A, 0x1C)},
    // Tab, Shift-Tab
    {"\t"sv, key(0x09, 0x0F)}, {"\033[9u"sv, key(0x09, 0x0F)},
    {"\033[Z"sv, extended(0x0F)}, {"\033[9;2u"sv, extended(0x0F)},
    // Bksp and Ctrl-Bksp with the usual erase character DEL
    {"\x7F"sv, key(0x08, 0x0E)}, {"\033[127u"sv, key(0x08, 0x0E)},
    {"\b"sv, key(0x7F, 0x0E)}, {"\033[127;5u"sv, key(0x7F, 0x0E)},
    {"\033[27;5;127~"sv, key(0x7F, 0x0E)},
    // Esc (the lone ESC is timing, tested apart), Ctrl-C, Ctrl+letter
    {"\033[27u"sv, key(0x1B, 0x01)},
    {"\x03"sv, key(0x03, 0x2E)}, {"\033[99;5u"sv, key(0x03, 0x2E)},
    {"\x01"sv, key(0x01, 0x1E)}, {"\x1A"sv, key(0x1A, 0x2C)}, {"\x11"sv, key(0x11, 0x10)},
    {"\033[97;5u"sv, key(0x01, 0x1E)}, {"\033[105;6u"sv, key(0x09, 0x17)},  // Ctrl-Shift-I
    {"\x1D"sv, key(0x1D, 0x1B)}, {"\033[91;5u"sv, key(0x1B, 0x1A)},          // Ctrl-], Ctrl-[
    // arrows, CSI and SS3; shifted they stay arrows; Ctrl-Left/Right
    {"\033[A"sv, extended(0x48)}, {"\033[B"sv, extended(0x50)},
    {"\033[D"sv, extended(0x4B)}, {"\033[C"sv, extended(0x4D)},
    {"\033OA"sv, extended(0x48)}, {"\033OB"sv, extended(0x50)},
    {"\033OD"sv, extended(0x4B)}, {"\033OC"sv, extended(0x4D)},
    {"\033[1;2A"sv, extended(0x48)}, {"\033[a"sv, extended(0x48)},
    {"\033[1;5D"sv, extended(0x73)}, {"\033[1;5C"sv, extended(0x74)},
    {"\033Od"sv, extended(0x73)}, {"\033[57419u"sv, extended(0x48)},
    // Home, End
    {"\033[H"sv, extended(0x47)}, {"\033OH"sv, extended(0x47)}, {"\033[1~"sv, extended(0x47)},
    {"\033[7~"sv, extended(0x47)}, {"\033[1;2H"sv, extended(0x47)},
    {"\033[F"sv, extended(0x4F)}, {"\033OF"sv, extended(0x4F)}, {"\033[4~"sv, extended(0x4F)},
    {"\033[8~"sv, extended(0x4F)},
    // Ins Del PgUp PgDn, plain and shifted
    {"\033[2~"sv, extended(0x52)}, {"\033[3~"sv, extended(0x53)},
    {"\033[5~"sv, extended(0x49)}, {"\033[6~"sv, extended(0x51)},
    {"\033[3;2~"sv, extended(0x53)}, {"\033[2$"sv, extended(0x52)},
    // Ctrl-Home, Ctrl-End, Ctrl-PgUp, Ctrl-PgDn
    {"\033[1;5H"sv, extended(0x77)}, {"\033[1;5~"sv, extended(0x77)},
    {"\033[7;5~"sv, extended(0x77)},
    {"\033[1;5F"sv, extended(0x75)}, {"\033[4;5~"sv, extended(0x75)},
    {"\033[8;5~"sv, extended(0x75)},
    {"\033[5;5~"sv, extended(0x84)}, {"\033[5^"sv, extended(0x84)},
    {"\033[6;5~"sv, extended(0x76)},
    // F1-F4: SS3, CSI ~, the Linux console
    {"\033OP"sv, extended(0x3B)}, {"\033OQ"sv, extended(0x3C)},
    {"\033OR"sv, extended(0x3D)}, {"\033OS"sv, extended(0x3E)},
    {"\033[11~"sv, extended(0x3B)}, {"\033[12~"sv, extended(0x3C)},
    {"\033[13~"sv, extended(0x3D)}, {"\033[14~"sv, extended(0x3E)},
    {"\033[[A"sv, extended(0x3B)}, {"\033[[B"sv, extended(0x3C)},
    {"\033[[C"sv, extended(0x3D)}, {"\033[[D"sv, extended(0x3E)},
    // F5-F10
    {"\033[15~"sv, extended(0x3F)}, {"\033[[E"sv, extended(0x3F)},
    {"\033[17~"sv, extended(0x40)}, {"\033[18~"sv, extended(0x41)},
    {"\033[19~"sv, extended(0x42)}, {"\033[20~"sv, extended(0x43)},
    {"\033[21~"sv, extended(0x44)},
    // Shift (2), Ctrl (5), Alt (3) on every F-key form; Alt wins over Ctrl over Shift
    {"\033[1;2P"sv, extended(0x54)}, {"\033[1;2Q"sv, extended(0x55)},
    {"\033[1;5R"sv, extended(0x60)}, {"\033[1;3S"sv, extended(0x6B)},
    {"\033O2P"sv, extended(0x54)}, {"\033[11;2~"sv, extended(0x54)},
    {"\033[15;2~"sv, extended(0x58)}, {"\033[21;2~"sv, extended(0x5D)},
    {"\033[17;5~"sv, extended(0x63)}, {"\033[21;5~"sv, extended(0x67)},
    {"\033[11;3~"sv, extended(0x68)}, {"\033[20;3~"sv, extended(0x70)},
    {"\033[1;6P"sv, extended(0x5E)}, {"\033[1;7P"sv, extended(0x68)},
    // vt220 F11-F20 and kitty's F13-F20 as Shift-F1 to Shift-F10
    {"\033[23~"sv, extended(0x54)}, {"\033[24~"sv, extended(0x55)},
    {"\033[25~"sv, extended(0x56)}, {"\033[26~"sv, extended(0x57)},
    {"\033[28~"sv, extended(0x58)}, {"\033[29~"sv, extended(0x59)},
    {"\033[31~"sv, extended(0x5A)}, {"\033[32~"sv, extended(0x5B)},
    {"\033[33~"sv, extended(0x5C)}, {"\033[34~"sv, extended(0x5D)},
    {"\033[57376u"sv, extended(0x56)}, {"\033[57383u"sv, extended(0x5D)},
    // Alt+letter in all three forms, either case; Alt+digit row
    {"\033t"sv, extended(0x14)}, {"\033T"sv, extended(0x14)},
    {"\033[116;3u"sv, extended(0x14)}, {"\033[116;4u"sv, extended(0x14)},
    {"\033[27;3;116~"sv, extended(0x14)}, {"\033[27;4;84~"sv, extended(0x14)},
    {"\033a"sv, extended(0x1E)}, {"\033m"sv, extended(0x32)}, {"\033[113;3u"sv, extended(0x10)},
    {"\0331"sv, extended(0x78)}, {"\033!"sv, extended(0x78)}, {"\0339"sv, extended(0x80)},
    {"\0330"sv, extended(0x81)}, {"\033-"sv, extended(0x82)}, {"\033="sv, extended(0x83)},
    {"\033[48;3u"sv, extended(0x81)}, {"\033[27;3;61~"sv, extended(0x83)},
    {"\033;"sv, extended(0x27)},
    // kitty CSI u in general: Shift, alternate keys, lock bits, repeats, keypad
    {"\033[97u"sv, key('a', 0x1E)}, {"\033[97;2u"sv, key('A', 0x1E)},
    {"\033[97:65;2u"sv, key('A', 0x1E)}, {"\033[49;2u"sv, key('!', 0x02)},
    {"\033[47;2u"sv, key('?', 0x35)}, {"\033[97;1:2u"sv, key('a', 0x1E)},
    {"\033[99;69u"sv, key(0x03, 0x2E)}, {"\033[99;133u"sv, key(0x03, 0x2E)},
    {"\033[57400u"sv, key('1', 0x02)}, {"\033[57411u"sv, key('*', 0x09)},
    {"\033Op"sv, key('0', 0x0B)}, {"\033Om"sv, key('-', 0x0C)},
    {"\033[2;1:1~"sv, extended(0x52)}, {"\033[1;1:2A"sv, extended(0x48)},
    // characters beyond ASCII that code page 437 has, on the space bar's scan code
    {"\xC3\xA9"sv, key(0x82, 0x39)}, {"\xC2\xA3"sv, key(0x9C, 0x39)},
    {"\xE2\x96\x91"sv, key(0xB0, 0x39)}, {"\033[233u"sv, key(0x82, 0x39)},
};

TEST(KeyDecoder, EveryFormDecodesToItsKeyAndConsumesExactlyItsBytes) {
  for (const KeyCase& c : KEY_CASES) {
    KeyDecoder decoder;
    const DecodeResult alone = decode_exact(decoder, c.bytes, false);
    EXPECT_EQ(alone.status, DecodeStatus::Key) << shown(c.bytes);
    EXPECT_EQ(alone.key.word(), c.key.word()) << std::hex << shown(c.bytes);
    EXPECT_EQ(alone.consumed, c.bytes.size()) << shown(c.bytes);

    for (std::string_view next : {"x"sv, "\033[B"sv, "\r"sv}) {
      const DecodeResult followed = decode_exact(decoder, std::string(c.bytes) += next, false);
      EXPECT_EQ(followed.key.word(), c.key.word()) << shown(c.bytes) << "+ " << shown(next);
      EXPECT_EQ(followed.consumed, c.bytes.size()) << shown(c.bytes) << "+ " << shown(next);
    }
  }
}

constexpr std::size_t WHOLE = std::string_view::npos;

struct IgnoredCase {
  std::string_view bytes;
  std::size_t consumed = WHOLE;
};

// Bytes that are no key: consumed (up to where the next key may start) and never typed.
const IgnoredCase IGNORED_CASES[] = {
    // mouse reports: SGR, X10 (three raw bytes, even high ones), urxvt
    {"\033[<0;12;5M"sv}, {"\033[<0;12;5m"sv}, {"\033[<65;300;40M"sv},
    {"\033[M !!"sv}, {"\033[M\xE0\xFF\033"sv, 6}, {"\033[32;12;5M"sv},
    // focus reports
    {"\033[I"sv}, {"\033[O"sv},
    // key-release events, modifiers no PC key has, combinations the PC lacks
    {"\033[97;1:3u"sv}, {"\033[1;1:3A"sv}, {"\033[127;1:3u"sv}, {"\033[2;5:3~"sv},
    {"\033[116;9u"sv}, {"\033[1;9P"sv}, {"\033[57441u"sv}, {"\033[49;5u"sv},
    {"\033[233;3u"sv}, {"\033[23;5~"sv},
    // terminal replies: cursor position, device attributes, keyboard flags, mode report,
    // colour (OSC with ST and with BEL), version (DCS)
    {"\033[12;40R"sv}, {"\033[?62;22c"sv}, {"\033[?1u"sv}, {"\033[?2004;1$y"sv},
    {"\033]11;rgb:0000/0000/0000\033\\"sv}, {"\033]11;rgb:ffff/ffff/ffff\a"sv},
    {"\033P>|xterm(390)\033\\"sv},
    // unknown sequences, up to their final byte
    {"\033[99~"sv}, {"\033[1;5E"sv}, {"\033OE"sv}, {"\033[[Z"sv, 3}, {"\033[201~"sv},
    {"\033[ q"sv},
    // a stray byte cuts a sequence short and is left for the next key
    {"\033[1\x01"sv, 3}, {"\033[1;5\033[A"sv, 5}, {"\033O5\r"sv, 3},
    {"\033]0;title\033[A"sv, 9},
    // characters code page 437 lacks, glyphs it keeps among the control codes, bad UTF-8
    {"\xE2\x82\xAC"sv}, {"\xF0\x9F\x98\x80"sv}, {"\xE2\x98\xBA"sv}, {"\xE2\x8C\x82"sv},
    {"\x80"sv}, {"\xBF"sv}, {"\xFF"sv}, {"\xC0\xAF"sv, 1}, {"\xC1\xBF"sv, 1},
    {"\xF5\x80\x80\x80"sv, 1}, {"\xE0\x80\x80"sv, 1}, {"\xED\xA0\x80"sv, 1},
    {"\xF0\x80\x80\x80"sv, 1}, {"\xF4\x90\x80\x80"sv, 1}, {"\xC3("sv, 1},
    {"\xE2\x96("sv, 2}, {"\xC3\033t"sv, 1},
};

std::size_t expected_length(const IgnoredCase& c) {
  return c.consumed == WHOLE ? c.bytes.size() : c.consumed;
}

TEST(KeyDecoder, ReportsRepliesAndUnknownBytesAreConsumedAndIgnored) {
  for (const IgnoredCase& c : IGNORED_CASES) {
    KeyDecoder decoder;
    const DecodeResult result = decode_exact(decoder, c.bytes, false);
    EXPECT_EQ(result.status, DecodeStatus::Ignored) << shown(c.bytes);
    EXPECT_EQ(result.consumed, expected_length(c)) << shown(c.bytes);
  }
}

TEST(KeyDecoder, EveryProperPrefixNeedsMoreAndResolvesWithinItselfOnTimeout) {
  std::vector<std::string_view> sequences;
  for (const KeyCase& c : KEY_CASES) sequences.push_back(c.bytes);
  for (const IgnoredCase& c : IGNORED_CASES)
    if (c.consumed == WHOLE) sequences.push_back(c.bytes);

  for (std::string_view whole : sequences) {
    const Exact exact(whole);
    for (std::size_t length = 1; length < whole.size(); ++length) {
      const std::string_view prefix = exact.view(length);
      KeyDecoder decoder;
      const DecodeResult waiting = decoder.decode(prefix, false);
      EXPECT_EQ(waiting.status, DecodeStatus::NeedMore) << shown(prefix);
      EXPECT_EQ(waiting.consumed, 0u) << shown(prefix);

      const DecodeResult resolved = decoder.decode(prefix, true);
      EXPECT_NE(resolved.status, DecodeStatus::NeedMore) << shown(prefix);
      EXPECT_EQ(resolved.consumed, length) << shown(prefix) << "is resolved as one unit";
    }
  }
}

TEST(KeyDecoder, TimeoutResolvesAloneEscAsEscAndIntroducersAsAltKeys) {
  struct Case {
    std::string_view bytes;
    DecodeStatus status;
    KeyStroke key;
  };
  const Case cases[] = {
      {"\033"sv, DecodeStatus::Key, key(0x1B, 0x01)},
      {"\033["sv, DecodeStatus::Key, extended(0x1A)},  // Alt-[
      {"\033O"sv, DecodeStatus::Key, extended(0x18)},  // Alt-O
      {"\033P"sv, DecodeStatus::Key, extended(0x19)},  // Alt-P
      {"\033]"sv, DecodeStatus::Key, extended(0x1B)},  // Alt-]
      {"\033[1;5"sv, DecodeStatus::Ignored, {}},       // never typed as "[1;5"
      {"\033[M!"sv, DecodeStatus::Ignored, {}},
      {"\033]0;ti"sv, DecodeStatus::Ignored, {}},
      {"\xE2\x96"sv, DecodeStatus::Ignored, {}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(decode_exact(decoder, c.bytes, false).status, DecodeStatus::NeedMore)
        << shown(c.bytes);
    const DecodeResult result = decode_exact(decoder, c.bytes, true);
    EXPECT_EQ(result.status, c.status) << shown(c.bytes);
    EXPECT_EQ(result.key.word(), c.key.word()) << shown(c.bytes);
    EXPECT_EQ(result.consumed, c.bytes.size()) << shown(c.bytes);
  }
}

TEST(KeyDecoder, KeysInOneInputComeOneAfterAnother) {
  struct Case {
    std::string_view input;
    std::vector<KeyStroke> keys;
  };
  const Case cases[] = {
      {"\033[A\033[B"sv, {extended(0x48), extended(0x50)}},
      {"x\033[1;5Hy\033OP\r"sv,
       {key('x', 0x2D), extended(0x77), key('y', 0x15), extended(0x3B), key(0x0D, 0x1C)}},
      // ESC then a letter is Alt; ESC then ESC is Esc, and the second ESC starts afresh
      {"\033t"sv, {extended(0x14)}},
      {"\033\033"sv, {key(0x1B, 0x01), key(0x1B, 0x01)}},
      {"\033\033t"sv, {key(0x1B, 0x01), extended(0x14)}},
      {"\033\r"sv, {key(0x1B, 0x01), key(0x0D, 0x1C)}},
      {"\033\xC3\xA9"sv, {key(0x1B, 0x01), key(0x82, 0x39)}},
      {"\xC3\xA9\xC2\xA3z"sv, {key(0x82, 0x39), key(0x9C, 0x39), key('z', 0x2C)}},
      // reports between keys take nothing from their neighbours
      {"a\033[<0;1;1Mb\033[Ic"sv, {key('a', 0x1E), key('b', 0x30), key('c', 0x2E)}},
      {"\033[M !!\033t"sv, {extended(0x14)}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    const std::vector<KeyStroke> keys = keys_of(decoder, c.input);
    ASSERT_EQ(keys.size(), c.keys.size()) << shown(c.input);
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(keys[i].word(), c.keys[i].word()) << shown(c.input) << "key " << i;
  }
}

TEST(KeyDecoder, EraseCharacterDecidesWhichOfBsAndDelIsBksp) {
  struct Case {
    std::uint8_t erase;
    KeyStroke from_del, from_bs;
  };
  const KeyStroke bksp = key(0x08, 0x0E), ctrl_bksp = key(0x7F, 0x0E);
  const Case cases[] = {
      {0x7F, bksp, ctrl_bksp},
      {0x08, ctrl_bksp, bksp},
      {0x00, bksp, ctrl_bksp},  // an erase character other than these counts as DEL
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(c.erase);
    EXPECT_EQ(decode_exact(decoder, "\x7F", false).key.word(), c.from_del.word());
    EXPECT_EQ(decode_exact(decoder, "\b", false).key.word(), c.from_bs.word());
    EXPECT_EQ(decode_exact(decoder, "\033[127u", false).key.word(), bksp.word())
        << "the kitty form names the key itself";
  }
}

std::vector<KeyStroke> typed(std::string_view text) {
  std::vector<KeyStroke> keys;
  KeyDecoder plain;
  for (char c : text) keys.push_back(decode_exact(plain, std::string(1, c), false).key);
  return keys;
}

TEST(KeyDecoder, PasteDeliversOnlyPrintableCharacters) {
  KeyDecoder decoder;
  EXPECT_EQ(keys_of(decoder, "\033[200~"), std::vector<KeyStroke>{});
  EXPECT_TRUE(decoder.in_paste());
  // ESC t, Enter, Tab, Ctrl-C, DEL, a CSI sequence and UTF-8: only the printable bytes
  EXPECT_EQ(keys_of(decoder, "a\033tb\r\t\x03\x7F\033[Ac\xC3\xA9 d"), typed("atb[Ac d"));
  EXPECT_TRUE(decoder.in_paste());
  EXPECT_EQ(keys_of(decoder, "\033[200~e"), typed("e")) << "a second start marker is ignored";
  EXPECT_EQ(keys_of(decoder, "\033[201~"), std::vector<KeyStroke>{});
  EXPECT_FALSE(decoder.in_paste());
  EXPECT_EQ(keys_of(decoder, "\033t"), std::vector<KeyStroke>{extended(0x14)});
}

TEST(KeyDecoder, PasteMarkersEndingInOneInputWithTheTextAround) {
  KeyDecoder decoder;
  EXPECT_EQ(keys_of(decoder, "x\033[200~\033\r\033[201~\r"),
            (std::vector<KeyStroke>{key('x', 0x2D), key(0x0D, 0x1C)}));
  EXPECT_FALSE(decoder.in_paste());
}

TEST(KeyDecoder, PasteMarkerCutShortByTheTimeoutIsFinishedByItsRest) {
  KeyDecoder decoder;
  const DecodeResult start = decode_exact(decoder, "\033[20", true);
  EXPECT_EQ(start.status, DecodeStatus::Ignored);
  EXPECT_EQ(start.consumed, 4u);
  EXPECT_FALSE(decoder.in_paste());
  EXPECT_EQ(decode_exact(decoder, "0", false).status, DecodeStatus::NeedMore);
  const DecodeResult rest = decode_exact(decoder, "0~\r", false);
  EXPECT_EQ(rest.status, DecodeStatus::Ignored);
  EXPECT_EQ(rest.consumed, 2u);
  EXPECT_TRUE(decoder.in_paste());

  // inside the paste, the end marker in three pieces
  EXPECT_EQ(decode_exact(decoder, "\033", true).status, DecodeStatus::Ignored);
  EXPECT_EQ(decode_exact(decoder, "[20", true).consumed, 3u);
  EXPECT_TRUE(decoder.in_paste());
  EXPECT_EQ(decode_exact(decoder, "1~", false).consumed, 2u);
  EXPECT_FALSE(decoder.in_paste());

  // bytes that do not continue the marker are keys of their own
  KeyDecoder other;
  decode_exact(other, "\033[2", true);
  EXPECT_EQ(decode_exact(other, "~x", false).key.word(), key('~', 0x29).word());
  EXPECT_FALSE(other.in_paste());
}

TEST(KeyDecoder, OverlongSequencesAreCutWithoutReadingPastTheInput) {
  const std::string digits(400, '1');
  struct Case {
    std::string input;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\033[" + digits + "~", 256},
      {"\033O" + digits + "P", 256},
      {"\033]" + digits + "\a", 256},
      {"\033[" + std::string(300, ';'), 256},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    const DecodeResult result = decode_exact(decoder, c.input, false);
    EXPECT_EQ(result.status, DecodeStatus::Ignored) << c.input.substr(0, 3);
    EXPECT_EQ(result.consumed, c.consumed) << c.input.substr(0, 3);
  }
  // huge numbers saturate instead of wrapping round into a key
  KeyDecoder decoder;
  EXPECT_EQ(decode_exact(decoder, "\033[4294967298~", false).status, DecodeStatus::Ignored);
  EXPECT_EQ(decode_exact(decoder, "\033[1;4294967302H", false).status, DecodeStatus::Ignored);
}

TEST(KeyDecoder, AddedSequencesAreKeysAndTheLongestMatchWins) {
  KeyDecoder decoder;
  decoder.add_sequence("\033[23$", extended(0x54));
  decoder.add_sequence("\033[2", extended(0x5D));  // shorter than the built-in Ins
  decoder.add_sequence("\033[99~", extended(0x55));
  decoder.add_sequence("\033[99~", extended(0x56));  // replaces
  decoder.add_sequence(std::string(25, 'q'), extended(0x57));  // too long: not taken
  decoder.add_sequence("", extended(0x57));
  decoder.add_sequence("\033[24~", {});  // a key the PC lacks, in place of a built-in one

  struct Case {
    std::string_view bytes;
    DecodeStatus status;
    KeyStroke key;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\033[23$x"sv, DecodeStatus::Key, extended(0x54), 5},
      {"\033[23"sv, DecodeStatus::NeedMore, {}, 0},
      {"\033[2~"sv, DecodeStatus::Key, extended(0x52), 4},
      {"\033[2x"sv, DecodeStatus::Key, extended(0x5D), 3},
      {"\033[99~"sv, DecodeStatus::Key, extended(0x56), 5},
      {"qqqq"sv, DecodeStatus::Key, key('q', 0x10), 1},
      {"\033[24~q"sv, DecodeStatus::Ignored, {}, 5},
      {"\033[25~"sv, DecodeStatus::Key, extended(0x56), 5},
  };
  for (const Case& c : cases) {
    const DecodeResult result = decode_exact(decoder, c.bytes, false);
    EXPECT_EQ(result.status, c.status) << shown(c.bytes);
    EXPECT_EQ(result.key.word(), c.key.word()) << shown(c.bytes);
    EXPECT_EQ(result.consumed, c.consumed) << shown(c.bytes);
  }

  // an added sequence never stands for a paste marker, and a paste ignores it
  decoder.add_sequence("\033[200~", extended(0x58));
  EXPECT_EQ(decode_exact(decoder, "\033[200~", false).key.word(), extended(0x58).word());
  EXPECT_FALSE(decoder.in_paste());
  KeyDecoder pasting;
  pasting.add_sequence("\033[23$", extended(0x54));
  decode_exact(pasting, "\033[200~", false);
  EXPECT_EQ(keys_of(pasting, "\033[23$"), typed("[23$"));
}

}  // namespace
}  // namespace velmo
