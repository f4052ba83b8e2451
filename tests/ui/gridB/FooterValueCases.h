// Columns of values, as SQL literals, and the sum and average footers show
// for them: in range, past the money range, infinite, and NaN (both
// infinities); nulls are left out of both.
#pragma once

#include <vector>

struct FooterValueCase {
  const char* what;
  std::vector<const char*> values;
  const char *sum, *avg;
};

inline const std::vector<FooterValueCase>& FooterValueCases() {
  static const std::vector<FooterValueCase> cases = {
      {"in range", {"12.5", "0.25", "NULL"}, "12.75", "6.375"},
      {"1e300", {"12.5", "1e300", "NULL"}, "1E300", "5E299"},
      {"plus infinity", {"12.5", "1e999"}, "INF", "INF"},
      {"minus infinity", {"12.5", "-1e999", "NULL"}, "-INF", "-INF"},
      {"both infinities", {"1e999", "-1e999"}, "NAN", "NAN"},
  };
  return cases;
}
