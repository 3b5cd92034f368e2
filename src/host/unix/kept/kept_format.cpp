/*
 * Turns the kept state into one self-checking run of bytes and back. Encoding lays down a header
 * with a zero size, runs Writer over the field list, then patches the size in and appends the sum.
 * Decoding checks the frame first, runs Reader over the same list, and accepts the result only
 * when the payload is used up exactly and the values pass the range checks. As both directions
 * walk one list, its order is the file layout. Two small functions copy the same members between
 * the running state and KeptState.
 */
#include "host/unix/kept/kept_format.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace velmo {

namespace {

constexpr char MAGIC[8] = {'V', 'E', 'L', 'M', 'O', 'K', 'P', 'T'};
// 8 + 4 + 4 + 8 = 24 bytes: version at offset 8, payload size at 12, change time at 16.
// seal_kept_file and decode_kept_state count on these places.
constexpr std::size_t HEADER_SIZE = sizeof MAGIC + 4 + 4 + 8;
constexpr std::size_t SUM_SIZE = 4;

std::uint32_t fnv1a(std::span<const char> bytes) {
  std::uint32_t sum = 2166136261u;
  for (char c : bytes) {
    // Through unsigned char, since a signed char of 0x80 or more would sign-extend and flip the
    // upper bits of the sum too.
    sum ^= static_cast<unsigned char>(c);
    sum *= 16777619u;
  }
  return sum;
}

void put_le(std::vector<char>& out, std::uint64_t value, int size) {
  // Lowest byte first whatever the machine's own order: 0x0102 in four bytes goes out as 02 01 00
  // 00.
  for (int k = 0; k < size; ++k) out.push_back(static_cast<char>(value >> (8 * k)));
}

std::uint64_t get_le(const char* in, int size) {
  std::uint64_t value = 0;
  for (int k = 0; k < size; ++k)
    value |= std::uint64_t{static_cast<unsigned char>(in[k])} << (8 * k);
  return value;
}

// Arrays of these types are copied as they stand. A lone value of such a type still takes four
// bytes.
template <typename T>
inline constexpr bool is_byte = std::is_same_v<T, char> || std::is_same_v<T, std::uint8_t>;

template <typename T>
struct is_std_array : std::false_type {};
template <typename T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

// The one list of what is kept, in file order, for the writer and the reader alike.
template <typename Fields, typename Kept>
void visit_kept(Fields& f, Kept& k) {
  // Adding, dropping or moving an entry changes the layout, so it needs a new KEPT_FORMAT_VERSION
  // to keep older files from being misread. Kept is deduced const for the writer and plain for the
  // reader, which lets one body serve both.
  auto& s = k.settings;
  f(s.normal_attribute), f(s.highlight_attribute), f(s.hotkey_scan_code);
  f(s.total_time_mode), f(s.default_list_file), f(s.list_directory), f(s.base_name_offset);
  auto& e = k.editor;
  f(e.task_table), f(e.task_order), f(e.table_size), f(e.task_count), f(e.held_start);
  f(e.current_task), f(e.cursor_row), f(e.cursor_column), f(e.current_field);
  f(e.cursor_direction), f(e.editor_mode), f(e.priority_column), f(e.insert_mode);
  f(e.list_modified), f(e.redraw_flags), f(e.marked_screen_row), f(e.marked_task);
  f(e.list_file_state), f(e.last_key), f(e.current_year), f(e.current_month), f(e.current_day);
  f(k.list_on_file.bytes), f(k.list_on_file.size);
  auto& seen = k.list_file_seen;
  f(seen.known), f(seen.device), f(seen.inode), f(seen.size), f(seen.modified), f(seen.hash);
  f(k.list_file_partly_read);
  f(k.screen_form.bytes), f(k.help_image.bytes);
  f(k.done_file_path), f(k.dir_pattern);
}

// Numbers of every width go as i32; byte arrays as they stand.
class Writer {
 public:
  explicit Writer(std::vector<char>& out) : out_(out) {}
  template <typename T>
  void operator()(const T& value) {
    if constexpr (is_std_array<T>::value) {
      if constexpr (is_byte<typename T::value_type>)
        out_.insert(out_.end(), reinterpret_cast<const char*>(value.data()),
                    reinterpret_cast<const char*>(value.data()) + value.size());
      else
        for (const auto& element : value) (*this)(element);
    } else if constexpr (std::is_same_v<T, TaskRecord>) {
      (*this)(value.bytes);
    } else if constexpr (sizeof(T) == 8) {
      put_le(out_, static_cast<std::uint64_t>(value), 8);
    } else {
      // Going through int32_t extends the sign: an int16_t of -1 is stored as FF FF FF FF and
      // reads back as -1.
      put_le(out_, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)), 4);
    }
  }

 private:
  std::vector<char>& out_;
};

