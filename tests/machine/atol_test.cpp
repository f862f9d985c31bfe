/*
 * Checks pc::atol the way the C function reads: leading whitespace skipped, at most one sign,
 * digits up to the first other character, and 0 when none come. Values wrap modulo 2^32 into a
 * 32-bit int, so 4294967297, which is 2^32 + 1, gives 1.
 */
#include <gtest/gtest.h>

#include "machine/pc.h"

namespace {

TEST(Atol, ReadsTheLeadingNumberAndWrapsLikeA32BitLong) {
  struct Case {
    const char* word;
    int32_t value;
  };
  const Case cases[] = {
      {"16", 16},
      {"+8", 8},
      {"-8", -8},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"+-5", 0},
      {"-", 0},
      {" \t\n\v\f\r42", 42},
      {"4 2", 4},
      {"007", 7},
      {"65552", 65552},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999999999999999", -159383553},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::atol(c.word), c.value) << '"' << c.word << '"';
}

}  // namespace
