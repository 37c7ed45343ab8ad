// SPDX-License-Identifier: MIT
#include "console/input/line_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

constexpr FieldType kText = FieldType::text;
constexpr FieldType kSingle = FieldType::single;

TEST(LineFit, WhereALineStopsFittingAndWhy) {
  struct Row {
    std::string line;
    std::vector<FieldType> fields;
    bool fits;
    std::size_t failed_field;
    std::optional<ErrorNumber> error;
  } rows[] = {
      {"1,2,3", {kSingle, kSingle, kSingle}, true, 3, std::nullopt},
      {"\"Forced Air, Water\"", {kText}, true, 1, std::nullopt},
      {"X500, 2.5", {kText, kSingle}, true, 2, std::nullopt},
      {"1,2", {kSingle, kSingle, kSingle}, false, 2, std::nullopt},      // too few
      {"1,2,3,4", {kSingle, kSingle, kSingle}, false, 3, std::nullopt},  // too many
      {"1,O,3", {kSingle, kSingle, kSingle}, false, 1, std::nullopt},    // a letter
      {"Air, Water", {kText}, false, 1, std::nullopt},                   // an unquoted comma
      {"\"a\"b", {kText}, false, 0, std::nullopt},                       // text after the quote
      {"1,1E39", {kSingle, kSingle}, false, 1, kOverflow},
      {"5.5%", {kSingle}, false, 0, kTypeMismatch},
      {std::string(256, '1'), {kSingle}, false, 0, std::nullopt},  // longer than the editor holds
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    LineFit fit = fit_line(r.line, r.fields);
    EXPECT_EQ(fit.fits, r.fits);
    EXPECT_EQ(fit.failed_field, r.failed_field);
    EXPECT_EQ(fit.error, r.error);
    EXPECT_EQ(fit.values.size(), r.fits ? r.fields.size() : fit.values.size());
  }
}

TEST(LineFit, ValuesInFieldOrder) {
  const FieldType fields[] = {kText, kSingle, kText};
  LineFit fit = fit_line(" \"a, b\" , -.25E1,c ", fields);
  ASSERT_TRUE(fit.fits);
  EXPECT_EQ(std::get<std::string>(fit.values[0]), "a, b");
  EXPECT_EQ(std::get<float>(fit.values[1]), -2.5f);
  EXPECT_EQ(std::get<std::string>(fit.values[2]), "c");
}

}  // namespace
}  // namespace kestrin
