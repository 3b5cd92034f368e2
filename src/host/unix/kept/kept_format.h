// The kept state's file format: what of a resident copy's state lasts from one
// pop-up to the next, so that every terminal of the user shows the same list
// and no ending of a process loses it.
//
//   "VELMOKPT"  u32 version  u32 payload size  i64 last change (Unix seconds)
//   payload: the kept members, field by field, integers as little-endian i32
//   u32 FNV-1a of everything before it
//
// A file of another version, of another size, with a wrong sum or with a value
// out of range is refused whole.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "editor/velmo_state.h"

namespace velmo {

inline constexpr std::uint32_t KEPT_FORMAT_VERSION = 1;

// The members of VelmoState that are the list and its settings; the rest are
// a pop-up's scratch (prompt buffers, the open file, the directory search).
struct KeptState {
  Settings settings;
  EditorState editor;
  ListBytes list_on_file;
  FileIdentity list_file_seen;
  bool list_file_partly_read = false;
  ScreenForm screen_form = make_screen_form(0x07);
  HelpImage help_image = make_help_image(0x07);
  std::array<char, FILE_NAME_BUFFER> done_file_path{};
  std::array<char, FILE_NAME_BUFFER> dir_pattern{};
};

void kept_from_state(const VelmoState& v, KeptState& kept);
void state_from_kept(const KeptState& kept, VelmoState& v);

// The whole file, replacing what `out` held.
void encode_kept_state(const KeptState& kept, std::time_t changed_at, std::vector<char>& out);

// The file's frame around a payload: begin_kept_file puts the header in
// place of what `out` held, the payload follows, and seal_kept_file fills in
// its size and appends the sum. encode_kept_state is these around the state.
void begin_kept_file(std::time_t changed_at, std::vector<char>& out);
void seal_kept_file(std::vector<char>& out);

enum class KeptDecoding { DECODED, NOT_KEPT_STATE, OTHER_VERSION, DAMAGED };

// Fills `kept` and `changed_at` only when the whole file is sound; `kept` may
// hold anything after a refusal.
KeptDecoding decode_kept_state(std::span<const char> file, KeptState& kept,
                               std::time_t& changed_at);

// Why a file was refused, for the message that says so.
const char* kept_decoding_text(KeptDecoding why);

}  // namespace velmo
