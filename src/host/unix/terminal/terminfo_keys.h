// The terminal's own codes for function keys beyond F10, read from its terminfo entry.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.h"

namespace velmo {

class KeyDecoder;

// The forms of the entry for term (normally $TERM) that the decoder must know, with the
// PC keys they stand for. Terminals count their function keys two ways:
// - twelve a level (xterm: kf13 is Shift-F1 with modifier 2; GNU screen: kf1-kf12 and no
//   more): kf11 and kf12 are the plain F11 and F12, which the PC keyboard read here lacks,
//   paired with an empty KeyStroke so that their bytes are never taken for another key;
//   kf13-kf22 are Shift-F1 to Shift-F10;
// - ten a level (the Linux console, cons25): kf11-kf20 are Shift-F1 to Shift-F10.
// Left out: strings whose first key the built-in tables already read as another key
// (cons25's kf14 is its Shift-Tab), strings that open a paste, and repeats. A missing,
// unreadable or malformed entry gives an empty list.
std::vector<std::pair<std::string, KeyStroke>> terminal_function_keys(const char* term);

// Teaches the decoder those forms.
void add_terminal_function_keys(KeyDecoder& decoder, const char* term);

}  // namespace velmo
