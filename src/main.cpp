/*
 * Prints a fixed notice and reports success to the shell.
 */
#include <cstdio>

int main() {
  std::puts("velmo: not yet wired");
  return 0;
}
