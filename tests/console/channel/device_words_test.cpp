// SPDX-License-Identifier: MIT
#include "console/channel/device_words.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

TEST(DeviceWords, ANameIsADeviceOnlyWithItsColonFifth) {
  struct Row {
    const char* name;
    std::optional<DeviceWord> word;
  } rows[] = {
      {"KYBD:", DeviceWord::kybd}, {"scrn:X.TUB", DeviceWord::scrn},
      {"CoNs:", DeviceWord::cons}, {"COM2:9600", DeviceWord::com2},
      {"LPT3:", DeviceWord::lpt3}, {"PIPE:X.TUB", DeviceWord::pipe},
      {"CONS", std::nullopt},      {"CON:", std::nullopt},
      {"LPT4:", std::nullopt},     {"XCONS:", std::nullopt},
      {"C:CONS:", std::nullopt},   {"SCRN.TUB", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(device_word(row.name), row.word) << row.name;
}

TEST(DeviceWords, PrinterOptions) {
  for (const char* good : {"", "   ", "BIN", " bin ", "Bin"})
    EXPECT_TRUE(printer_options_valid(good)) << '"' << good << '"';
  for (const char* bad : {"X.TUB", "BIN.TUB", "B IN", "BIN,", "ASC"})
    EXPECT_FALSE(printer_options_valid(bad)) << '"' << bad << '"';
}

TEST(DeviceWords, SerialOptions) {
  for (const char* good : {"", "9600", "9600,N,8,1", "1200,e,7,1.5", ",,,2", "300,O,5",
                           "9600,N,8,1,RS,CS,DS500,CD0,OP,TB2048,RB512,LF,PE,ASC", " 9600 , n "})
    EXPECT_TRUE(serial_options_valid(good)) << '"' << good << '"';
  for (const char* bad : {"X.TUB", "9600,X", "9600,NE", "9600,N,9", "9600,N,8,3", "9600,N,8,1,XX",
                          "9600,N,8,1,CSX", "96OO", "1200,N,8,1,RS.TUB"})
    EXPECT_FALSE(serial_options_valid(bad)) << '"' << bad << '"';
}

}  // namespace
}  // namespace kestrin
