// The numbers chosen for a row whose unchanged pixels may be left "as before" or drawn.
#include "tools/record/gif/row_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A row written as characters: '.' is "as before" (number 0), a digit a pixel drawn in that
// number, a letter from 'a' a free pixel whose own colour is number 1 on ('c' is 3).
struct Row {
  std::vector<uint8_t> fixed;
  std::vector<int16_t> own;
};

Row Parse(const std::string& text) {
  Row row;
  for (char c : text) {
    const bool free = c >= 'a' && c <= 'i';
    row.fixed.push_back(static_cast<uint8_t>(c == '.' || free ? 0 : c - '0'));
    row.own.push_back(static_cast<int16_t>(free ? c - 'a' + 1 : -1));
  }
  return row;
}

std::string Show(const std::vector<uint8_t>& numbers) {
  std::string text;
  for (uint8_t n : numbers) text += n == 0 ? '.' : static_cast<char>('0' + n);
  return text;
}

TEST(RowChooser, RunsOfOneNumber) {
  struct Case {
    const char* name;
    std::string row;
    int before;
    std::string chosen;
  };
  const std::string hole19(19, 'c'), hole20(20, 'c');
  const std::vector<Case> cases{
      {"HoleInARunFilled", "33cc33", -1, "333333"},
      {"HoleOfNineteenFilled", "3" + hole19 + "3", -1, "3" + std::string(19, '3') + "3"},
      {"HoleOfTwentyLeft", "3" + hole20 + "3", -1, "3" + std::string(20, '.') + "3"},
      {"StretchAtARunsEndLeft", "33cc..", -1, "33...."},
      {"OtherColourBetweenRunsLeft", "33a33", -1, "33.33"},
      {"AloneLeft", "..c..", -1, "....."},
      {"NothingFree", "3.4", -1, "3.4"},
      {"RunFromTheRowBefore", "cc3", 3, "333"},
      {"AsBeforeFromTheRowBefore", "cc3", 0, "..3"},
      {"FreeNextToFree", "33cbc..", -1, "33....."},
  };
  record::RowChooser chooser;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Row row = Parse(c.row);
    std::vector<uint8_t> chosen(row.fixed.size());
    const bool drawn =
        chooser.Choose(row.fixed.data(), row.own.data(), row.fixed.size(), c.before, chosen.data());
    // A row that draws nothing by choice is left as it is.
    const std::vector<uint8_t>& numbers = drawn ? chosen : row.fixed;
    EXPECT_EQ(Show(numbers), c.chosen);
    bool any = false;
    for (size_t k = 0; k < numbers.size(); ++k) any = any || (row.own[k] >= 0 && numbers[k] != 0);
    EXPECT_EQ(drawn, any);
  }
}

}  // namespace
