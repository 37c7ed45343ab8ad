// SPDX-License-Identifier: MIT
// The message table.
#include "console/stop/error_messages.h"

#include <array>

namespace kestrin {
namespace {

// Turns an ErrorNumber into its text by searching a constant table from the top, so the order of
// the rows does not matter while each code has one row. The views it hands out refer to string
// literals and stay valid for the whole run.
struct Message {
  ErrorNumber code;
  std::string_view text;
};

// The texts with outer spaces are pieces that error_report joins, so the spaces must stay:
// "Overflow", " in ", "module ", the module name, " at address " and the location make one line.
constexpr std::array kMessages = {
    Message{kIllegalFunctionCall, "Illegal function call"},
    Message{kOverflow, "Overflow"},
    Message{kOutOfMemory, "Out of memory"},
    Message{kDivisionByZero, "Division by zero"},
    Message{kTypeMismatch, "Type mismatch"},
    Message{kOutOfStringSpace, "Out of string space"},
    Message{kStringFormulaTooComplex, "String formula too complex"},
    Message{kDeviceTimeout, "Device timeout"},
    Message{kDeviceFault, "Device fault"},
    Message{kOutOfPaper, "Out of paper"},
    Message{kBadFileNameOrNumber, "Bad file name or number"},
    Message{kFileNotFound, "File not found"},
    Message{kBadFileMode, "Bad file mode"},
    Message{kFileAlreadyOpen, "File already open"},
    Message{kDeviceIoError, "Device I/O error"},
    Message{kDiskFull, "Disk full"},
    Message{kInputPastEndOfFile, "Input past end of file"},
    Message{kBadFileName, "Bad file name"},
    Message{kTooManyFiles, "Too many files"},
    Message{kDeviceUnavailable, "Device unavailable"},
    Message{kPermissionDenied, "Permission denied"},
    Message{kDiskNotReady, "Disk not ready"},
    Message{kDiskMediaError, "Disk-media error"},
    Message{kPathFileAccessError, "Path/File access error"},
    Message{kPathNotFound, "Path not found"},
    Message{kFeatureRemoved, "Feature removed"},
    Message{kRedoFromStart, "Redo from start"},
    Message{kHitAnyKey, "Hit any key to return to system"},
    Message{kInText, " in "},
    Message{kModuleText, "module "},
    Message{kAtAddressText, " at address "},
    Message{kBreakText, "*Break*"},
    Message{kStringSpaceCorrupt, "String space corrupt"},
    Message{kOutOfStackSpace, "Out of stack space"},
};

}  // namespace

std::string_view error_message(ErrorNumber code) {
  for (const Message& m : kMessages)
    if (m.code == code) return m.text;
  // A code without a row still gives a printable text, so callers need no test for an empty
  // result.
  return "Unprintable error";
}

}  // namespace kestrin
