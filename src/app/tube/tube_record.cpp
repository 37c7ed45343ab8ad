// SPDX-License-Identifier: MIT
#include "app/tube/tube_record.h"

namespace kestrin {

TubeRecord tube_record{};

}  // namespace kestrin
