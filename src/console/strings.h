// The four zero-terminated string operations.
#pragma once

namespace velmo {

int str_copy(char* destination, const char* source);
int str_append(char* destination, const char* source);
int str_index(const char* text, char character);  // 1-based, 0 when absent
int str_length(const char* text);

}  // namespace velmo
