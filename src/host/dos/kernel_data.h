// The kernel's data that other resident copies read and write through the
// query protocol on the keyboard interrupt's function 02h, laid out byte for
// byte as the protocol has it. The keyboard hook reaches it by name, without
// a pointer, which is why these are globals.
#pragma once
#include <cstdint>

#include "resident/program_name.h"

namespace velmo {

inline constexpr int NAME_LENGTH = sizeof PROGRAM_NAME - 1;
inline constexpr char KIT_SIGNATURE[] = "Tamrix signature";
inline constexpr int KIT_SIGNATURE_LENGTH = sizeof KIT_SIGNATURE - 1;
// The signature query compares this many bytes: the signature and the nine
// after it, which are 0 until the copy has shown its first window.
inline constexpr int SIGNATURE_QUERY_LENGTH = 0x19;
inline constexpr std::uint16_t GRAPHICS_SAVE_BYTES = 2048;
inline constexpr int BIOS_VIDEO_AREA_BYTES = 30;  // 0040:0049 to 0040:0066

// The name query's answer area lies right before the name: the resident
// copy's data segment, then the flag that it makes non-zero.
struct [[gnu::packed]] NameQueryArea {
  std::uint16_t segment;
  std::uint8_t flag;
  char name[NAME_LENGTH];
};

// The signature query's answer area, graphics_save_buffer itself, lies right
// before kit_signature; the display adapter's saved state follows it.
struct [[gnu::packed]] SignatureArea {
  std::uint16_t graphics_save_offset;
  std::uint16_t graphics_save_segment;  // 0 in a freshly loaded copy
  char kit_signature[KIT_SIGNATURE_LENGTH];
  std::uint8_t saved_graphics_mode;  // FFh: not changed for this pop-up
  std::uint8_t saved_bios_video_area[BIOS_VIDEO_AREA_BYTES];
};
static_assert(sizeof(SignatureArea) == 4 + 16 + 1 + 30);

}  // namespace velmo

extern "C" {
extern velmo::NameQueryArea velmo_name_area;
extern velmo::SignatureArea velmo_signature_area;
}
