// SPDX-License-Identifier: MIT
// The output channel. A name goes down once: a device word is opened here;
// any other name is completed by the name rules on the platform's drive and
// handed to the platform, which maps it onto the host and opens it.
#include "console/channel/channel.h"

#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/channel/device_words.h"
#include "console/channel/file_name.h"
#include "console/screen/print.h"
#include "console/screen/standard_output.h"
#include "console/screen/text_screen.h"
#include "platform/files/drive_mapping.h"
#include "platform/files/output_file.h"
#include "platform/process/standard_streams.h"

namespace kestrin {
namespace {

constexpr std::size_t kDiskBufferSize = 512;

enum class ChannelKind : std::uint8_t {
  file,     // anything opened by name: a disk file or a system character device
  screen,   // SCRN: the text screen
  console,  // CONS: standard output as the screen sees it
};

struct Channel {
  int channel_number;
  ChannelKind kind;
  bool to_display;            // CON while standard output is the display
  platform::OutputFile file;  // the file kind's
  std::string path;           // the completed name
  std::size_t capacity;       // 512, or 1 for a system character device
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

void raise_if(ErrorNumber error, CallSite site) {
  if (error != kNoError) raise_error(error, site);
}

// Writes the bytes of a file-kind channel.
ErrorNumber write_out(Channel& channel, std::string_view bytes) {
  if (channel.to_display) {
    write_standard_output(bytes);
    return kNoError;
  }
  return platform::write_output_file(channel.file, bytes);
}

// Takes a channel out of the table, so that a failure while it is given up
// cannot leave it behind for the error stop to close again.
Channel release(std::size_t index) {
  Channel channel = std::move(channels[index]);
  channels.erase(channels.begin() + static_cast<std::ptrdiff_t>(index));
  if (selected_channel == channel.channel_number) selected_channel = 0;
  return channel;
}

// A failed write releases the channel (the file is abandoned, so it can
// never be put in place) and raises the error.
[[noreturn]] void fail_channel(std::size_t index, ErrorNumber error, CallSite site) {
  Channel failed = release(index);
  platform::abandon_output_file(failed.file);
  raise_error(error, site);
}

void flush_channel(std::size_t index, CallSite site) {
  Channel& channel = channels[index];
  if (channel.fill == 0) return;
  std::string_view bytes(channel.buffer.data(), channel.fill);
  channel.fill = 0;
  ErrorNumber error = write_out(channel, bytes);
  if (error != kNoError) fail_channel(index, error, site);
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
      } else if (ErrorNumber error = platform::stdout_write_through(bytes); error != kNoError) {
        fail_channel(index, error, site);
      }
      return;
    case ChannelKind::file:
      break;
  }
  for (char c : bytes) {
    if (channels[index].file.is_device && c == 26) continue;  // Ctrl-Z would end a device's text
    if (channels[index].fill == channels[index].capacity) flush_channel(index, site);
    Channel& open = channels[index];
    open.buffer[open.fill++] = c;
  }
}

void close_at(std::size_t index, CallSite site) {
  Channel channel = release(index);
  if (channel.kind != ChannelKind::file) return;
  ErrorNumber error = write_out(channel, std::string_view(channel.buffer.data(), channel.fill));
  if (error != kNoError) {
    platform::abandon_output_file(channel.file);
    raise_error(error, site);
  }
  raise_if(platform::close_output_file(channel.file), site);
}

void add_channel(Channel&& channel, CallSite site) {
  try {
    channels.push_back(std::move(channel));
  } catch (const std::bad_alloc&) {
    platform::abandon_output_file(channel.file);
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
  check_device_opening(word, name.substr(5), site);
  // Without a screen set up, the screen's records go where a redirected run
  // sends them, standard output, and a failure there is the channel's.
  ChannelKind kind = word == DeviceWord::scrn && text_screen.screen_set_up ? ChannelKind::screen
                                                                           : ChannelKind::console;
  add_channel(new_channel(channel_number, kind, std::string(name)), site);
}

void open_file(CompletedName&& name, int channel_number, CallSite site) {
  Channel channel = new_channel(channel_number, ChannelKind::file, std::move(name.path));
  platform::DrivePath path{std::move(name.components), name.inherited, name.trailing_separator};
  raise_if(platform::open_output_file(path, channel.file), site);
  // A system character device is written as it is, never cut, one byte held
  // at a time.
  if (channel.file.is_device) channel.capacity = 1;
  channel.to_display = channel.file.to_standard_output && standard_output_is_display();
  add_channel(std::move(channel), site);
}

}  // namespace

void open_output(std::string_view name, int channel_number, CallSite site) {
  if (!valid_number(channel_number) || name.empty()) raise_error(kBadFileNameOrNumber, site);
  std::optional<DeviceWord> word = device_word(name);
  CompletedName completion{};
  if (!word) {
    completion = complete_file_name(
        name, CurrentDrive{platform::kDriveLetter, platform::current_directory()}, site);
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
  open_file(std::move(completion), channel_number, site);
}

void check_output_name(std::string_view name, CallSite site) {
  if (name.empty()) raise_error(kBadFileNameOrNumber, site);
  if (std::optional<DeviceWord> word = device_word(name)) {
    check_device_opening(*word, name.substr(5), site);
    return;
  }
  CompletedName completion = complete_file_name(
      name, CurrentDrive{platform::kDriveLetter, platform::current_directory()}, site);
  if (completion.wildcard) raise_error(kBadFileName, site);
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
  if (channels[index].file.is_device) flush_channel(index, site);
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

}  // namespace kestrin
