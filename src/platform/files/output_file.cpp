// SPDX-License-Identifier: MIT
// A named output file: a device as it is, a disk file through a temporary
// renamed over it, or rewritten in place.
#include "platform/files/output_file.h"

#include <cerrno>
#include <new>

#include "platform/files/path.h"
#include "platform/process/standard_streams.h"

namespace kestrin::platform {

FileResult open_output_file(const DrivePath& path, OutputFile& file) {
  file = OutputFile{};
  MappedName mapped{};
  if (ErrorNumber error = map_name(path, mapped); error != kNoError) return {error, 0};
  switch (mapped.target) {
    case NameTarget::standard_output:
      file.is_device = true;
      file.to_standard_output = true;
      return {};
    case NameTarget::null_device:
      file.is_device = true;
      return open_device(mapped.native, file.handle);
    case NameTarget::file:
      break;
  }
  return open_native_output(mapped.native, file);
}

FileResult open_native_output(const std::string& native, OutputFile& file) {
  file = OutputFile{};
  if (split_path(native).name.empty()) return file_refused(EISDIR, FileStage::opening);
  // A symbolic link keeps pointing at the file it named: the file it leads
  // to is the one replaced.
  ParentDirectory& target = file.target;
  if (FileResult result = open_parent_directory(native, target); result.failed()) return result;
  FileResult result;
  FileType type = file_type_at(target.directory, target.name, &result);
  if (result.failed()) return result;
  switch (type) {
    case FileType::character_device:
      file.is_device = true;
      return open_device_at(target.directory, target.name, file.handle);
    case FileType::directory:
      return file_refused(EISDIR, FileStage::opening);
    case FileType::other:  // a pipe or socket: neither a file to replace nor a device
      return {kPathFileAccessError, EINVAL};
    case FileType::regular:
      if (result = check_writable_at(target.directory, target.name); result.failed()) return result;
      break;
    case FileType::missing:
      break;
  }
  result = create_temporary(target.directory, target.name, file.handle, file.temporary);
  if (result.error == kPathFileAccessError && type == FileType::regular) {
    // The directory takes no new file, but the file itself may be written.
    result = open_for_rewrite(target.directory, target.name, file.handle);
    file.in_place = !result.failed();
  }
  return result;
}

FileResult write_output_file(OutputFile& file, std::string_view bytes) {
  if (file.to_standard_output) return {stdout_write_through(bytes), 0};
  if (file.in_place) {
    try {
      file.kept.append(bytes);
    } catch (const std::bad_alloc&) {
      return file_refused(ENOMEM, FileStage::disk_writing);
    }
    return {};
  }
  return write_all(file.handle, bytes,
                   file.is_device ? FileStage::device_writing : FileStage::disk_writing);
}

FileResult close_output_file(OutputFile& file) {
  if (file.in_place) return rewrite_in_place(file.handle, file.kept);
  if (!file.temporary.empty())
    return replace_with_temporary(file.handle, file.target.directory, file.temporary,
                                  file.target.name);
  return close_handle(file.handle);
}

void abandon_output_file(OutputFile& file) {
  if (!file.temporary.empty())
    discard_temporary(file.handle, file.target.directory, file.temporary);
  file.handle = FileHandle();
}

}  // namespace kestrin::platform
