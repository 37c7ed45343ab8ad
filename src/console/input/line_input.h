// SPDX-License-Identifier: MIT
// Line input: the "? " prompt, the line editor, and the typed line split
// into items that are stored only when the whole line fits.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/errors/call_site.h"
#include "console/numbers/number_input.h"

namespace kestrin {

// One destination of read_fields: a text variable or a single variable.
using Field = std::variant<std::string*, float*>;

// Prompts, edits one line, and stores every field, asking again until the
// line fits; returns the line that fitted. Does not return on break or at
// the end of redirected input.
std::string read_fields(std::string_view prompt, std::span<const Field> fields,
                        CallSite site = CallSite::current());

// Texts that the lines of the next calls of read_fields start with, one a
// call (its first prompt; a prompt after "Redo from start" starts empty).
// Calls after the last text start empty as always. On a terminal in its own
// line mode the text is not shown: an empty line keeps it. The first
// `accepted` texts are taken as if Enter was pressed on them at once: shown
// as typed, and asked again only when they do not fit.
void preset_lines(std::vector<std::string> texts, std::size_t accepted = 0);

}  // namespace kestrin
