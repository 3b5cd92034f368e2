// Arbitrary terminal input through the key decoder. Every result must account for at least
// one byte and never more than it was given; NeedMore only while the input may still grow
// into a sequence, which the timeout then resolves as one unit; and feeding the bytes one
// at a time must decode exactly as feeding them all at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/unix/terminal/key_decoder.h"

namespace {

using velmo::DecodeResult;
using velmo::DecodeStatus;
using velmo::KeyDecoder;

void require(bool condition) {
  if (!condition) std::abort();
}

struct Event {
  DecodeStatus status;
  std::size_t consumed;
  std::uint16_t word;
  friend bool operator==(const Event&, const Event&) = default;
};

void check(const DecodeResult& result, std::string_view input, bool timed_out) {
  if (result.status == DecodeStatus::NeedMore) {
    require(!timed_out);
    require(result.consumed == 0);
    require(input.size() <= 256);
    return;
  }
  require(result.consumed >= 1 && result.consumed <= input.size());
  if (result.status == DecodeStatus::Key) require(result.key.scan != 0);
}

// Resolves a pending rest on timeout; it must go as one unit.
DecodeResult resolve(KeyDecoder& decoder, std::string_view rest) {
  DecodeResult result = decoder.decode(rest, false);
  check(result, rest, false);
  if (result.status == DecodeStatus::NeedMore) {
    result = decoder.decode(rest, true);
    check(result, rest, true);
    require(result.consumed == rest.size());
  }
  return result;
}

std::vector<Event> all_at_once(std::uint8_t erase, std::string_view input) {
  KeyDecoder decoder(erase);
  std::vector<Event> events;
  while (!input.empty()) {
    const DecodeResult result = resolve(decoder, input);
    events.push_back({result.status, result.consumed, result.key.word()});
    input.remove_prefix(result.consumed);
  }
  return events;
}

// Bytes arrive one by one and wait while the decoder needs more, as over a slow line.
std::vector<Event> byte_by_byte(std::uint8_t erase, std::string_view input) {
  KeyDecoder decoder(erase);
  std::vector<Event> events;
  std::size_t start = 0, end = 1;
  while (start < input.size()) {
    const std::string_view pending = input.substr(start, end - start);
    DecodeResult result = decoder.decode(pending, false);
    check(result, pending, false);
    if (result.status == DecodeStatus::NeedMore && end < input.size()) {
      ++end;
      continue;
    }
    if (result.status == DecodeStatus::NeedMore) result = resolve(decoder, pending);
    events.push_back({result.status, result.consumed, result.key.word()});
    start += result.consumed;
    end = std::max(end, start + 1);
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t erase = (data[0] & 1) ? 0x08 : 0x7F;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  require(all_at_once(erase, input) == byte_by_byte(erase, input));
  return 0;
}
