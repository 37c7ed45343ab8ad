// SPDX-License-Identifier: MIT
// The fifteen questions of the four screens, in the order asked: what each
// prompts, which field of the tube record its answer fills, and so how many
// values it takes. The screens, the typed lines and the answers files all
// follow this table.
#pragma once

#include <string>
#include <string_view>

#include "app/tube/tube_record.h"

namespace kestrin {

constexpr int kQuestionCount = 15;

// Exactly one of the three fields is set.
struct Question {
  std::string_view prompt;
  std::string TubeRecord::*text = nullptr;         // a text
  float TubeRecord::*single = nullptr;             // one number
  float (TubeRecord::*points)[kPoints] = nullptr;  // the eight numbers of the points

  constexpr int count() const { return points != nullptr ? kPoints : 1; }
};

constexpr Question kQuestions[kQuestionCount] = {
    {.prompt = "Enter Abbreviated Tube Name for DOS ASCII Data File",
     .text = &TubeRecord::tube_name},
    {.prompt = "Enter Type of Cooling", .text = &TubeRecord::cooling},
    {.prompt = "Max DC Plate Voltage", .single = &TubeRecord::max_plate_voltage},
    {.prompt = "DC Plate Voltage LO for EGG Curve", .single = &TubeRecord::plate_voltage_low},
    {.prompt = "DC Plate Voltage HI for EGG Curve", .single = &TubeRecord::plate_voltage_high},
    {.prompt = "Enter Amplification Factor", .single = &TubeRecord::amplification_factor},
    {.prompt = "Enter Cath-Grid Capacitance in pF",
     .single = &TubeRecord::cathode_grid_capacitance},
    {.prompt = "Enter Plate-Grid Capacitance in pF", .single = &TubeRecord::plate_grid_capacitance},
    {.prompt = "Enter Max Plate Dissipation", .single = &TubeRecord::max_plate_dissipation},
    {.prompt = "Enter Max Grid Dissipation", .single = &TubeRecord::max_grid_dissipation},
    {.prompt = "Enter the 8 IB (Amps) Data Points Lowest to Highest",
     .points = &TubeRecord::plate_current},
    {.prompt = "Enter the 8 corresponding Grid Voltage @ EBLow",
     .points = &TubeRecord::grid_voltage_low},
    {.prompt = "Enter the 8 corresponding Grid Voltage @ EBHi",
     .points = &TubeRecord::grid_voltage_high},
    {.prompt = "Enter the 8 corresponding Grid Current @ EBLow",
     .points = &TubeRecord::grid_current_low},
    {.prompt = "Enter the 8 corresponding Grid Current @ EBHi",
     .points = &TubeRecord::grid_current_high},
};

constexpr bool one_field_each() {
  for (const Question& q : kQuestions)
    if (static_cast<int>(q.text != nullptr) + static_cast<int>(q.single != nullptr) +
            static_cast<int>(q.points != nullptr) !=
        1)
      return false;
  return true;
}
static_assert(one_field_each());

// The question (0-14) whose answer a field of the record is, or -1.
constexpr int question_of(std::string TubeRecord::*text) {
  for (int q = 0; q < kQuestionCount; ++q)
    if (kQuestions[q].text == text) return q;
  return -1;
}
constexpr int question_of(float TubeRecord::*single) {
  for (int q = 0; q < kQuestionCount; ++q)
    if (kQuestions[q].single == single) return q;
  return -1;
}
constexpr int question_of(float (TubeRecord::*points)[kPoints]) {
  for (int q = 0; q < kQuestionCount; ++q)
    if (kQuestions[q].points == points) return q;
  return -1;
}

}  // namespace kestrin
