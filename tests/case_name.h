// A table case of a parameterised test prints as its name, not as bytes.
#pragma once

#include <ostream>

#define PRINT_CASE_AS_NAME(Type) \
  [[maybe_unused]] inline void PrintTo(const Type& c, std::ostream* os) { *os << c.name; }
