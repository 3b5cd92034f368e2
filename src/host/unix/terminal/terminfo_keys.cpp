/*
 * Turns a terminfo entry's strings from kf11 upwards into byte forms paired with PC keys.
 * terminal_function_keys() settles how the entry numbers its keys, then sends each capability
 * through add_form(), which drops clashes and repeats. add_terminal_function_keys() registers what
 * remains with the caller's decoder.
 */
#include "host/unix/terminal/terminfo_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/scan_codes.h"
#include "host/unix/terminal/key_decoder.h"
#include "host/unix/terminal/terminfo_entry.h"

namespace velmo {

namespace {

using Forms = std::vector<std::pair<std::string, KeyStroke>>;

constexpr KeyStroke NO_PC_KEY{};

// n runs from 1 to 10, as the scan codes are consecutive: shift_f(3) is SCAN_SHIFT_F1 + 2.
KeyStroke shift_f(int n) { return {0, static_cast<std::uint8_t>(SCAN_SHIFT_F1 + n - 1)}; }
bool is_shifted_function_key(KeyStroke key) {
  return key.ascii == 0 && key.scan >= SCAN_SHIFT_F1 && key.scan < SCAN_SHIFT_F1 + 10;
}

std::optional<std::string_view> key_f(const TerminfoEntry& entry, int n) {  // n >= 11
  return entry.string_capability(TERMINFO_KEY_F11 + n - 11);
}

// What the built-in tables alone make of the bytes: a key, or nothing for a non-key.
std::optional<KeyStroke> built_in_key(std::string_view bytes, bool& opens_paste) {
  // A fresh decoder, so sequences already added to the caller's decoder cannot sway the result.
  KeyDecoder built_in;
  const DecodeResult first = built_in.decode(bytes, true);
  opens_paste = built_in.in_paste();
  if (first.status != DecodeStatus::Key) return std::nullopt;
  return first.key;
}

// Would this string take a key or a paste marker from the built-in tables? A plain
// F11 or F12 may take the place of a built-in shifted key, as xterm's do.
bool clashes(std::string_view bytes, KeyStroke wanted) {
  bool opens_paste = false;
  const std::optional<KeyStroke> built_in = built_in_key(bytes, opens_paste);
  // Tested before the key, since a paste marker need not decode as one.
  if (opens_paste) return true;
  if (!built_in || *built_in == wanted) return false;
  return !(wanted == NO_PC_KEY && is_shifted_function_key(*built_in));
}

// Without kf13, having kf12 decides. With it, the built-in tables must read its bytes as Shift-F1;
// bytes they do not know mean ten a level.
bool counts_twelve_a_level(const TerminfoEntry& entry) {
  const std::optional<std::string_view> kf13 = key_f(entry, 13);
  if (!kf13) return key_f(entry, 12).has_value();
  bool opens_paste = false;
  return built_in_key(*kf13, opens_paste) == shift_f(1);
}

void add_form(Forms& forms, const TerminfoEntry& entry, int n, KeyStroke key) {
  const std::optional<std::string_view> text = key_f(entry, n);
  if (!text || clashes(*text, key)) return;
  // The first form with given bytes wins, so the order of the add_form() calls matters.
  const bool repeated = std::any_of(forms.begin(), forms.end(),
                                    [&](const auto& known) { return known.first == *text; });
  if (!repeated) forms.emplace_back(std::string(*text), key);
}

}  // namespace

Forms terminal_function_keys(const char* term) {
  Forms forms;
  const std::optional<TerminfoEntry> entry = TerminfoEntry::load(term);
  if (!entry) return forms;
  if (counts_twelve_a_level(*entry)) {
    add_form(forms, *entry, 11, NO_PC_KEY);
    add_form(forms, *entry, 12, NO_PC_KEY);
    // Here n = 10 reads kf22; in the other branch it reads kf20.
    for (int n = 1; n <= 10; ++n) add_form(forms, *entry, 12 + n, shift_f(n));
  } else {
    for (int n = 1; n <= 10; ++n) add_form(forms, *entry, 10 + n, shift_f(n));
  }
  return forms;
}

void add_terminal_function_keys(KeyDecoder& decoder, const char* term) {
  for (const auto& [bytes, key] : terminal_function_keys(term)) decoder.add_sequence(bytes, key);
}

}  // namespace velmo
