// SPDX-License-Identifier: MIT
#include "console/channel/record_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/run_error.h"
#include "support/temp_dir.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

using testing::error_of;

// Channel 1 open on X.TUB in a fresh working directory.
class RecordFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    open_output("X.TUB", 1);
  }
  void TearDown() override {
    error_of([] { close_all_channels(); });
    fs::current_path(previous_);
  }
  std::string written() {
    close_channel({1});
    return testing::read_file("X.TUB");
  }

  testing::TempDir dir_;
  fs::path previous_;
};

TEST_F(RecordFormTest, ItemsAreSeparatedByCommasAndTheLastEndsTheLine) {
  select_channel(1);
  begin_record();
  write_number_item(0.125, NumberKind::single_precision, ItemEnd::more);
  write_number_item(-3.5, NumberKind::double_precision, ItemEnd::more);
  // Quotes, commas and control characters inside a text stay as they are.
  write_text_item("A,\"B\x01", ItemEnd::last);
  select_channel(1);
  begin_record();
  write_text_item("", ItemEnd::last);
  EXPECT_EQ(written(), ".125,-3.5,\"A,\"B\x01\"\r\n\"\"\r\n");
}

// The record form belongs to one statement: begun by begin_record, ended by
// the last item. An item outside one is an illegal call and writes nothing.
TEST_F(RecordFormTest, AnItemOutsideARecordStatementIsRefused) {
  select_channel(1);
  EXPECT_EQ(error_of([] { write_text_item("NOT BEGUN", ItemEnd::last); }), 5);
  begin_record();
  write_number_item(1, NumberKind::single_precision, ItemEnd::last);
  select_channel(1);
  EXPECT_EQ(error_of([] { write_number_item(2, NumberKind::single_precision, ItemEnd::last); }), 5);
  EXPECT_EQ(written(), "1\r\n");
}

}  // namespace
}  // namespace kestrin