class Reader {
 public:
  explicit Reader(std::span<const char> in) : in_(in) {}
  // Bytes left over fail just as missing ones do, so a payload must match the field list exactly.
  bool whole() const { return !short_ && at_ == in_.size(); }

  template <typename T>
  void operator()(T& value) {
    if constexpr (is_std_array<T>::value) {
      if constexpr (is_byte<typename T::value_type>) {
        if (const char* from = take(value.size())) std::memcpy(value.data(), from, value.size());
      } else {
        for (auto& element : value) (*this)(element);
      }
    } else if constexpr (std::is_same_v<T, TaskRecord>) {
      (*this)(value.bytes);
    } else if constexpr (sizeof(T) == 8) {
      if (const char* from = take(8)) value = static_cast<T>(get_le(from, 8));
    } else if (const char* from = take(4)) {
      const auto number = static_cast<std::int32_t>(get_le(from, 4));
      // For example, 300 cast to a uint8_t leaves 44, and 2 cast to a bool reads back as 1; the
      // comparison below catches both.
      value = static_cast<T>(number);
      // A number that does not fit its member is damage, not a value.
      if (static_cast<std::int32_t>(value) != number) short_ = true;
    }
  }

 private:
  // Hands out the next bytes, or null when too few are left. The failure sticks, so visit_kept can
  // run to its end without a check after each field and whole() gives the verdict. at_ never
  // passes the input's size, so the subtraction cannot wrap.
  const char* take(std::size_t size) {
    if (short_ || in_.size() - at_ < size) {
      short_ = true;
      return nullptr;
    }
    const char* from = in_.data() + at_;
    at_ += size;
    return from;
  }

  std::span<const char> in_;
  std::size_t at_ = 0;
  bool short_ = false;
};

template <std::size_t N>
bool terminated(const std::array<char, N>& text) {
  // Without a zero somewhere in the array, reading it as a C string would run past its end.
  return std::find(text.begin(), text.end(), '\0') != text.end();
}

bool in(int value, int low, int high) { return value >= low && value <= high; }

// Each field of a task ends in its zero byte, as the editor's texts expect.
bool record_sound(const TaskRecord& record) {
  for (int end : {5, 9, 58, 64, 70})
    if (record.bytes[end] != '\0') return false;
  return true;
}

bool order_sound(const EditorState& e) {
  std::array<bool, TABLE_ROWS> seen{};
  for (std::int16_t row : e.task_order) {
    // The range test has to come first, because row then indexes seen. Refusing repeats means no
    // two places in the order name the same table row.
    if (!in(row, 0, TABLE_ROWS - 1) || seen[row]) return false;
    seen[row] = true;
  }
  return true;
}

// What the editor indexes with or switches on; anything else it copes with.
bool editor_sound(const EditorState& e) {
  if (!std::all_of(e.task_table.begin(), e.task_table.end(), record_sound)) return false;
  // A table_size of 0 passes without a look at task_order; TABLE_ROWS passes only with a sound
  // order, and any other size is refused.
  if (e.table_size != 0 && (e.table_size != TABLE_ROWS || !order_sound(e))) return false;
  // With held_start 0 the upper bound is max(0, 1) = 1, so task_count must be 1 and current_task
  // 0. With held_start 5, task_count may be 1 to 5, and a task_count of 3 allows current_task 0 to
  // 2.
  return in(e.held_start, 0, TABLE_ROWS) && in(e.task_count, 1, std::max(e.held_start, 1)) &&
         in(e.current_task, 0, e.task_count - 1) &&
         in(e.cursor_row, LIST_TOP_ROW, LIST_BOTTOM_ROW) && e.first_visible_task() >= 0 &&
         in(e.cursor_column, 0, 79) && in(e.current_field, 0, 7) &&
         in(e.cursor_direction, MOVED_LEFT, MOVED_RIGHT) &&
         (e.editor_mode == EDITING || e.editor_mode == PRIORITIZING || e.editor_mode == MARKING) &&
         in(e.priority_column, 0, 79) && in(e.insert_mode, OVERWRITING, INSERTING) &&
         in(e.marked_screen_row, 0, 24) && in(e.marked_task, 0, TABLE_ROWS - 1) &&
         in(e.list_file_state, LIST_NOT_FILED, LOAD_AT_FIRST_POPUP);
}

