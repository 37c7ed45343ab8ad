// The output file channel.
//
// A name is completed by the PC rules (drive, current directory, 8.3 upper
// case), then mapped onto the Linux file system: drive C is the root, its
// current directory the process's working directory, and a typed component
// that does not exist as typed is matched against what exists ignoring case.
//
// Safe replace: a disk file's bytes go to a new temporary file beside the
// target, and only a successful close puts it in the target's place (data
// synchronised, permission bits of the replaced file kept, renamed over it).
// Cutting the existing file at the first flush, as the PC did, would destroy
// the previous good file whenever a save fails half-way; here a failed
// channel removes its temporary and leaves the previous file as it was.
// Where the directory takes no new file but the file may be written, the
// bytes are kept until the close and then written over the file in one go,
// with the terminating signals waiting, so the PC's reach is kept.
#include "console/channel.h"

#include <array>
#include <new>
#include <optional>
#include <vector>

#include "console/text_screen.h"
#include "platform/files.h"
#include "platform/standard_streams.h"

namespace kestrin {
namespace {

// ---------------------------------------------------------------------------
// Name completion.

constexpr char kCurrentDrive = 'C';
constexpr std::size_t kMaxPathLength = 129;

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_refused(char c) {
  if (static_cast<unsigned char>(c) < 32) return true;
  for (char r : std::string_view("\"+,:;<=>[]|"))
    if (c == r) return true;
  return false;
}

struct Component {
  std::string text;
  char separator;  // the one before it, as typed ('\\' for the current directory)
  bool typed;      // false for a component of the inserted current directory
};

struct Completion {
  std::vector<Component> components;
  char root_separator;
  bool trailing_separator;  // the name ended in "\" or "/"
  bool wildcard;
  std::string path;
};

// Builds the completed path from left to right; every refusal raises 64.
class NameBuilder {
 public:
  NameBuilder(Completion& out, CallSite site) : out_(out), site_(site) {}

  void start(char separator) { current_ = {{}, separator, true}; }

  void inherit(std::string_view directory) {
    while (!directory.empty()) {
      std::size_t slash = directory.find('/');
      std::string_view part = directory.substr(0, slash);
      if (!part.empty()) out_.components.push_back({std::string(part), '\\', false});
      directory =
          slash == std::string_view::npos ? std::string_view() : directory.substr(slash + 1);
    }
  }

  void take(char c) {
    if (is_separator(c)) {
      finish_component();
      start(c);
      grow(0);
      return;
    }
    c = upper(c);
    std::string& text = current_.text;
    if (!text.empty() && text.front() == '.') {
      // A component of dots must be "." or "..".
      if (c != '.' || text.size() == 2) raise_error(kBadFileName, site_);
      append(c);
      return;
    }
    if (c == '.') {
      if (text.empty()) {
        append(c);
      } else {
        if (has_extension_) raise_error(kBadFileName, site_);
        append(c);
        has_extension_ = true;
      }
      return;
    }
    if (is_refused(c)) raise_error(kBadFileName, site_);
    if (c == '*' || c == '?') out_.wildcard = true;
    if (!has_extension_) {
      if (base_length_ == 8) {
        // The ninth character of a name starts its extension.
        grow(2);
        text += '.';
        text += c;
        has_extension_ = true;
        extension_length_ = 1;
        return;
      }
      append(c);
      ++base_length_;
      return;
    }
    if (extension_length_ == 3) return;  // longer extensions are cut
    append(c);
    ++extension_length_;
  }

  void finish() {
    if (current_.text.empty()) {
      out_.trailing_separator = true;
      out_.path = render(current_.separator);
      return;
    }
    finish_component();
    out_.path = render(0);
  }

 private:
  void grow(std::size_t count) {
    if (2 + typed_length_ + 1 + current_.text.size() + count > kMaxPathLength)
      raise_error(kBadFileName, site_);
  }

  void append(char c) {
    grow(1);
    current_.text += c;
  }

  void finish_component() {
    std::vector<Component>& list = out_.components;
    const std::string& text = current_.text;
    if (text.empty()) raise_error(kBadFileName, site_);
    if (text == "..") {
      if (list.empty()) raise_error(kBadFileName, site_);
      if (list.back().typed) typed_length_ -= 1 + list.back().text.size();
      list.pop_back();
    } else if (text != ".") {
      typed_length_ += 1 + text.size();
      list.push_back(current_);
    }
    current_ = {};
    has_extension_ = false;
    base_length_ = 0;
    extension_length_ = 0;
  }

