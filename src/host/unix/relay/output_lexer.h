// COMMAND's output read once, byte by byte through a table, into the tokens
// that the stages after it act on: runs of text, controls, and whole escape
// and control sequences.
//
// Sequences are read as the DEC parser and the terminals read them: CAN and
// SUB abandon anything, ESC starts a new sequence wherever it comes (so it also
// ends a string; ESC \ is then the ST that ends it), other C0 controls inside a
// sequence are carried out on the spot and leave it going, DEL is ignored
// inside one, a byte of 0x80 or above breaks one off and is text (UTF-8, never
// an 8-bit C1 control), and BEL ends every string. Strings (OSC, DCS, SOS, PM,
// APC) are passed over: no stage reads their content.
//
// Text is found at memchr's speed where no stage wants it (only ESC is looked
// for then); a sequence that arrives whole within one read is handed on as a
// view of that read, and only one cut by a read's end is gathered into the
// lexer's own buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

// One whole escape or control sequence, from its ESC to its final byte, C0
// controls and DEL inside it left out.
struct Sequence {
  std::string_view bytes;
  bool control = false;       // a CSI (ESC [), else an escape sequence
  std::size_t separators = 0; // of a CSI: its ';' and ':'
  bool cut_short = false;     // longer than the lexer keeps: `bytes` is only its start
  // The parameters and intermediates of a CSI, or the intermediates of an escape.
  std::string_view body() const { return bytes.substr(control ? 2 : 1, bytes.size() - (control ? 3 : 2)); }
  char final_byte() const { return bytes.back(); }
};

// A stage takes what it reads and passes over the rest: the plain stage
// takes nothing (a replay's modes, which were followed when they came).
class OutputStage {
 public:
  virtual ~OutputStage() = default;
  // `offset` is just past the token's last byte within the bytes being lexed.
  virtual void text(std::string_view /*bytes*/, std::size_t /*offset*/) {}
  virtual void control(char /*byte*/, std::size_t /*offset*/) {}
  virtual void sequence(const Sequence& /*sequence*/, std::size_t /*offset*/) {}
};

class OutputLexer {
 public:
  // Sequences and strings longer than this are kept only this far.
  static constexpr std::size_t OPEN_KEEP = 64 * 1024;

  OutputLexer() { open_.reserve(64); }

  // Hands each whole sequence of `bytes` to `sequences`, and every token to
  // `*everything` while that is not null. Each token goes to `sequences`
  // first, and to the `*everything` that was there before it: a stage that
  // starts or stops on a sequence sees it on the side it was on before.
  void lex(std::string_view bytes, OutputStage& sequences, OutputStage* const& everything);

  // The unfinished sequence or string that the output ends in, from its ESC:
  // the bytes that put a terminal back inside it (C0 controls carried out
  // inside it left out), at most OPEN_KEEP. Empty outside any.
  std::string_view open_sequence() const;

  enum class State : unsigned char { Ground, Escape, EscapeIntermediate, Csi, String };

 private:
  std::size_t ground(const char* data, std::size_t at, std::size_t size);
  std::size_t whole_sequence(const char* data, std::size_t esc, std::size_t size);
  std::size_t in_sequence(const char* data, std::size_t at, std::size_t size);
  void keep(const char* bytes, std::size_t count);
  void dispatch(const Sequence& sequence, std::size_t offset);

  State state_ = State::Ground;
  std::string open_;  // the sequence under way, from its ESC, up to OPEN_KEEP bytes
  std::size_t separators_ = 0;
  // Within one lex():
  OutputStage* sequences_ = nullptr;
  OutputStage* const* everything_ = nullptr;
};

}  // namespace velmo
