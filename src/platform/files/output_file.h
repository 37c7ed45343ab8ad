// SPDX-License-Identifier: MIT
// A named output file on Linux, opened from a completed name of drive C.
//
// Safe replace: a disk file's bytes go to a new temporary file beside the
// target, and only a successful close puts it in the target's place (data
// synchronised, permission bits of the replaced file kept, renamed over it).
// Cutting the existing file at the first write, as the PC did, would destroy
// the previous good file whenever a save fails half-way; here a failed file
// is abandoned: its temporary goes and the previous file stays as it was.
// Where the directory takes no new file but the file may be written, the
// bytes are kept until the close and then written over the file in one go,
// with the terminating signals waiting, so the PC's reach is kept. A device
// is written as it is; a symbolic link is followed (see directory_walk.h)
// and stays. Everything after the opening is done relative to the open
// directory of the file, so a directory renamed meanwhile keeps the save.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/error_number.h"
#include "platform/files/directory_walk.h"
#include "platform/files/drive_mapping.h"
#include "platform/files/files.h"

namespace kestrin::platform {

struct OutputFile {
  bool is_device;           // a character device: written as it is, never cut
  bool to_standard_output;  // the system's console device CON
  bool in_place;            // the target is rewritten where it stands at the close
  FileHandle handle;        // not open for CON
  ParentDirectory target;   // the file a successful close replaces
  std::string temporary;    // the name in its directory receiving the bytes until then
  std::string kept;         // the bytes of an in-place rewrite until then
};

// Maps the name and opens it for output; nothing is written yet.
FileResult open_output_file(const DrivePath& path, OutputFile& file);

// Opens the native path for output as open_output_file does a mapped name:
// the one way every output file is made, NAME.TUB and the tools' files.
FileResult open_native_output(const std::string& native, OutputFile& file);

FileResult write_output_file(OutputFile& file, std::string_view bytes);

// Puts what was written in place and closes the file.
FileResult close_output_file(OutputFile& file);

// Gives up a file that failed: the previous file stays as it was.
void abandon_output_file(OutputFile& file);

}  // namespace kestrin::platform
