// SPDX-License-Identifier: MIT
// The bytes the save writes for a tube record, made in the process: what a
// set of answers is proven against.
#pragma once

#include <string>

#include "app/tube/tube_record.h"

namespace kestrin {

// The 18 CR LF lines of NAME.TUB for the record's entered and derived
// fields, the number texts in backend E.
template <class E>
std::string tube_file_text(const TubeRecord& record);

}  // namespace kestrin
