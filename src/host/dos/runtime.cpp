// What the compiler and the core expect of a C library, for a program that has
// none: the memory and string functions, a small snprintf, and what C++ calls
// when it has nowhere to go. The heap is the start-up's (install_heap.cpp).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "host/dos/dos_calls.h"

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  while (count-- != 0) *d++ = *s++;
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  if (d <= s) return memcpy(destination, source, count);
  while (count-- != 0) d[count] = s[count];
  return destination;
}

void* memset(void* destination, int value, std::size_t count) {
  auto* d = static_cast<unsigned char*>(destination);
  while (count-- != 0) *d++ = static_cast<unsigned char>(value);
  return destination;
}

int memcmp(const void* a, const void* b, std::size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; count != 0; --count, ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

void* memchr(const void* source, int value, std::size_t count) {
  const auto* s = static_cast<const unsigned char*>(source);
  for (; count != 0; --count, ++s)
    if (*s == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s);
  return nullptr;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

char* strchr(const char* text, int character) {
  for (;; ++text) {
    if (*text == static_cast<char>(character)) return const_cast<char*>(text);
    if (*text == 0) return nullptr;
  }
}

std::size_t strcspn(const char* text, const char* reject) {
  std::size_t length = 0;
  while (text[length] != 0 && strchr(reject, text[length]) == nullptr) ++length;
  return length;
}

char* strstr(const char* text, const char* part) {
  const std::size_t length = strlen(part);
  for (; *text != 0; ++text)
    if (memcmp(text, part, length) == 0) return const_cast<char*>(text);
  return length == 0 ? const_cast<char*>(text) : nullptr;
}

int isalpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int toupper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// DOS has an environment, but none of the terminal host's variables mean
// anything here.
char* getenv(const char*) { return nullptr; }

// %d, %u, %s and %c, with an optional zero flag and width: what the core formats.
int vsnprintf(char* out, std::size_t size, const char* format, va_list args) {
  std::size_t used = 0;
  auto put = [&](char c) {
    if (used + 1 < size) out[used] = c;
    ++used;
  };
  for (; *format != 0; ++format) {
    if (*format != '%') {
      put(*format);
      continue;
    }
    ++format;
    const bool zero = *format == '0';
    if (zero) ++format;
    int width = 0;
    while (*format >= '0' && *format <= '9') width = width * 10 + (*format++ - '0');
    char digits[12];
    int count = 0;
    const char* text = digits;
    switch (*format) {
      case 'd':
      case 'u': {
        long value = *format == 'd' ? va_arg(args, int) : static_cast<long>(va_arg(args, unsigned));
        const bool negative = value < 0;
        unsigned long magnitude = negative ? -value : value;
        do digits[count++] = static_cast<char>('0' + magnitude % 10); while ((magnitude /= 10) != 0);
        if (negative) digits[count++] = '-';
        for (int i = 0; i < count / 2; ++i) {
          const char t = digits[i];
          digits[i] = digits[count - 1 - i];
          digits[count - 1 - i] = t;
        }
        break;
      }
      case 's':
        text = va_arg(args, const char*);
        count = static_cast<int>(strlen(text));
        break;
      case 'c':
        digits[0] = static_cast<char>(va_arg(args, int));
        count = 1;
        break;
      default:
        digits[0] = *format;
        count = 1;
    }
    for (; width > count; --width) put(zero ? '0' : ' ');
    for (int i = 0; i < count; ++i) put(text[i]);
  }
  if (size != 0) out[used < size ? used : size - 1] = 0;
  return static_cast<int>(used);
}

int snprintf(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = vsnprintf(out, size, format, args);
  va_end(args);
  return length;
}

void __cxa_pure_virtual() { velmo::dos_fatal("pure virtual call"); }
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

}  // extern "C"

// Delete stays resident, since the resident objects' deleting destructors
// name it, though the pop-up neither allocates nor deletes. It frees a block
// of the start-up's heap (install_heap.cpp) by the flag word right before it.
namespace {
void release(void* p) {
  if (p != nullptr) static_cast<std::uint16_t*>(p)[-1] = 1;
}
}  // namespace

void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

// The library's own failures: without exceptions they end the program.
namespace std {
void __throw_bad_alloc() { velmo::dos_fatal("out of memory"); }
void __throw_length_error(const char* what) { velmo::dos_fatal(what); }
void __throw_logic_error(const char* what) { velmo::dos_fatal(what); }
void __throw_out_of_range_fmt(const char* what, ...) { velmo::dos_fatal(what); }
}  // namespace std
