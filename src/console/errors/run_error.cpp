// SPDX-License-Identifier: MIT
#include "console/errors/run_error.h"

namespace kestrin {

void raise_error(ErrorNumber code, CallSite site) {
  throw RunError{code, site};
}

}  // namespace kestrin
