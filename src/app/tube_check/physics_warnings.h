// SPDX-License-Identifier: MIT
// What the physics checks share while they judge one tube: its points as
// read back and as typed, which values a warning has already named, and the
// warnings themselves with the texts they quote values in.
#pragma once

#include <string>
#include <vector>

#include "app/tube/tube_file_reader.h"
#include "app/tube_check/tube_points.h"
#include "app/tube_check/warning_numbers.h"

namespace kestrin {

struct PhysicsWarnings {
  const TubeFile& tube;
  TubePoints read_back;  // as the table gives them
  TubePoints typed;      // as typed, as far as the file tells
  std::vector<FileWarning> out;
  std::string at[2];  // "at 2000 V"
  bool eg_named[2][kPoints] = {};
  bool ig_named[2][kPoints] = {};
  double mu = 0;  // the one the grid voltages imply; 0: none

  explicit PhysicsWarnings(const TubeFile& t);

  void warn(int point, PointValue value, int plate, FilePlace place, std::string text);
  void warn_grid_voltage(int c, int j, std::string text);
  void warn_grid_current(int c, int j, std::string text);
  // "Eg at 250 V is -45 V", "Ig at 250 V is .0027 A": a point's value as typed.
  std::string grid_voltage_text(int c, int j) const;
  std::string grid_current_text(int c, int j) const;
};

int line_of_point(int j);
inline constexpr int kGridVoltageField[2] = {3, 4};  // the slopes: the values come from them
inline constexpr int kGridCurrentField[2] = {7, 9};  // the adjusted grid currents

}  // namespace kestrin
