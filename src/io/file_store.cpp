/*
 * Copies a counted run of characters into an entry's name.
 */
#include "io/file_store.h"

namespace velmo {

void FoundFile::set_name(const char* text, std::size_t length) { name.assign(text, length); }

}  // namespace velmo
