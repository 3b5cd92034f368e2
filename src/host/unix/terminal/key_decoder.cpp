#include "host/unix/terminal/key_decoder.h"

#include <algorithm>
#include <optional>

#include "console/cp437.h"
#include "console/scan_codes.h"
#include "console/utf8.h"

namespace velmo {

namespace {

// ---------------------------------------------------------------------------------------
// Results

constexpr char ESC = '\x1B';
constexpr char BEL = '\x07';
constexpr std::size_t LONGEST_SEQUENCE = 256;
constexpr std::string_view PASTE_START = "\x1B[200~";
constexpr std::string_view PASTE_END = "\x1B[201~";

DecodeResult need_more() { return {}; }
DecodeResult ignored(std::size_t length) { return {DecodeStatus::Ignored, length, {}}; }

// A keystroke without scan code stands for "no PC key": those bytes are ignored.
DecodeResult key_or_ignored(std::size_t length, KeyStroke key) {
  if (key.scan == 0) return ignored(length);
  return {DecodeStatus::Key, length, key};
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_proper_prefix(std::string_view text, std::string_view of) {
  return text.size() < of.size() && starts_with(of, text);
}

// ---------------------------------------------------------------------------------------
// Modifiers: the parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32,
// Caps Lock 64, Num Lock 128). A PC keyboard knows only the first three.

constexpr std::uint32_t SHIFT = 1, ALT = 2, CTRL = 4, CAPS_LOCK = 64, NUM_LOCK = 128;

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
  bool foreign = false;  // Super, Hyper, Meta: no PC key carries them
};

Modifiers modifiers_from_bits(std::uint32_t bits) {
  bits &= ~(CAPS_LOCK | NUM_LOCK);
  return {(bits & SHIFT) != 0, (bits & ALT) != 0, (bits & CTRL) != 0,
          (bits & ~(SHIFT | ALT | CTRL)) != 0};
}

// An absent or zero parameter means no modifier, as 1 does.
std::uint32_t bits_from_parameter(std::uint32_t parameter) {
  return parameter <= 1 ? 0 : parameter - 1;
}

constexpr std::uint32_t RELEASE_EVENT = 3;

// ---------------------------------------------------------------------------------------
// Keys: what one key delivers plain and with each modifier. The BIOS lets Alt win over
// Ctrl and Ctrl over Shift; a zero keystroke is a combination the PC keyboard lacks.

struct ModifiedKey {
  KeyStroke plain, shift, ctrl, alt;
};

KeyStroke pick(const ModifiedKey& key, Modifiers held) {
  if (held.alt) return key.alt;
  if (held.ctrl) return key.ctrl;
  if (held.shift) return key.shift;
  return key.plain;
}

constexpr KeyStroke extended(std::uint8_t scan) { return {0, scan}; }

// Cursor and editing keys: shifted they stay themselves; Ctrl and Alt have the enhanced
// keyboard's codes.
constexpr ModifiedKey navigation(std::uint8_t scan, std::uint8_t ctrl, std::uint8_t alt) {
  return {extended(scan), extended(scan), extended(ctrl), extended(alt)};
}

constexpr ModifiedKey KEY_UP = navigation(SCAN_UP, 0x8D, 0x98);
constexpr ModifiedKey KEY_DOWN = navigation(SCAN_DOWN, 0x91, 0xA0);
constexpr ModifiedKey KEY_LEFT = navigation(SCAN_LEFT, 0x73, 0x9B);
constexpr ModifiedKey KEY_RIGHT = navigation(SCAN_RIGHT, 0x74, 0x9D);
constexpr ModifiedKey KEY_HOME = navigation(SCAN_HOME, SCAN_CTRL_HOME, 0x97);
constexpr ModifiedKey KEY_END = navigation(SCAN_END, SCAN_CTRL_END, 0x9F);
constexpr ModifiedKey KEY_PGUP = navigation(SCAN_PGUP, SCAN_CTRL_PGUP, 0x99);
constexpr ModifiedKey KEY_PGDN = navigation(SCAN_PGDN, SCAN_CTRL_PGDN, 0xA1);
constexpr ModifiedKey KEY_INS = navigation(SCAN_INS, 0x92, 0xA2);
constexpr ModifiedKey KEY_DEL = navigation(SCAN_DEL, 0x93, 0xA3);

// Ctrl arrows that need no modifier parameter (rxvt's SS3 a-d).
constexpr ModifiedKey always(KeyStroke key) { return {key, key, key, key}; }
constexpr ModifiedKey KEY_CTRL_UP = always(KEY_UP.ctrl);
constexpr ModifiedKey KEY_CTRL_DOWN = always(KEY_DOWN.ctrl);
constexpr ModifiedKey KEY_CTRL_LEFT = always(KEY_LEFT.ctrl);
constexpr ModifiedKey KEY_CTRL_RIGHT = always(KEY_RIGHT.ctrl);

constexpr ModifiedKey function_key(int index) {  // F1 is index 0
  const auto n = static_cast<std::uint8_t>(index);
  return {extended(static_cast<std::uint8_t>(SCAN_F1 + n)),
          extended(static_cast<std::uint8_t>(SCAN_SHIFT_F1 + n)),
          extended(static_cast<std::uint8_t>(SCAN_CTRL_F1 + n)),
          extended(static_cast<std::uint8_t>(SCAN_ALT_F1 + n))};
}

// The F11-F20 codes of vt220-style terminals stand for Shift-F1 to Shift-F10; with a
// further modifier they mean nothing on a PC.
constexpr ModifiedKey shifted_function_key(int index) {
  return {extended(static_cast<std::uint8_t>(SCAN_SHIFT_F1 + index)), {}, {}, {}};
}

constexpr ModifiedKey F1 = function_key(0), F2 = function_key(1), F3 = function_key(2),
                      F4 = function_key(3), F5 = function_key(4), F6 = function_key(5),
                      F7 = function_key(6), F8 = function_key(7), F9 = function_key(8),
                      F10 = function_key(9);
constexpr std::array<ModifiedKey, 10> SHIFTED_F{
    shifted_function_key(0), shifted_function_key(1), shifted_function_key(2),
    shifted_function_key(3), shifted_function_key(4), shifted_function_key(5),
    shifted_function_key(6), shifted_function_key(7), shifted_function_key(8),
    shifted_function_key(9)};

// Keys that have an ASCII code of their own.
constexpr ModifiedKey KEY_ENTER{{0x0D, SCAN_ENTER}, {0x0D, SCAN_ENTER}, {0x0A, SCAN_ENTER},
                                extended(SCAN_ENTER)};
constexpr ModifiedKey KEY_TAB{{0x09, SCAN_TAB}, extended(SCAN_TAB), extended(0x94),
                              extended(0xA5)};
constexpr ModifiedKey KEY_BACKTAB{extended(SCAN_TAB), extended(SCAN_TAB), extended(0x94),
                                  extended(0xA5)};
constexpr ModifiedKey KEY_BKSP{{0x08, SCAN_BACKSPACE}, {0x08, SCAN_BACKSPACE},
                               {0x7F, SCAN_BACKSPACE}, extended(SCAN_BACKSPACE)};
constexpr ModifiedKey KEY_ESC{{0x1B, SCAN_ESC}, {0x1B, SCAN_ESC}, {0x1B, SCAN_ESC},
                              extended(SCAN_ESC)};
constexpr ModifiedKey KEY_SPACE = always({' ', SCAN_SPACE});

// A key named by a table: a key of its own, or the character it types (keypad keys).
struct KeyRef {
  const ModifiedKey* key = nullptr;
  char character = 0;
};

constexpr KeyRef ref(const ModifiedKey& key) { return {&key, 0}; }
constexpr KeyRef ref(char character) { return {nullptr, character}; }

// ---------------------------------------------------------------------------------------
// Escape tables

struct SequenceRow {
  std::string_view bytes;
  KeyStroke key;
};

// The Linux console's F1-F5, which no parameter grammar covers.
constexpr std::array<SequenceRow, 5> CONSOLE_SEQUENCES{{
    {"\x1B[[A", F1.plain},
    {"\x1B[[B", F2.plain},
    {"\x1B[[C", F3.plain},
    {"\x1B[[D", F4.plain},
    {"\x1B[[E", F5.plain},
}};

struct FinalRow {
  char final_byte;
  KeyRef key;
};

// CSI [1;m] final: xterm's cursor keys and F1-F4, and rxvt's shifted arrows.
constexpr std::array<FinalRow, 15> CSI_FINALS{{
    {'A', ref(KEY_UP)},    {'B', ref(KEY_DOWN)}, {'C', ref(KEY_RIGHT)}, {'D', ref(KEY_LEFT)},
    {'H', ref(KEY_HOME)},  {'F', ref(KEY_END)},  {'P', ref(F1)},        {'Q', ref(F2)},
    {'R', ref(F3)},        {'S', ref(F4)},       {'Z', ref(KEY_BACKTAB)},
    {'a', ref(KEY_UP)},    {'b', ref(KEY_DOWN)}, {'c', ref(KEY_RIGHT)}, {'d', ref(KEY_LEFT)},
}};

// SS3 [m] final: cursor keys, F1-F4, the keypad in application mode, rxvt's Ctrl arrows.
constexpr std::array<FinalRow, 33> SS3_FINALS{{
    {'A', ref(KEY_UP)},        {'B', ref(KEY_DOWN)},      {'C', ref(KEY_RIGHT)},
    {'D', ref(KEY_LEFT)},      {'H', ref(KEY_HOME)},      {'F', ref(KEY_END)},
    {'P', ref(F1)},            {'Q', ref(F2)},            {'R', ref(F3)},
    {'S', ref(F4)},            {'M', ref(KEY_ENTER)},     {'X', ref('=')},
    {'j', ref('*')},           {'k', ref('+')},           {'l', ref(',')},
    {'m', ref('-')},           {'n', ref('.')},           {'o', ref('/')},
    {'p', ref('0')},           {'q', ref('1')},           {'r', ref('2')},
    {'s', ref('3')},           {'t', ref('4')},           {'u', ref('5')},
    {'v', ref('6')},           {'w', ref('7')},           {'x', ref('8')},
    {'y', ref('9')},           {'a', ref(KEY_CTRL_UP)},   {'b', ref(KEY_CTRL_DOWN)},
    {'c', ref(KEY_CTRL_RIGHT)}, {'d', ref(KEY_CTRL_LEFT)}, {'I', ref(KEY_TAB)},
}};

struct NumberRow {
  std::uint32_t number;
  KeyRef key;
};

// CSI n [;m] ~ (and rxvt's $ ^ @ endings).
constexpr std::array<NumberRow, 28> TILDE_NUMBERS{{
    {1, ref(KEY_HOME)},       {2, ref(KEY_INS)},        {3, ref(KEY_DEL)},
    {4, ref(KEY_END)},        {5, ref(KEY_PGUP)},       {6, ref(KEY_PGDN)},
    {7, ref(KEY_HOME)},       {8, ref(KEY_END)},        {11, ref(F1)},
    {12, ref(F2)},            {13, ref(F3)},            {14, ref(F4)},
    {15, ref(F5)},            {17, ref(F6)},            {18, ref(F7)},
    {19, ref(F8)},            {20, ref(F9)},            {21, ref(F10)},
    {23, ref(SHIFTED_F[0])},  {24, ref(SHIFTED_F[1])},  {25, ref(SHIFTED_F[2])},
    {26, ref(SHIFTED_F[3])},  {28, ref(SHIFTED_F[4])},  {29, ref(SHIFTED_F[5])},
    {31, ref(SHIFTED_F[6])},  {32, ref(SHIFTED_F[7])},  {33, ref(SHIFTED_F[8])},
    {34, ref(SHIFTED_F[9])},
}};

// Code points (CSI n u, CSI 27;m;n ~) whose key is not simply the character: the control
// keys, and the keypad and F13-F20 in the private use area.
constexpr std::array<NumberRow, 41> CODE_POINTS{{
    {9, ref(KEY_TAB)},          {13, ref(KEY_ENTER)},       {27, ref(KEY_ESC)},
    {32, ref(KEY_SPACE)},       {127, ref(KEY_BKSP)},
    {57376, ref(SHIFTED_F[2])}, {57377, ref(SHIFTED_F[3])}, {57378, ref(SHIFTED_F[4])},
    {57379, ref(SHIFTED_F[5])}, {57380, ref(SHIFTED_F[6])}, {57381, ref(SHIFTED_F[7])},
    {57382, ref(SHIFTED_F[8])}, {57383, ref(SHIFTED_F[9])},
    {57399, ref('0')},          {57400, ref('1')},          {57401, ref('2')},
    {57402, ref('3')},          {57403, ref('4')},          {57404, ref('5')},
    {57405, ref('6')},          {57406, ref('7')},          {57407, ref('8')},
    {57408, ref('9')},          {57409, ref('.')},          {57410, ref('/')},
    {57411, ref('*')},          {57412, ref('-')},          {57413, ref('+')},
    {57414, ref(KEY_ENTER)},    {57415, ref('=')},          {57416, ref(',')},
    {57417, ref(KEY_LEFT)},     {57418, ref(KEY_RIGHT)},    {57419, ref(KEY_UP)},
    {57420, ref(KEY_DOWN)},     {57421, ref(KEY_PGUP)},     {57422, ref(KEY_PGDN)},
    {57423, ref(KEY_HOME)},     {57424, ref(KEY_END)},      {57425, ref(KEY_INS)},
    {57426, ref(KEY_DEL)},
}};

struct ImpliedRow {
  char final_byte;
  std::uint32_t bits;
};

// The endings of CSI n ~ and the modifiers rxvt puts into them.
constexpr std::array<ImpliedRow, 4> TILDE_ENDINGS{{
    {'~', 0}, {'$', SHIFT}, {'^', CTRL}, {'@', CTRL | SHIFT},
}};

struct ByteRow {
  char byte;
  KeyStroke key;
};

// Control codes outside Ctrl+letter, as the BIOS pairs them: Ctrl-2, Ctrl-\, Ctrl-],
// Ctrl-6, Ctrl-minus.
constexpr std::array<ByteRow, 5> CONTROL_BYTES{{
    {'\x00', {0x00, 0x03}},
    {'\x1C', {0x1C, 0x2B}},
    {'\x1D', {0x1D, 0x1B}},
    {'\x1E', {0x1E, 0x07}},
    {'\x1F', {0x1F, 0x0C}},
}};

// The same keys named by their unshifted character (CSI n;5u); Ctrl+letter is computed.
constexpr std::array<ByteRow, 6> CTRL_CHARACTERS{{
    {'2', {0x00, 0x03}},
    {'[', {0x1B, 0x1A}},
    {'\\', {0x1C, 0x2B}},
    {']', {0x1D, 0x1B}},
    {'6', {0x1E, 0x07}},
    {'-', {0x1F, 0x0C}},
}};

// What Shift makes of the unshifted punctuation keys of the US layout.
constexpr std::string_view UNSHIFTED_PUNCTUATION = "`1234567890-=[]\\;',./";
constexpr std::string_view SHIFTED_PUNCTUATION = "~!@#$%^&*()_+{}|:\"<>?";

char row_key(const FinalRow& row) { return row.final_byte; }
std::uint32_t row_key(const NumberRow& row) { return row.number; }
char row_key(const ImpliedRow& row) { return row.final_byte; }
char row_key(const ByteRow& row) { return row.byte; }

template <typename Row, std::size_t N, typename Key>
const Row* find_row(const std::array<Row, N>& rows, Key wanted) {
  for (const Row& row : rows)
    if (row_key(row) == wanted) return &row;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// From code points and modifiers to keystrokes

bool is_printable_ascii(char32_t c) { return c >= 0x20 && c <= 0x7E; }
bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

KeyStroke typed(char32_t c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return {byte, scan_code_for_character(byte)};
}

// A character no US key types: its code page 437 code, carried by the space bar's scan
// code. Glyphs that CP437 keeps below 0x80 (smileys, arrows, the house) are control codes
// to the editor, so they are not typed.
KeyStroke typed_unicode(char32_t code_point) {
  const int code = unicode_to_cp437(code_point);
  if (code < 0x80) return {};
  return {static_cast<std::uint8_t>(code), SCAN_SPACE};
}

char32_t shift_of(char32_t c, char32_t reported_shifted) {
  if (is_printable_ascii(reported_shifted) && reported_shifted != ' ') return reported_shifted;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  const auto at = UNSHIFTED_PUNCTUATION.find(static_cast<char>(c));
  return at == std::string_view::npos ? c : static_cast<char32_t>(SHIFTED_PUNCTUATION[at]);
}

KeyStroke ctrl_of(char32_t c) {
  if (is_letter(c)) return {static_cast<std::uint8_t>(c & 0x1F), typed(c).scan};
  const ByteRow* row = find_row(CTRL_CHARACTERS, static_cast<char>(c));
  return row ? row->key : KeyStroke{};
}

// Alt+key is ASCII 0 with the key's scan code; the digit row has codes of its own (78h-83h).
KeyStroke alt_of(char32_t c) {
  const std::uint8_t scan = typed(c).scan;
  if (scan >= 0x02 && scan <= 0x0D) return extended(static_cast<std::uint8_t>(scan + 0x76));
  return extended(scan);
}

KeyStroke resolve_code_point(char32_t code_point, Modifiers held, char32_t shifted);

KeyStroke resolve(KeyRef key, Modifiers held, char32_t shifted = 0) {
  if (held.foreign) return {};
  if (key.key != nullptr) return pick(*key.key, held);
  if (key.character != 0) return resolve_code_point(key.character, held, shifted);
  return {};
}

KeyStroke resolve_code_point(char32_t code_point, Modifiers held, char32_t shifted) {
  if (held.foreign) return {};
  if (const NumberRow* row = find_row(CODE_POINTS, code_point)) return resolve(row->key, held);
  if (is_printable_ascii(code_point)) {
    if (held.alt) return alt_of(code_point);
    if (held.ctrl) return ctrl_of(code_point);
    return typed(held.shift ? shift_of(code_point, shifted) : code_point);
  }
  if (code_point >= 0x80 && !held.alt && !held.ctrl)
    return typed_unicode(held.shift && shifted >= 0x80 ? shifted : code_point);
  return {};
}

// ---------------------------------------------------------------------------------------
// Control sequence parameters: fields split by ';', sub-fields by ':'. An empty or absent
// number reads as 0, which no parameter here needs to tell from "absent".

struct Parameters {
  static constexpr std::size_t FIELDS = 8, SUBFIELDS = 4;
  std::array<std::array<std::uint32_t, SUBFIELDS>, FIELDS> values{};

  std::uint32_t at(std::size_t field, std::size_t sub = 0) const {
    return field < FIELDS && sub < SUBFIELDS ? values[field][sub] : 0;
  }
};

constexpr std::uint32_t LARGEST_NUMBER = 99'999'999;

// Only digits, ';' and ':'; anything else (a private marker, an intermediate) fails.
bool parse_parameters(std::string_view text, Parameters& out) {
  std::size_t field = 0, sub = 0;
  for (char c : text) {
    if (c == ';') {
      ++field, sub = 0;
    } else if (c == ':') {
      ++sub;
    } else if (c >= '0' && c <= '9') {
      if (field >= Parameters::FIELDS || sub >= Parameters::SUBFIELDS) continue;
      std::uint32_t& value = out.values[field][sub];
      value = std::min(LARGEST_NUMBER, value * 10 + static_cast<std::uint32_t>(c - '0'));
    } else {
      return false;
    }
  }
  return true;
}

bool is_parameter_byte(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate_byte(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7E; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// rxvt ends Shift+key with '$' where others write '~'; elsewhere '$' is an intermediate.
bool ends_rxvt_shifted_key(std::string_view parameters) {
  return !parameters.empty() && std::all_of(parameters.begin(), parameters.end(), is_digit);
}

DecodeResult key_event(std::size_t length, KeyRef key, std::uint32_t modifier_field,
                       std::uint32_t event, std::uint32_t implied_bits = 0,
                       char32_t shifted = 0) {
  if (event == RELEASE_EVENT) return ignored(length);
  const Modifiers held = modifiers_from_bits(bits_from_parameter(modifier_field) | implied_bits);
  return key_or_ignored(length, resolve(key, held, shifted));
}

DecodeResult code_point_event(std::size_t length, std::uint32_t code_point,
                              std::uint32_t modifier_field, std::uint32_t event,
                              char32_t shifted = 0) {
  if (event == RELEASE_EVENT) return ignored(length);
  const Modifiers held = modifiers_from_bits(bits_from_parameter(modifier_field));
  return key_or_ignored(length, resolve_code_point(code_point, held, shifted));
}

// ---------------------------------------------------------------------------------------
// Sequence families

struct RowMatch {
  std::size_t length = 0;  // of the longest row found whole at the front; 0 for none
  KeyStroke key{};
  bool prefix = false;     // the input is a proper prefix of some row
};

template <typename Rows, typename BytesOf>
RowMatch match_rows(const Rows& rows, std::size_t count, std::string_view input,
                    BytesOf bytes_of) {
  RowMatch match;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view bytes = bytes_of(rows[i]);
    if (is_proper_prefix(input, bytes)) match.prefix = true;
    else if (bytes.size() > match.length && starts_with(input, bytes))
      match.length = bytes.size(), match.key = rows[i].key;
  }
  return match;
}

// X10 mouse report: CSI M and three raw bytes.
constexpr std::size_t X10_MOUSE_LENGTH = 6;

// OSC, DCS and APC strings (terminal replies), ended by BEL or ESC \.
bool opens_string(char c) { return c == ']' || c == 'P' || c == '_'; }
bool is_string_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x08 && byte <= 0x0D) || byte >= 0x20;
}

DecodeResult pending(std::string_view input, bool timed_out) {
  return timed_out ? ignored(input.size()) : need_more();
}

// ESC and a printable character typed in one write: Alt and that key.
KeyStroke alt_key(char c) {
  return resolve_code_point(static_cast<unsigned char>(c), {false, true, false, false}, 0);
}

// SS3 [modifier] final: the last number, if any, is the modifier.
DecodeResult decode_ss3(std::string_view input, bool timed_out) {
  if (input.size() == 2) return timed_out ? key_or_ignored(2, alt_key('O')) : need_more();
  std::size_t end = 2;
  while (end < input.size() && (is_digit(input[end]) || input[end] == ';')) {
    if (++end == LONGEST_SEQUENCE) return ignored(end);
  }
  if (end == input.size()) return pending(input, timed_out);
  if (!is_final_byte(input[end]))
    return end == 2 ? key_or_ignored(2, alt_key('O')) : ignored(end);
  Parameters parameters;
  parse_parameters(input.substr(2, end - 2), parameters);
  std::uint32_t modifier = 0;
  for (const auto& field : parameters.values)
    if (field[0] != 0) modifier = field[0];
  const FinalRow* row = find_row(SS3_FINALS, input[end]);
  if (row == nullptr) return ignored(end + 1);
  return key_event(end + 1, row->key, modifier, 0);
}

// OSC, DCS and APC strings (terminal replies) up to BEL or ESC \; alone, their introducer
// is Alt and that key.
DecodeResult decode_string(std::string_view input, bool timed_out) {
  const KeyStroke alt = alt_key(input[1]);
  if (input.size() == 2) return timed_out ? key_or_ignored(2, alt) : need_more();
  for (std::size_t i = 2; i < input.size(); ++i) {
    if (i >= LONGEST_SEQUENCE) return ignored(i);
    if (input[i] == BEL) return ignored(i + 1);
    if (input[i] == ESC) {
      if (i + 1 == input.size()) return pending(input, timed_out);
      return input[i + 1] == '\\' ? ignored(i + 2) : ignored(i);  // another ESC: cut short
    }
    if (!is_string_byte(input[i]))
      return i == 2 ? key_or_ignored(2, alt) : ignored(i);
  }
  return pending(input, timed_out);
}

// A character typed as UTF-8; a stray byte is left to start the next key.
DecodeResult decode_utf8(std::string_view input, bool timed_out) {
  const Utf8Sequence sequence = utf8_sequence(input);
  if (sequence.kind == Utf8Sequence::Kind::CutShort) return pending(input, timed_out);
  if (sequence.kind == Utf8Sequence::Kind::Invalid) return ignored(sequence.length);
  return key_or_ignored(sequence.length, typed_unicode(sequence.code_point));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// KeyDecoder

KeyDecoder::KeyDecoder(std::uint8_t erase_character)
    : erase_(erase_character == 0x08 ? 0x08 : 0x7F) {}

void KeyDecoder::add_sequence(std::string_view bytes, KeyStroke key) {
  if (bytes.empty() || bytes.size() > EXTRA_LENGTH) return;
  auto same = std::find_if(extras_.begin(), extras_.begin() + extra_count_, [&](const Extra& e) {
    return std::string_view(e.bytes.data(), e.length) == bytes;
  });
  if (same == extras_.begin() + extra_count_) {
    if (extra_count_ == EXTRA_COUNT) return;
    ++extra_count_;
  }
  std::copy(bytes.begin(), bytes.end(), same->bytes.begin());
  same->length = static_cast<std::uint8_t>(bytes.size());
  same->key = key;
}

DecodeResult KeyDecoder::decode(std::string_view input, bool timed_out) {
  if (input.empty()) return need_more();
  if (state_.marker_carry != 0)
    if (const auto carried = continue_marker(input, timed_out)) return *carried;
  if (state_.in_paste) return decode_in_paste(input, timed_out);

  const State before = state_;
  const DecodeResult built_in = decode_outside_paste(input, timed_out);
  const RowMatch extra = match_rows(extras_, extra_count_, input, [](const Extra& e) {
    return std::string_view(e.bytes.data(), e.length);
  });
  const bool longer_may_follow =
      extra.prefix || (extra.length > 0 && built_in.status == DecodeStatus::NeedMore);
  if (longer_may_follow && !timed_out) {
    state_ = before;
    return need_more();
  }
  const bool built_in_longer =
      built_in.status == DecodeStatus::Key && built_in.consumed > extra.length;
  if (extra.length > 0 && !built_in_longer) {
    state_ = before;  // the bytes stand for the extra key, not for what the tables saw
    return key_or_ignored(extra.length, extra.key);
  }
  return built_in;
}

// A paste marker cut short by the timeout: its rest completes it; any other input is
// decoded afresh.
std::optional<DecodeResult> KeyDecoder::continue_marker(std::string_view input,
                                                         bool timed_out) {
  const std::string_view marker = state_.in_paste ? PASTE_END : PASTE_START;
  const std::string_view rest = marker.substr(state_.marker_carry);
  if (starts_with(input, rest)) {
    state_.marker_carry = 0;
    state_.in_paste = !state_.in_paste;
    return ignored(rest.size());
  }
  if (is_proper_prefix(input, rest)) {
    if (!timed_out) return need_more();
    state_.marker_carry = static_cast<std::uint8_t>(state_.marker_carry + input.size());
    return ignored(input.size());
  }
  state_.marker_carry = 0;
  return std::nullopt;
}

// Inside a paste only printable ASCII is typed; nothing else may reach the editor as a key.
DecodeResult KeyDecoder::decode_in_paste(std::string_view input, bool timed_out) {
  if (starts_with(input, PASTE_END)) {
    state_.in_paste = false;
    return ignored(PASTE_END.size());
  }
  if (starts_with(input, PASTE_START)) return ignored(PASTE_START.size());
  const bool ends_short = is_proper_prefix(input, PASTE_END);
  if (ends_short || is_proper_prefix(input, PASTE_START)) {
    if (!timed_out) return need_more();
    if (ends_short) state_.marker_carry = static_cast<std::uint8_t>(input.size());
    return ignored(input.size());
  }
  const auto byte = static_cast<unsigned char>(input[0]);
  if (is_printable_ascii(byte)) return key_or_ignored(1, typed(byte));
  return ignored(1);
}

DecodeResult KeyDecoder::decode_outside_paste(std::string_view input, bool timed_out) {
  if (input[0] == ESC) return decode_escape(input, timed_out);
  const auto lead = static_cast<unsigned char>(input[0]);
  if (lead < 0x80) return key_or_ignored(1, decode_byte(lead));
  return decode_utf8(input, timed_out);
}

KeyStroke KeyDecoder::decode_byte(std::uint8_t byte) const {
  if (byte == 0x08 || byte == 0x7F) return byte == erase_ ? KEY_BKSP.plain : KEY_BKSP.ctrl;
  if (const ByteRow* row = find_row(CONTROL_BYTES, static_cast<char>(byte))) return row->key;
  return {byte, scan_code_for_character(byte)};
}

DecodeResult KeyDecoder::decode_escape(std::string_view input, bool timed_out) {
  if (input.size() == 1) return timed_out ? key_or_ignored(1, KEY_ESC.plain) : need_more();
  const RowMatch console = match_rows(CONSOLE_SEQUENCES, CONSOLE_SEQUENCES.size(), input,
                                      [](const SequenceRow& row) { return row.bytes; });
  if (console.length > 0) return {DecodeStatus::Key, console.length, console.key};
  if (console.prefix && !timed_out) return need_more();

  const char second = input[1];
  if (second == '[') return decode_csi(input, timed_out);
  if (second == 'O') return decode_ss3(input, timed_out);
  if (opens_string(second)) return decode_string(input, timed_out);
  if (is_printable_ascii(static_cast<unsigned char>(second)))
    return key_or_ignored(2, alt_key(second));
  return key_or_ignored(1, KEY_ESC.plain);  // before ESC, a control or a non-ASCII byte
}

DecodeResult KeyDecoder::decode_csi(std::string_view input, bool timed_out) {
  if (input.size() == 2) return timed_out ? key_or_ignored(2, alt_key('[')) : need_more();
  const char first = input[2];
  if (!is_parameter_byte(first) && !is_intermediate_byte(first) && !is_final_byte(first))
    return key_or_ignored(2, alt_key('['));  // no sequence: Alt-[ and then that byte
  if (first == 'M') {
    if (input.size() < X10_MOUSE_LENGTH) return pending(input, timed_out);
    return ignored(X10_MOUSE_LENGTH);
  }
  std::size_t end = 2;
  for (; end < input.size(); ++end) {
    const char c = input[end];
    if (end >= LONGEST_SEQUENCE) return ignored(end);
    if (c == '$' && ends_rxvt_shifted_key(input.substr(2, end - 2))) break;
    if (!is_parameter_byte(c) && !is_intermediate_byte(c)) break;
  }
  if (end == input.size()) {
    if (timed_out && input.size() >= 3 && is_proper_prefix(input, PASTE_START))
      state_.marker_carry = static_cast<std::uint8_t>(input.size());
    return pending(input, timed_out);
  }
  if (input[end] != '$' && !is_final_byte(input[end]))
    return ignored(end);  // a stray byte cuts the sequence short and starts the next key
  return finish_csi(input.substr(2, end - 2), input[end], end + 1);
}

DecodeResult KeyDecoder::finish_csi(std::string_view text, char final_byte,
                                    std::size_t length) {
  Parameters p;
  if (!parse_parameters(text, p)) return ignored(length);  // replies, SGR mouse, ...

  if (const ImpliedRow* ending = find_row(TILDE_ENDINGS, final_byte)) {
    const std::uint32_t number = p.at(0);
    if (final_byte == '~' && number == 200) {
      state_.in_paste = true;
      return ignored(length);
    }
    if (final_byte == '~' && number == 27)  // modifyOtherKeys: CSI 27;m;code ~
      return code_point_event(length, p.at(2), p.at(1), 0);
    const NumberRow* row = find_row(TILDE_NUMBERS, number);
    if (row == nullptr) return ignored(length);
    return key_event(length, row->key, p.at(1), p.at(1, 1), ending->bits);
  }
  if (final_byte == 'u')
    return code_point_event(length, p.at(0), p.at(1), p.at(1, 1), p.at(0, 1));

  // CSI [1;m] letter; another first number makes it a report (cursor position, ...).
  const FinalRow* row = find_row(CSI_FINALS, final_byte);
  if (row == nullptr || p.at(0) > 1) return ignored(length);
  return key_event(length, row->key, p.at(1), p.at(1, 1));
}

}  // namespace velmo
