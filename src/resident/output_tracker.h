// Follows the terminal modes that COMMAND sets in its output, at relay speed.
//
// Only escape sequences are looked at; plain text is skipped with memchr, so a
// flood of output costs little more than the copy itself. What is followed is
// what the pop-up changes on the terminal or must know to put it back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

struct CommandModes {
  bool alternate_screen = false;
  bool cursor_visible = true;
  int cursor_style = 0;        // the last DECSCUSR parameter; 0 = the terminal's default
  int modify_other_keys = 0;   // xterm's modifyOtherKeys level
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
};

class OutputTracker {
 public:
  // Called at the end of each escape sequence that switched the alternate screen.
  // `offset` is just past the sequence's last byte within the current chunk.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void alternate_screen_changed(bool on, std::size_t offset) = 0;
  };

  explicit OutputTracker(Listener* listener = nullptr) : listener_(listener) {}

  void feed(std::string_view bytes);
  const CommandModes& modes() const { return modes_; }

 private:
  enum class Phase { Text, Escape, Csi, String, StringEscape };

  void step_sequence(unsigned char byte, std::size_t offset);
  void finish_csi(unsigned char final_byte, std::size_t offset);
  void private_mode(int mode, bool set, std::size_t offset);
  void set_alternate(bool on, std::size_t offset);
  void hard_reset(std::size_t offset);

  Listener* listener_;
  CommandModes modes_;
  Phase phase_ = Phase::Text;
  std::string csi_;  // parameters and intermediates of the CSI under way
};

}  // namespace velmo