  std::string render(char trailing) const {
    std::string path;
    path += kCurrentDrive;
    path += ':';
    if (out_.components.empty()) {
      path += out_.root_separator;
      return path;
    }
    for (const Component& c : out_.components) {
      path += c.separator;
      path += c.text;
    }
    if (trailing != '\0') path += trailing;
    return path;
  }

  Completion& out_;
  CallSite site_;
  Component current_{};
  std::size_t typed_length_ = 0;  // separators and texts of typed components
  bool has_extension_ = false;
  std::size_t base_length_ = 0;
  std::size_t extension_length_ = 0;
};

Completion complete(std::string_view name, CallSite site) {
  Completion out{};
  if (name.size() >= 2 && name[1] == ':') {
    // One drive: C. Every other letter, and every other character, is a
    // drive that is not there.
    if (upper(name[0]) != kCurrentDrive) raise_error(kDeviceUnavailable, site);
    name.remove_prefix(2);
  }
  NameBuilder builder(out, site);
  if (!name.empty() && is_separator(name.front())) {
    out.root_separator = name.front();
    builder.start(name.front());
    name.remove_prefix(1);
  } else {
    std::optional<std::string> directory = platform::working_directory();
    if (!directory) raise_error(kDeviceUnavailable, site);
    out.root_separator = '\\';
    builder.inherit(*directory);
    builder.start('\\');
  }
  for (char c : name) builder.take(c);
  builder.finish();
  return out;
}

// The native path of a completed name. Typed components that do not exist
// as typed take the name of an existing entry that differs only in case;
// new ones keep their upper-case name. A final "." (a name without
// extension) is not part of the native name.
std::string native_path(const Completion& name) {
  std::string path = "/";
  for (std::size_t i = 0; i < name.components.size(); ++i) {
    const Component& c = name.components[i];
    std::string part = c.text;
    if (c.typed) {
      if (part.back() == '.') part.pop_back();
      if (std::optional<std::string> found = platform::find_entry_ignoring_case(path, part))
        part = *found;
    }
    if (path.back() != '/') path += '/';
    path += part;
  }
  if (name.trailing_separator && path.back() != '/') path += '/';
  return path;
}

std::string directory_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string last_part(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The system's own devices reserved in every directory: NUL and CON, with
// any extension.
enum class ReservedName : std::uint8_t { none, null_device, console };

ReservedName reserved_name(const Completion& name) {
  if (name.trailing_separator || name.components.empty() || !name.components.back().typed)
    return ReservedName::none;
  std::string_view text = name.components.back().text;
  text = text.substr(0, text.find('.'));
  if (text == "NUL") return ReservedName::null_device;
  if (text == "CON") return ReservedName::console;
  return ReservedName::none;
}

// ---------------------------------------------------------------------------
// Device words.

enum class DeviceWord : std::uint8_t { kybd, scrn, cons, com1, com2, lpt1, lpt2, lpt3, pipe };

constexpr std::array<std::string_view, 9> kDeviceWords = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};

std::optional<DeviceWord> device_word(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  for (std::size_t i = 0; i < kDeviceWords.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < 4; ++k) same = same && upper(name[k]) == kDeviceWords[i][k];
    if (same) return static_cast<DeviceWord>(i);
  }
  return std::nullopt;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string upper_text(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper(c);
  return result;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A printer takes no options but BIN.
bool printer_options_valid(std::string_view options) {
  std::string word = upper_text(trim_spaces(options));
  return word.empty() || word == "BIN";
}

// speed, parity, data bits, stop bits, then option words; any may be empty.
bool serial_options_valid(std::string_view options) {
  std::vector<std::string> fields;
  for (;;) {
    std::size_t comma = options.find(',');
    fields.push_back(upper_text(trim_spaces(options.substr(0, comma))));
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string(); };
  if (!field(0).empty() && !all_digits(field(0))) return false;
  if (!field(1).empty() && std::string_view("NEOSM").find(field(1)) == std::string_view::npos)
    return false;
  if (field(1).size() > 1) return false;
  if (!field(2).empty() && (field(2).size() != 1 || field(2)[0] < '5' || field(2)[0] > '8'))
    return false;
  if (!field(3).empty() && field(3) != "1" && field(3) != "1.5" && field(3) != "2") return false;
  for (std::size_t i = 4; i < fields.size(); ++i) {
    std::string_view word = fields[i];
    if (word == "RS" || word == "LF" || word == "PE" || word == "ASC" || word == "BIN") continue;
    // Timeouts and buffer sizes: the word and an optional number.
    std::string_view head = word.substr(0, 2);
    bool numbered = head == "CS" || head == "DS" || head == "CD" || head == "OP" || head == "TB" ||
                    head == "RB";
    if (!numbered || (word.size() > 2 && !all_digits(word.substr(2)))) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The channel table.

constexpr std::size_t kDiskBufferSize = 512;

enum class ChannelKind : std::uint8_t {
  file,     // anything opened by name: a disk file or a system character device
  screen,   // SCRN: the text screen
  console,  // CONS: standard output as the screen sees it
};

struct Channel {
  int channel_number;
  ChannelKind kind;
  bool is_device;               // a system character device: raw, one-byte buffer
  bool to_display;              // CON while standard output is the display
  bool to_standard_output;      // CON while it is not
  bool in_place;                // the target is rewritten where it stands at the close
  platform::FileHandle handle;  // not open when there is none of our own
  std::string path;             // the completed name
  std::string target;           // native file that a successful close replaces
  std::string temporary;        // native file receiving the bytes until then
  std::string kept;             // the bytes of an in-place rewrite until then
  std::size_t capacity;
  std::size_t fill;
  std::array<char, kDiskBufferSize> buffer;
};

// In opening order; close-all closes the first until none is left.
std::vector<Channel> channels;
int selected_channel = 0;  // 0: record statements go to the screen

std::optional<std::size_t> find_channel(int channel_number) {
  for (std::size_t i = 0; i < channels.size(); ++i)
    if (channels[i].channel_number == channel_number) return i;
  return std::nullopt;
}

bool valid_number(int channel_number) {
  return channel_number >= 1 && channel_number <= 255;
}

// Whether standard output is the display, so that what is written to it
// goes to the text screen.
bool standard_output_is_display() {
  return text_screen.has_display && !text_screen.output_redirected;
}

// Gives up the system resources of a channel that is no longer in the table:
// a disk file's temporary is removed, the previous file stays as it was (a
// file to be rewritten in place has not been touched yet). Other handles
// close with the channel.
void abandon(Channel& channel) {
  if (!channel.temporary.empty()) platform::discard_temporary(channel.handle, channel.temporary);
}

// Writes the bytes of a file-kind channel. Returns 0 or an error number.
int write_out(Channel& channel, std::string_view bytes) {
  if (channel.to_display) {
    write_standard_output(bytes);
    return 0;
  }
  if (channel.to_standard_output) return platform::stdout_write_through(bytes);
  if (channel.in_place) {
    try {
      channel.kept.append(bytes);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    return 0;
  }
  return platform::write_all(
      channel.handle, bytes,
      channel.is_device ? platform::FileStage::device_writing : platform::FileStage::disk_writing);
}

// A failed write releases the channel (its temporary is removed, so it can
// never be put in place) and raises the error.
[[noreturn]] void fail_channel(std::size_t index, int error, CallSite site) {
  Channel failed = std::move(channels[index]);
  channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(index));
  if (selected_channel == failed.channel_number) selected_channel = 0;
  abandon(failed);
  raise_error(static_cast<std::uint16_t>(error), site);
}

// Writes the buffer out.
void flush_channel(std::size_t index, CallSite site) {
  Channel& channel = channels[index];
  if (channel.fill == 0) return;
  std::string_view bytes(channel.buffer.data(), channel.fill);
  channel.fill = 0;
  int error = write_out(channel, bytes);
  if (error != 0) fail_channel(index, error, site);
}

void write_to(std::size_t index, std::string_view bytes, CallSite site) {
  Channel& channel = channels[index];
  switch (channel.kind) {
    case ChannelKind::screen:
      for (char c : bytes) put_char(static_cast<std::uint8_t>(c));
      return;
    case ChannelKind::console:
      // The records must reach a redirected standard output: unlike the
      // screen text there, a failure is the channel's.
      if (standard_output_is_display()) {
        write_standard_output(bytes);
      } else if (int error = platform::stdout_write_through(bytes); error != 0) {
        fail_channel(index, error, site);
      }
      return;
    case ChannelKind::file:
      break;
  }
  for (char c : bytes) {
    if (channels[index].is_device && c == 26) continue;  // Ctrl-Z would end a device's text
    if (channels[index].fill == channels[index].capacity) flush_channel(index, site);
    Channel& open = channels[index];
    open.buffer[open.fill++] = c;
  }
}

// Closes one channel: it leaves the table first, so a failure while it is
// closed cannot leave it behind for the error stop to close again.
void close_at(std::size_t index, CallSite site) {
  Channel channel = std::move(channels[index]);
  channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(index));
  if (selected_channel == channel.channel_number) selected_channel = 0;
  if (channel.kind != ChannelKind::file) return;
  int error = write_out(channel, std::string_view(channel.buffer.data(), channel.fill));
  if (error != 0) {
    abandon(channel);
    raise_error(static_cast<std::uint16_t>(error), site);
  }
  if (channel.in_place) {
    error = platform::rewrite_in_place(channel.handle, channel.kept);
  } else if (!channel.temporary.empty()) {
    error = platform::replace_with_temporary(channel.handle, channel.temporary, channel.target);
  } else {
    error = platform::close_handle(channel.handle);
  }
  if (error != 0) raise_error(static_cast<std::uint16_t>(error), site);
}

void add_channel(Channel&& channel, CallSite site) {
  try {
    channels.push_back(std::move(channel));
  } catch (const std::bad_alloc&) {
    abandon(channel);
    raise_error(kOutOfMemory, site);
  }
}

Channel new_channel(int channel_number, ChannelKind kind, std::string path) {
  Channel channel{};
  channel.channel_number = channel_number;
  channel.kind = kind;
  channel.path = std::move(path);
  channel.capacity = kDiskBufferSize;
  return channel;
}

void open_device_word(DeviceWord word, std::string_view name, int channel_number, CallSite site) {
  std::string_view options = name.substr(5);
  switch (word) {
    case DeviceWord::kybd:
      raise_error(kBadFileMode, site);
    case DeviceWord::pipe:
      raise_error(kFeatureRemoved, site);
    case DeviceWord::scrn:
      add_channel(new_channel(channel_number, ChannelKind::screen, std::string(name)), site);
      return;
    case DeviceWord::cons:
      add_channel(new_channel(channel_number, ChannelKind::console, std::string(name)), site);
      return;
    case DeviceWord::lpt1:
    case DeviceWord::lpt2:
    case DeviceWord::lpt3:
      if (!printer_options_valid(options)) raise_error(kBadFileName, site);
      break;
    case DeviceWord::com1:
    case DeviceWord::com2:
      if (!serial_options_valid(options)) raise_error(kBadFileName, site);
      break;
  }
  // This host has no printer and no serial port.
  raise_error(kDeviceUnavailable, site);
}

void raise_if(int error, CallSite site) {
  if (error != 0) raise_error(static_cast<std::uint16_t>(error), site);
}

// A system character device: written as it is, never cut, one byte held at
// a time.
Channel device_channel(int channel_number, std::string path) {
  Channel channel = new_channel(channel_number, ChannelKind::file, std::move(path));
  channel.is_device = true;
  channel.capacity = 1;
  return channel;
}

void open_file(const Completion& name, int channel_number, CallSite site) {
  switch (reserved_name(name)) {
    case ReservedName::none:
      break;
    case ReservedName::null_device:
    case ReservedName::console: {
      // Found in every directory that exists.
      std::string directory = directory_part(native_path(name));
      int error = 0;
      if (platform::file_type(directory, &error) != platform::FileType::directory)
        raise_error(static_cast<std::uint16_t>(error != 0 ? error : int{kPathNotFound}), site);
      Channel channel = device_channel(channel_number, name.path);
      if (reserved_name(name) == ReservedName::console) {
        channel.to_display = standard_output_is_display();
        channel.to_standard_output = !channel.to_display;
      } else {
        raise_if(platform::open_device("/dev/null", channel.handle), site);
      }
      add_channel(std::move(channel), site);
      return;
    }
  }

  std::string native = native_path(name);
  if (native.size() + 1 > platform::native_path_limit()) raise_error(kBadFileName, site);
  // A symbolic link keeps pointing at the file it named: the file it leads
  // to is the one replaced.
  std::string target;
  raise_if(platform::resolve_link(native, target), site);
  int error = 0;
  platform::FileType type = platform::file_type(target, &error);
  raise_if(error, site);
  switch (type) {
    case platform::FileType::character_device: {
      Channel channel = device_channel(channel_number, name.path);
      raise_if(platform::open_device(target, channel.handle), site);
      add_channel(std::move(channel), site);
      return;
    }
    case platform::FileType::directory:
    case platform::FileType::other:
      raise_error(kPathFileAccessError, site);
    case platform::FileType::regular:
      raise_if(platform::check_writable(target), site);
      break;
    case platform::FileType::missing:
      break;
  }
  Channel channel = new_channel(channel_number, ChannelKind::file, name.path);
  channel.target = target;
  int error_of_temporary = platform::create_temporary(directory_part(target), last_part(target),
                                                      channel.handle, channel.temporary);
  if (error_of_temporary == kPathFileAccessError && type == platform::FileType::regular) {
    // The directory takes no new file, but the file itself may be written.
    raise_if(platform::open_for_rewrite(target, channel.handle), site);
    channel.in_place = true;
  } else {
    raise_if(error_of_temporary, site);
  }
  add_channel(std::move(channel), site);
}

}  // namespace

CompletedName complete_file_name(std::string_view name, CallSite site) {
  Completion completion = complete(name, site);
  return {std::move(completion.path), completion.wildcard};
}

void open_output(std::string_view name, int channel_number, CallSite site) {
  if (!valid_number(channel_number) || name.empty()) raise_error(kBadFileNameOrNumber, site);
  std::optional<DeviceWord> word = device_word(name);
  Completion completion{};
  if (!word) {
    completion = complete(name, site);
    if (completion.wildcard) raise_error(kBadFileName, site);
  }
  if (find_channel(channel_number)) raise_error(kFileAlreadyOpen, site);
  if (word) {
    open_device_word(*word, name, channel_number, site);
    return;
  }
  for (const Channel& other : channels)
    if (other.kind == ChannelKind::file && other.path == completion.path)
      raise_error(kFileAlreadyOpen, site);
  open_file(completion, channel_number, site);
}

void select_channel(int channel_number, CallSite site) {
  if (!valid_number(channel_number) || !find_channel(channel_number))
    raise_error(kBadFileNameOrNumber, site);
  selected_channel = channel_number;
}

void channel_write(std::string_view bytes, CallSite site) {
  if (selected_channel == 0) {
    for (char c : bytes) put_char(static_cast<std::uint8_t>(c));
    return;
  }
  write_to(*find_channel(selected_channel), bytes, site);
}

void end_line(CallSite site) {
  if (selected_channel == 0) {
    new_line();
    return;
  }
  std::size_t index = *find_channel(selected_channel);
  write_to(index, channels[index].kind == ChannelKind::screen ? "\r" : "\r\n", site);
  selected_channel = 0;
  // A device receives each record when its statement ends.
  if (channels[index].is_device) flush_channel(index, site);
}

void close_channel(std::initializer_list<int> channel_numbers, CallSite site) {
  if (channel_numbers.size() == 0) {
    close_all_channels(site);
    return;
  }
  selected_channel = 0;
  for (int number : channel_numbers)
    if (std::optional<std::size_t> index = find_channel(number)) close_at(*index, site);
}

void close_all_channels(CallSite site) {
  selected_channel = 0;
  while (!channels.empty()) close_at(0, site);
}

// Each item function writes its own record form, and the last item ends the
// statement, so a record needs no state of its own.
void begin_record() {}

namespace {
void end_item(ItemEnd item_end, CallSite site) {
  if (item_end == ItemEnd::more) {
    channel_write(",", site);
  } else {
    end_line(site);
  }
}
}  // namespace

void write_number_item(double value, NumberKind kind, ItemEnd item_end, CallSite site) {
  NumberText text = number_text(value, kind);
  channel_write(record_number_text(text), site);
  end_item(item_end, site);
}

void write_text_item(std::string_view text, ItemEnd item_end, CallSite site) {
  channel_write("\"", site);
  channel_write(text, site);
  channel_write("\"", site);
  end_item(item_end, site);
}

}  // namespace kestrin
