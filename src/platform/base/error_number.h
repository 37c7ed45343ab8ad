// SPDX-License-Identifier: MIT
// The program's error numbers, from the floor up: what the platform returns
// for a refused system call is what the error stop reports. A numbered error
// is its number 1-255; the other codes carry a class in the high byte (0x80
// the fixed texts of the stop, 0x90 failures of the program's own storage).
#pragma once

#include <cstdint>

namespace kestrin::platform {

enum class ErrorNumber : std::uint16_t {
  kNoError = 0,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kFeatureRemoved = 80,
  // Fixed texts of the stop itself.
  kRedoFromStart = 0x8000,
  kHitAnyKey = 0x8007,
  kInText = 0x8008,
  kModuleText = 0x800B,
  kAtAddressText = 0x800C,
  kBreakText = 0x800D,
  // Internal failures of the program's own storage.
  kStringSpaceCorrupt = 0x9000,
  kOutOfStackSpace = 0x9007,
};
using enum ErrorNumber;

}  // namespace kestrin::platform