bool kept_sound(const KeptState& k) {
  const Settings& s = k.settings;
  // A list of zero bytes is sound, since 0 divides evenly by the record size; one that stops
  // inside a record is not.
  return terminated(s.default_list_file) && terminated(s.list_directory) &&
         in(s.base_name_offset, 0, FILE_NAME_BUFFER - 1) && editor_sound(k.editor) &&
         in(k.list_on_file.size, 0, LIST_BYTES_MAX) &&
         k.list_on_file.size % LIST_RECORD_SIZE == 0 && terminated(k.done_file_path) &&
         terminated(k.dir_pattern);
}

// The kept members, one list for both ways, so that neither way can forget one.
template <class From, class To>
void copy_kept_members(const From& from, To& to) {
  // A new member of KeptState has to be named here and in visit_kept: left out here it is not
  // carried to or from the running state, left out there it does not reach the file.
  to.settings = from.settings;
  to.editor = from.editor;
  to.list_on_file = from.list_on_file;
  to.list_file_seen = from.list_file_seen;
  to.list_file_partly_read = from.list_file_partly_read;
  to.screen_form = from.screen_form;
  to.help_image = from.help_image;
  to.done_file_path = from.done_file_path;
  to.dir_pattern = from.dir_pattern;
}

}  // namespace

void kept_from_state(const VelmoState& v, KeptState& kept) { copy_kept_members(v, kept); }

void state_from_kept(const KeptState& kept, VelmoState& v) { copy_kept_members(kept, v); }

void begin_kept_file(std::time_t changed_at, std::vector<char>& out) {
  out.assign(MAGIC, MAGIC + sizeof MAGIC);
  put_le(out, KEPT_FORMAT_VERSION, 4);
  put_le(out, 0, 4);  // the payload's size, once it is known
  put_le(out, static_cast<std::uint64_t>(changed_at), 8);
}

void seal_kept_file(std::vector<char>& out) {
  // Needs a vector begun by begin_kept_file, as anything shorter than the header would make this
  // wrap. With 124 bytes so far the payload is 124 - 24 = 100.
  const std::uint64_t payload = out.size() - HEADER_SIZE;
  for (int k = 0; k < 4; ++k) out[sizeof MAGIC + 4 + k] = static_cast<char>(payload >> (8 * k));
  // Summed after the size is filled in, so that the sum covers the finished header as well.
  put_le(out, fnv1a(out), 4);
}

void encode_kept_state(const KeptState& kept, std::time_t changed_at, std::vector<char>& out) {
  begin_kept_file(changed_at, out);
  Writer writer(out);
  visit_kept(writer, kept);
  seal_kept_file(out);
}

KeptDecoding decode_kept_state(std::span<const char> file, KeptState& kept,
                               std::time_t& changed_at) {
  // Tested before the minimum length, so a short file of another kind is reported as not a kept
  // state rather than as damaged.
  if (file.size() < sizeof MAGIC || std::memcmp(file.data(), MAGIC, sizeof MAGIC) != 0)
    return KeptDecoding::NOT_KEPT_STATE;
  if (file.size() < HEADER_SIZE + SUM_SIZE) return KeptDecoding::DAMAGED;
  // Comes ahead of the size and the sum because another version may lay out the rest differently,
  // and its file is then named for what it is.
  if (get_le(file.data() + sizeof MAGIC, 4) != KEPT_FORMAT_VERSION)
    return KeptDecoding::OTHER_VERSION;
  const std::uint64_t payload = get_le(file.data() + sizeof MAGIC + 4, 4);
  // An exact match refuses a cut-off file and one with bytes added: 128 bytes in all must declare
  // 128 - 24 - 4 = 100.
  if (payload != file.size() - HEADER_SIZE - SUM_SIZE) return KeptDecoding::DAMAGED;
  const std::span<const char> summed = file.first(file.size() - SUM_SIZE);
  if (get_le(file.data() + summed.size(), 4) != fnv1a(summed)) return KeptDecoding::DAMAGED;
  Reader reader(summed.subspan(HEADER_SIZE));
  // Overwrites kept before its values are judged, so the caller should decode into a copy it can
  // afford to lose.
  visit_kept(reader, kept);
  if (!reader.whole() || !kept_sound(kept)) return KeptDecoding::DAMAGED;
  // Set last, so that a refusal leaves the caller's time alone. The cast to a signed type brings
  // back times before 1970.
  changed_at = static_cast<std::time_t>(get_le(file.data() + sizeof MAGIC + 8, 8));
  return KeptDecoding::DECODED;
}

const char* kept_decoding_text(KeptDecoding why) {
  switch (why) {
    case KeptDecoding::DECODED: return "sound";
    case KeptDecoding::NOT_KEPT_STATE: return "not a kept state";
    case KeptDecoding::OTHER_VERSION: return "written by another version of velmo";
    case KeptDecoding::DAMAGED: return "damaged";
  }
  // Reached only for a value outside the enumerators.
  return "damaged";
}

}  // namespace velmo
