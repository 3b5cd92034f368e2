// Follows the terminal modes that COMMAND sets in its output, at relay speed.
//
// The tracker is the first stage of the one pass over the output: its lexer
// reads every byte once and hands the tracker the whole sequences (plain text
// is passed over at memchr's speed), and, while the screen is emulated, every
// token to the stage that builds the emulator's input as well. What is
// followed is what the pop-up changes on the terminal or must know to put it
// back, and whether the output so far ends inside a sequence or a string (the
// pop-up must end that on the terminal before it draws, and start it again
// after).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/unix/relay/output_lexer.h"

namespace velmo {

// A character set designation: the bytes after ESC ( or ESC ), e.g. "0" for line
// drawing, "%5" for DEC supplemental graphics.
struct Charset {
  std::array<char, 2> bytes{'B', '\0'};
  std::string_view text() const { return {bytes.data(), bytes[1] == '\0' ? 1u : 2u}; }
  bool is_ascii() const { return bytes[0] == 'B' && bytes[1] == '\0'; }
  bool operator==(const Charset&) const = default;
};

// What DECSC (ESC 7, and CSI ?1048h and 1049h) saves of what is followed here.
struct SavedCursorModes {
  Charset g0, g1;
  bool shifted_out = false;
  bool origin_mode = false;
};

struct CommandModes {
  bool alternate_screen = false;
  bool cursor_visible = true;
  int cursor_style = 0;        // the last DECSCUSR parameter; 0 = the terminal's default
  int modify_other_keys = 0;   // xterm's modifyOtherKeys level
  // What the keys send and how the screen is shown, which the pop-up sets for
  // itself: DECCKM, DECKPAM (ESC =, ESC > back), DECSCNM.
  bool application_cursor_keys = false;
  bool application_keypad = false;
  bool reverse_video = false;
  int kitty_flags() const { return alternate_screen ? alt_kitty.top() : main_kitty.top(); }

  // The kitty keyboard protocol keeps one stack of flags per screen.
  struct KittyStack {
    std::array<int, 16> flags{};
    int depth = 0;
    int top() const { return depth == 0 ? 0 : flags[depth - 1]; }
    void push(int value);
    void pop(int count);
    void set(int value, int mode);
  };
  KittyStack main_kitty;
  KittyStack alt_kitty;
  KittyStack& kitty() { return alternate_screen ? alt_kitty : main_kitty; }

  // What the pop-up's own drawing needs at its defaults and gives back on close: the
  // sets designated to G0 and G1, whether G1 is shifted in (SO; SI shifts G0 back),
  // origin mode and the scroll region (0: that margin at the screen's edge).
  Charset g0, g1;
  bool shifted_out = false;
  bool origin_mode = false;
  int scroll_top = 0;
  int scroll_bottom = 0;
  bool has_scroll_region() const { return scroll_top > 1 || scroll_bottom > 0; }
  SavedCursorModes saved;
};

class OutputTracker final : private OutputStage {
 public:
  // Called at the end of each escape sequence that switched the alternate screen.
  // `offset` is just past the sequence's last byte within the current chunk.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void alternate_screen_changed(bool on, std::size_t offset) = 0;
  };

  explicit OutputTracker(Listener* listener = nullptr) : listener_(listener) {}

  // Strings and sequences longer than this are started again only this far.
  static constexpr std::size_t OPEN_KEEP = OutputLexer::OPEN_KEEP;

  // Reads `bytes` once: the modes follow them, and each of their tokens goes
  // on to `*also` while that is not null (see OutputLexer::lex).
  void feed(std::string_view bytes, OutputStage* const& also = nobody);
  const CommandModes& modes() const { return modes_; }
  // The window changed size: a terminal then scrolls the whole screen again,
  // whatever region was set, and a program that redraws for the new size
  // counts on that.
  void window_resized() { modes_.scroll_top = modes_.scroll_bottom = 0; }
  // The terminal showed reverse video before COMMAND said anything of it.
  void assume_reverse_video(bool on) { modes_.reverse_video = on; }

  // The unfinished sequence or string that the output ends in, from its ESC:
  // the bytes that put a terminal back inside it, so that what COMMAND writes
  // next continues it (C0 controls carried out inside it are left out); at
  // most OPEN_KEEP bytes. Empty when the output ends outside any.
  std::string_view open_sequence() const { return lexer_.open_sequence(); }

 private:
  static constexpr OutputStage* nobody = nullptr;

  void sequence(const Sequence& sequence, std::size_t offset) override;
  void finish_csi(std::string_view body, unsigned char final_byte, std::size_t offset);
  void private_mode(int mode, bool set, std::size_t offset);
  void set_alternate(bool on, std::size_t offset);
  void hard_reset(std::size_t offset);
  void finish_escape(std::string_view sequence, std::size_t offset);
  void save_cursor(std::size_t offset);
  void restore_cursor(std::size_t offset);
  void set_scroll_region(std::string_view params);
  void shift_state_changed(std::size_t offset);
  bool shifted_out_at(std::size_t offset) const;
  void take_last_shift();

  Listener* listener_;
  CommandModes modes_;
  OutputLexer lexer_;
  // SO and SI are found after the rest of a chunk, as the last of them; what set the
  // shift state on the way (a reset, a restored cursor) is remembered until then.
  std::string_view chunk_;
  std::size_t shift_set_at_ = 0;  // just past the last such sequence in the chunk, or 0
};

}  // namespace velmo
