// SPDX-License-Identifier: MIT
// A named output file: a device as it is, a disk file through a temporary
// renamed over it, or rewritten in place.
#include "platform/files/output_file.h"

#include <new>

#include "platform/files/path.h"
#include "platform/process/standard_streams.h"

namespace kestrin::platform {

ErrorNumber open_output_file(const DrivePath& path, OutputFile& file) {
  file = OutputFile{};
  MappedName mapped{};
  if (ErrorNumber error = map_name(path, mapped); error != kNoError) return error;
  switch (mapped.target) {
    case NameTarget::standard_output:
      file.is_device = true;
      file.to_standard_output = true;
      return kNoError;
    case NameTarget::null_device:
      file.is_device = true;
      return open_device(mapped.native, file.handle);
    case NameTarget::file:
      break;
  }
  // A symbolic link keeps pointing at the file it named: the file it leads
  // to is the one replaced.
  std::string target;
  if (ErrorNumber error = resolve_link(mapped.native, target); error != kNoError) return error;
  ErrorNumber error = kNoError;
  FileType type = file_type(target, &error);
  if (error != kNoError) return error;
  switch (type) {
    case FileType::character_device:
      file.is_device = true;
      return open_device(target, file.handle);
    case FileType::directory:
    case FileType::other:
      return kPathFileAccessError;
    case FileType::regular:
      if (error = check_writable(target); error != kNoError) return error;
      break;
    case FileType::missing:
      break;
  }
  PathParts parts = split_path(target);
  error = create_temporary(parts.directory, parts.name, file.handle, file.temporary);
  if (error == kPathFileAccessError && type == FileType::regular) {
    // The directory takes no new file, but the file itself may be written.
    error = open_for_rewrite(target, file.handle);
    file.in_place = error == kNoError;
  }
  file.target = std::move(target);
  return error;
}

ErrorNumber write_output_file(OutputFile& file, std::string_view bytes) {
  if (file.to_standard_output) return stdout_write_through(bytes);
  if (file.in_place) {
    try {
      file.kept.append(bytes);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    return kNoError;
  }
  return write_all(file.handle, bytes,
                   file.is_device ? FileStage::device_writing : FileStage::disk_writing);
}

ErrorNumber close_output_file(OutputFile& file) {
  if (file.in_place) return rewrite_in_place(file.handle, file.kept);
  if (!file.temporary.empty())
    return replace_with_temporary(file.handle, file.temporary, file.target);
  return close_handle(file.handle);
}

void abandon_output_file(OutputFile& file) {
  if (!file.temporary.empty()) discard_temporary(file.handle, file.temporary);
  file.handle = FileHandle();
}

}  // namespace kestrin::platform
