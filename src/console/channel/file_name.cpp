// SPDX-License-Identifier: MIT
// The PC file name rules. The completed path is built from left to right:
// the drive, the current directory unless the name starts at the root, then
// the typed components in upper case, each cut to the 8.3 form.
#include "console/channel/file_name.h"

#include "platform/base/ascii.h"

namespace kestrin {
namespace {

constexpr std::size_t kMaxPathLength = 129;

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
  char drive;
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

  void inherit(const std::vector<std::string>& directory) {
    for (const std::string& part : directory) out_.components.push_back({part, '\\', false});
  }

  void take(char c) {
    if (is_separator(c)) {
      finish_component();
      start(c);
      grow(0);
      return;
    }
    c = platform::ascii_upper(c);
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
    path += out_.drive;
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

Completion complete(std::string_view name, const CurrentDrive& drive, CallSite site) {
  Completion out{};
  out.drive = drive.letter;
  if (name.size() >= 2 && name[1] == ':') {
    // Every other letter, and every other character, is a drive that is not
    // there.
    if (platform::ascii_upper(name[0]) != drive.letter) raise_error(kDeviceUnavailable, site);
    name.remove_prefix(2);
  }
  NameBuilder builder(out, site);
  if (!name.empty() && is_separator(name.front())) {
    out.root_separator = name.front();
    builder.start(name.front());
    name.remove_prefix(1);
  } else {
    if (!drive.directory) raise_error(kDeviceUnavailable, site);
    out.root_separator = '\\';
    builder.inherit(*drive.directory);
    builder.start('\\');
  }
  for (char c : name) builder.take(c);
  builder.finish();
  return out;
}

}  // namespace

CompletedName complete_file_name(std::string_view name, const CurrentDrive& drive, CallSite site) {
  Completion completion = complete(name, drive, site);
  CompletedName done{
      std::move(completion.path), completion.wildcard, {}, 0, completion.trailing_separator};
  for (Component& component : completion.components) {
    if (!component.typed) ++done.inherited;
    done.components.push_back(std::move(component.text));
  }
  return done;
}

}  // namespace kestrin
