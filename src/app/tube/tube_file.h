// SPDX-License-Identifier: MIT
// The tube data file NAME.TUB: 18 comma-separated records that the
// companion program reads back value by value.
#pragma once

namespace kestrin {

// Writes the whole file from the tube record and closes it.
void save_tube_file();

}  // namespace kestrin
