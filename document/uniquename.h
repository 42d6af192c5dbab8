#pragma once
// The rule by which a name that a list holds already gives way to a numbered one
// (component definitions, layers): the name's base, '#' and a number.

#include "platform/cstring.h"

// The part of a name that numbers are appended to: a trailing "#digits" is dropped
// when the '#' is not the first character.
[[nodiscard]] CString UniqueNameBase(const CString& name);
