// SPDX-License-Identifier: MIT
// The worked example tube: what a user types, and the file it must give.
#pragma once

#include <string>
#include <vector>

namespace kestrin::testing {

// The answers of screens 1 to 4, one line each, in the order asked.
inline const std::vector<std::string>& example_answers() {
  static const std::vector<std::string> answers = {
      "X500",
      "AIR",
      "4000",
      "2000",
      "3000",
      "160",
      "7.5",
      "6.5",
      "500",
      "20",
      ".125,.25,.375,.5,.625,.75,.875,1",
      "0,5,10.5,16,22,28.5,35,42",
      "-4,.5,5.25,10,15,20.25,25.5,31",
      ".0625,.09375,.125,.15625,.1875,.25,.3125,.375",
      ".03125,.046875,.0625,.09375,.125,.15625,.1875,.25",
  };
  return answers;
}

// X500.TUB byte for byte.
inline std::string example_file() {
  const char* lines[] = {
      "2000",
      "3000",
      "160",
      "7.5",
      "6.5",
      ".125,.25,40,-4,-5,-3.5,.0625,.0306,.0314,.0154",
      ".25,.375,44,-6,-6,-3,.0931,.0299,.0468,.015",
      ".375,.5,44,-6,-6,-3,.123,.0292,.0618,.0302",
      ".5,.625,48,-8,-8,-2,.1522,.0283,.092,.0297",
      ".625,.75,52,-10,-10.5,-.75,.1806,.0586,.1218,.0293",
      ".75,.875,52,-10,-10.5,-.75,.2393,.0578,.1511,.0288",
      ".875,1,56,-12,-14,1,.2971,.0568,.18,.0596",
      "500",
      "20",
      "4000",
      "\"X500\"",
      "\"AIR\"",
      "\"\"",
  };
  std::string file;
  for (const char* line : lines) file += std::string(line) + "\r\n";
  return file;
}

// The answers joined with a line end.
inline std::string example_script(const std::string& line_end) {
  std::string script;
  for (const std::string& a : example_answers()) script += a + line_end;
  return script;
}

}  // namespace kestrin::testing
