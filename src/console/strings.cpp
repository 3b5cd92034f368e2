/*
 * Walks zero-terminated text byte by byte; the caller provides destinations with room for the
 * result and its terminator.
 */
#include "console/strings.h"

namespace velmo {

int str_copy(char* destination, const char* source) {
  while ((*destination++ = *source++) != '\0') {
  }
  return 0;
}

int str_append(char* destination, const char* source) {
  return str_copy(destination + str_length(destination), source);
}

// Counting from 1 frees 0 for absent: 'b' in "abc" gives 2.
int str_index(const char* text, char character) {
  for (int k = 0; text[k] != '\0'; ++k)
    if (static_cast<unsigned char>(text[k]) == static_cast<unsigned char>(character)) return k + 1;
  return 0;
}

int str_length(const char* text) {
  int length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // namespace velmo
