#include "tools/record/gif/gif_lzw.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace record {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr uint32_t kCodeLimit = 1u << kMaxCodeBits;  // 4096 codes in all
// Where starting afresh may pay (FullTable::kWhereItPays): before a code that would widen the
// codes to kNarrowestChoice + 1 bits or more (narrower ones cost too little to be worth the look),
// and when the table is full, then every kFullLookEvery codes while it stays full. Each choice
// compresses the pixels ahead both ways, over as many pixels as the table going on takes
// kLookAheadCodes codes for (kFullLookAheadCodes when full: keeping a full table pays, or not,
// over a longer stretch).
constexpr int kNarrowestChoice = 9;
constexpr int64_t kLookAheadCodes = 1024;
constexpr int64_t kFullLookAheadCodes = 4096;
constexpr int64_t kFullLookEvery = 2048;
// An image whose table fills is cut into pieces, each from a fresh table, at points chosen from a
// grid of kPiecePointsPerTable points to the pixels the first full table covers, a piece being at
// most 1 + 1 / kPieceLongerThanFull times that long.
constexpr size_t kPiecePointsPerTable = 16;
constexpr size_t kPieceLongerThanFull = 4;

// Look-ahead parsing tries shorter strings than the longest the table has, when that is at most
// kLongestTried pixels long (a long string is rarely worth shortening, and trying costs as much
// as its length), where the next two codes then reach farther. Parsing::kLookFarAhead weighs
// the strings whose next two codes reach within kFarMargin pixels of the farthest by up to
// kFarCodes codes, dropping one as soon as another is surely ahead of it (see LookFarAhead).
constexpr size_t kLongestTried = 12;
constexpr size_t kFarMargin = 3;
constexpr size_t kFarCodes = 16;
// Two strings whose codes have reached the same pixels this many codes running go on alike.
constexpr size_t kFarTogether = 5;
// The longest string is taken unless a shorter one's codes reach more than this many pixels
// farther: a shorter string makes a shorter code, and the table's later strings pay for that.
constexpr size_t kFarLongestFirst = 1;

// The string table: code of (prefix code, next pixel), by open addressing. Each slot holds both
// in 32 bits, 0 when free (no code made is 0): 32 KB, which stays in the nearest cache. Strings
// that are runs of one number are also chained code to code: the unchanged stretches of an
// image are long runs of "as before", and following the chain is quicker than the hash.
class StringTable {
 public:
  StringTable() { Clear(); }

  // Every number is a run of length 1. (So are the codes from the clear code to 255, for a small
  // code size: no match ever starts from them, and the table overwrites those it makes.)
  void Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    for (size_t code = 0; code < kCodeLimit; ++code) {
      run_of_[code] = code < 256 ? static_cast<uint16_t>(code + 1) : 0;
      run_length_[code] = code < 256 ? 1 : 0;
    }
    run_next_.fill(-1);
    for (uint8_t number : chained_) runs_[number].clear();
    chained_.clear();
  }

  // For a code standing for a run of one number: the number plus one, else 0.
  uint32_t RunOf(uint32_t code) const { return run_of_[code]; }
  // Its length.
  size_t RunLength(uint32_t code) const { return run_length_[code]; }
  // The longest run of number the table has, and the code of the run of length (at most that).
  size_t LongestRun(uint32_t number) const { return runs_[number].size() + 1; }
  uint32_t RunCode(uint32_t number, size_t length) const {
    return length == 1 ? number : static_cast<uint32_t>(runs_[number][length - 2]);
  }

  // The code for key, or -1; where it is missing, InsertAtFree puts it in its place.
  int Find(uint32_t key) {
    const uint32_t prefix = key >> 8;
    if (run_of_[prefix] == (key & 0xFF) + 1 && run_next_[prefix] >= 0) return run_next_[prefix];
    size_t at = (key * 2654435761u) >> (32 - kSlotBits);
    while (const uint32_t slot = slots_[at]) {
      if (slot >> kCodeBits == key) return static_cast<int>(slot & (kCodeLimit - 1));
      at = (at + 1) & (kSlots - 1);
    }
    free_ = at;
    return -1;
  }
  // After a Find of the same key that found nothing.
  void InsertAtFree(uint32_t key, int code) {
    slots_[free_] = key << kCodeBits | static_cast<uint32_t>(code);
    const uint32_t prefix = key >> 8;
    const uint32_t number = key & 0xFF;
    const bool run = run_of_[prefix] == number + 1;
    run_of_[static_cast<size_t>(code)] = run ? run_of_[prefix] : 0;
    run_length_[static_cast<size_t>(code)] =
        run ? static_cast<uint16_t>(run_length_[prefix] + 1) : 0;
    if (run) {
      run_next_[prefix] = static_cast<int16_t>(code);
      if (runs_[number].empty()) chained_.push_back(static_cast<uint8_t>(number));
      runs_[number].push_back(static_cast<int16_t>(code));
    }
  }

 private:
  static constexpr int kCodeBits = kMaxCodeBits;
  static constexpr int kSlotBits = 13;  // twice the codes: short probes
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  std::array<uint32_t, kSlots> slots_;
  size_t free_ = 0;
  // Per code: its number plus one where it stands for a run of one number, else 0; and the code
  // for the same run one longer, or -1.
  std::array<uint16_t, kCodeLimit> run_of_;
  std::array<int16_t, kCodeLimit> run_next_;
  std::array<uint16_t, kCodeLimit> run_length_;
  // Per number, the codes of its runs of length 2 on, and the numbers that have any.
  std::array<std::vector<int16_t>, 256> runs_;
  std::vector<uint8_t> chained_;
};

// Packs codes, least significant bit first, into sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(std::string& out) : out_(out) {}

  void Put(uint32_t code, int width) {
    bits_ |= uint64_t{code} << pending_;
    pending_ += width;
    while (pending_ >= 8) {
      Byte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      pending_ -= 8;
    }
  }

  void Finish() {
    if (pending_ > 0) Byte(static_cast<uint8_t>(bits_));
    if (used_ > 0) Flush();
    out_.push_back('\0');
  }

 private:
  void Byte(uint8_t byte) {
    if (used_ == block_.size()) Flush();
    block_[used_++] = byte;
  }
  void Flush() {
    out_.push_back(static_cast<char>(used_));
    out_.append(reinterpret_cast<const char*>(block_.data()), used_);
    used_ = 0;
  }

  std::string& out_;
  uint64_t bits_ = 0;
  int pending_ = 0;
  std::array<uint8_t, 255> block_{};
  size_t used_ = 0;
};

// The table as a match sees it: with, possibly, a few codes more that are about to be made (in
// the order they will be made; of two with one key, the first counts).
struct Strings {
  StringTable& table;
  std::array<uint32_t, kFarCodes> pending_keys{};
  std::array<int, kFarCodes> pending_codes{};
  size_t pending = 0;
  uint64_t pending_bits = 0;  // a bit per key's hash: most keys need no look at the list

  static uint64_t Bit(uint32_t key) { return uint64_t{1} << ((key * 2654435761u) >> 26); }

  void Forget() {
    pending = 0;
    pending_bits = 0;
  }
  // Codes from 4096 on are never made.
  void Add(uint32_t key, uint32_t code) {
    if (code >= kCodeLimit) return;
    pending_keys[pending] = key;
    pending_codes[pending++] = static_cast<int>(code);
    pending_bits |= Bit(key);
  }
  int Find(uint32_t key) const {
    if ((pending_bits & Bit(key)) != 0) {
      for (size_t k = 0; k < pending; ++k) {
        if (pending_keys[k] == key) return pending_codes[k];
      }
    }
    return table.Find(key);
  }
  // The shortest run of number, from length on, whose going on a code about to be made would
  // answer; ~0 when none.
  size_t PendingOnRun(uint32_t number, size_t length) const {
    size_t shortest = ~size_t{0};
    for (size_t k = 0; k < pending; ++k) {
      const uint32_t key = pending_keys[k];
      if ((key & 0xFF) != number || table.RunOf(key >> 8) != number + 1) continue;
      const size_t at = table.RunLength(key >> 8);
      if (at >= length) shortest = std::min(shortest, at);
    }
    return shortest;
  }
  // Whether the string (code first) goes on with either of the next pixel's numbers.
  bool Continues(uint32_t first, uint32_t next, uint32_t next_or_else) const {
    return Find(first << 8 | next) >= 0 ||
           (next_or_else != next && Find(first << 8 | next_or_else) >= 0);
  }
};

// Counts the bits codes would take, for comparing ways of going on without writing them.
struct BitCounter {
  void Put(uint32_t, int width) { bits += width; }
  int64_t bits = 0;
};

struct Image {
  const uint8_t* pixels;
  const uint8_t* or_else;  // may be null
  size_t count;
  int code_size;
  const uint32_t* same;  // per pixel: how many pixels from it on have its number

  uint32_t clear() const { return 1u << code_size; }
  // Numbers the codes cannot carry are no choice.
  bool has_choice(size_t i) const {
    return or_else != nullptr && or_else[i] != pixels[i] && or_else[i] < clear();
  }
};

// Where a compression stands between two codes: the string matched so far (current, whose last
// pixel is i - 1) and the table the decoder will have built.
struct State {
  StringTable* table;
  uint32_t next;  // the next code to be made
  int width;      // the bits of the next code written
  uint32_t current;
  size_t i;
  uint32_t start = 0;      // after a stop at a choice: the first number of the next string
  int64_t codes_full = 0;  // codes written since the table was last full or looked at
};

// When a compression stops before going on.
enum class Stop {
  kEnd,     // every pixel is in current, not yet written
  kChoice,  // a code was written, and the next code made would widen the codes, or the table
            // is full: the caller makes the code (Extend) or starts afresh (Restart)
  kReached  // a code was written at or after the pixel asked for, and its string made
};

// Writes a code; the width grows when the next code to be made no longer fits.
template <typename Out>
void Put(State& s, Out& out, uint32_t code) {
  out.Put(code, s.width);
  if (s.next >= (1u << s.width) && s.width < kMaxCodeBits) ++s.width;
}

// Makes the code for the string just written followed by s.start, and goes on from s.start.
// After a string shorter than the longest, the table may have that string already: the decoder
// makes the code all the same, and the one the table has serves for both.
void Extend(State& s) {
  if (s.next < kCodeLimit) {
    const uint32_t key = s.current << 8 | s.start;
    if (s.table->Find(key) < 0) s.table->InsertAtFree(key, static_cast<int>(s.next));
    ++s.next;
  }
  s.current = s.start;
}

// A clear code, and a fresh table from s.start on.
template <typename Out>
void Restart(const Image& image, State& s, Out& out) {
  Put(s, out, image.clear());
  s.table->Clear();
  s.next = image.clear() + 2;
  s.width = image.code_size + 1;
  s.current = s.start;
  s.codes_full = 0;
}

// The longest string of the table that pixels from p on can take, its first number being
// first: codes[k] is the code of its first k pixels, for k from 1 to kLongestTried and for the
// length returned (a run taken in one step leaves out those between: no string is cut short to
// them). Where a pixel may take either number, the one the table has goes on, and of two, the one
// the next pixel can follow.
size_t Match(const Image& image, const Strings& strings, size_t p, uint32_t first,
             std::vector<uint32_t>& codes) {
  const uint8_t* pixels = image.pixels;
  const uint8_t* or_else = image.or_else;
  uint32_t current = first;
  codes[1] = first;
  size_t length = 1;
  for (size_t i = p + 1; i < image.count; ++i) {
    // Along a run the table has, and the pixels keep the run's number: every step but the last
    // takes the run one longer, and no choice of number changes that.
    if (const uint32_t number = pixels[i]; strings.table.RunOf(current) == number + 1) {
      const size_t from = strings.table.RunLength(current);
      size_t steps = std::min<size_t>(image.same[i], strings.table.LongestRun(number) - from);
      steps = std::min(steps, strings.PendingOnRun(number, from) - from);
      if (steps >= 2) {
        --steps;
        // A string is only ever cut short to its first kLongestTried pixels: of the codes of
        // its longer beginnings, only the whole string's is wanted.
        for (size_t t = 1; t < steps && length + t <= kLongestTried; ++t)
          codes[length + t] = strings.table.RunCode(number, from + t);
        length += steps;
        codes[length] = strings.table.RunCode(number, from + steps);
        current = codes[length];
        i += steps - 1;
        continue;
      }
    }
    const uint32_t before = current;
    if (const int code = strings.Find(before << 8 | pixels[i]); code >= 0) {
      current = static_cast<uint32_t>(code);
      // Where the other number goes on longer, it is the better one.
      if (image.has_choice(i) && i + 1 < image.count &&
          !strings.Continues(current, pixels[i + 1], or_else[i + 1])) {
        if (const int other = strings.Find(before << 8 | or_else[i]);
            other >= 0 &&
            strings.Continues(static_cast<uint32_t>(other), pixels[i + 1], or_else[i + 1])) {
          current = static_cast<uint32_t>(other);
        }
      }
    } else if (const int other = image.has_choice(i) ? strings.Find(before << 8 | or_else[i]) : -1;
               other >= 0) {
      current = static_cast<uint32_t>(other);
    } else {
      break;
    }
    codes[++length] = current;
  }
  return length;
}

// The number a string starting at pixel p starts with: of two, the one the next pixel can follow.
uint32_t FirstNumber(const Image& image, const Strings& strings, size_t p) {
  const uint32_t pixel = image.pixels[p];
  if (image.has_choice(p) && p + 1 < image.count) {
    const uint32_t next = image.pixels[p + 1], next_or_else = image.or_else[p + 1];
    if (!strings.Continues(pixel, next, next_or_else) &&
        strings.Continues(image.or_else[p], next, next_or_else)) {
      return image.or_else[p];
    }
  }
  return pixel;
}

// The two codes after a string of the look ahead: the pixel each reached (both the first's where
// it reached the end, and then there is no second), the codes they make (keys) and the last.
struct TwoCodes {
  size_t reached[2];
  uint32_t keys[2];
  uint32_t last;
};

// A string Parsing::kLookFarAhead weighs, and the codes that follow it: the string's length (0
// once dropped), the table as those codes would leave it, the pixel they reached after each, the
// last code, and the next code to be made.
struct FarPath {
  size_t length;
  Strings strings;
  std::array<size_t, kFarCodes> reached;
  uint32_t last;
  uint32_t made;
};

// Scratch space of one compression.
struct Scratch {
  std::vector<uint32_t> codes = std::vector<uint32_t>(kCodeLimit + 1);
  std::vector<uint32_t> ahead = std::vector<uint32_t>(kCodeLimit + 1);
  std::vector<uint32_t> third = std::vector<uint32_t>(kCodeLimit + 1);
  // The match from `from` on, found while looking ahead, when that is where the next string
  // starts and the table has not changed but for the code the look ahead foresaw.
  std::vector<uint32_t> next = std::vector<uint32_t>(kCodeLimit + 1);
  size_t next_length = 0;
  size_t from = ~size_t{0};
  std::vector<FarPath> paths;  // for looking far ahead
};

// Of the strings whose next two codes reach within kFarMargin pixels of the farthest (two[k]
// for a string of k pixels, the longest being length pixels), the one whose next codes reach
// farthest, up to kFarCodes codes on, the longest string kFarLongestFirst pixels ahead from the
// start; of two that reach as far, the longer; the two-code choice, take, where no other is that
// close. The codes of each string are followed in step. A string is dropped where its codes reach
// a pixel another's reached with fewer, and where a longer string's codes have reached the same
// pixels as its own for kFarTogether codes running: from there the two go on alike but for the
// codes made on the way, which seldom come back.
size_t LookFarAhead(const Image& image, const Strings& strings, const State& s, size_t length,
                    const std::array<TwoCodes, kLongestTried + 1>& two, size_t farthest,
                    size_t take, Scratch& scratch) {
  std::vector<FarPath>& paths = scratch.paths;
  paths.clear();
  for (size_t k = length; k >= 1; --k) {
    if (two[k].reached[1] + kFarMargin < farthest) continue;
    FarPath path{k, Strings{strings.table}, {}, two[k].last, s.next};
    path.strings.Add(two[k].keys[0], path.made++);
    if (two[k].reached[0] < image.count) path.strings.Add(two[k].keys[1], path.made++);
    path.reached[0] = two[k].reached[0];
    path.reached[1] = two[k].reached[1];
    paths.push_back(path);
  }
  if (paths.size() < 2) return take;
  // Whether path is behind other after the codes of step.
  const auto behind = [&](const FarPath& path, const FarPath& other, size_t step) {
    const size_t at = path.reached[step];
    for (size_t t = 0; t < step; ++t) {
      if (other.reached[t] == at) return true;
    }
    if (other.length < path.length || step + 1 < kFarTogether) return false;
    for (size_t t = step + 1 - kFarTogether; t <= step; ++t) {
      if (other.reached[t] != path.reached[t]) return false;
    }
    return true;
  };
  size_t live = paths.size();
  size_t step = 0;
  for (; step < kFarCodes && live > 1; ++step) {
    for (FarPath& path : paths) {
      if (path.length == 0 || step < 2) continue;  // the first two codes are known
      const size_t q = path.reached[step - 1];
      if (q >= image.count) {
        path.reached[step] = q;
        continue;
      }
      const uint32_t first = FirstNumber(image, path.strings, q);
      path.strings.Add(path.last << 8 | first, path.made++);
      const size_t got = Match(image, path.strings, q, first, scratch.third);
      path.last = scratch.third[got];
      path.reached[step] = q + got;
    }
    for (FarPath& path : paths) {
      if (path.length == 0) continue;
      for (const FarPath& other : paths) {
        if (&other != &path && other.length != 0 && behind(path, other, step)) {
          path.length = 0;
          --live;
          break;
        }
      }
    }
  }
  size_t farthest_far = 0;
  for (const FarPath& path : paths) {
    const size_t reached = path.reached[step - 1] + (path.length == length ? kFarLongestFirst : 0);
    if (path.length != 0 && reached > farthest_far) {
      farthest_far = reached;
      take = path.length;
    }
  }
  return take;
}

// The compression from s on, until one of the stops. stop_at: the pixel after which the first
// code written stops it (kReached); choices: whether to stop at kChoice, else the table is
// extended until full and then kept. Each code is the longest string the table has, or with a
// look-ahead parsing the shorter one that lets the codes after it reach farthest, the longest of
// those that reach as far: a shorter string also makes a shorter new code, which later strings
// miss.
template <typename Out>
Stop Run(const Image& image, State& s, Out& out, size_t stop_at, bool choices, Parsing parsing,
         Scratch& scratch) {
  Strings strings{*s.table};
  Strings after{*s.table};
  while (true) {
    const size_t p = s.i - 1;
    size_t length;
    if (scratch.from == p) {
      std::swap(scratch.codes, scratch.next);
      length = scratch.next_length;
    } else {
      length = Match(image, strings, p, s.current, scratch.codes);
    }
    scratch.from = ~size_t{0};
    if (p + length >= image.count) {
      s.current = scratch.codes[length];
      s.i = image.count;
      return Stop::kEnd;
    }
    size_t take = length;
    if (parsing != Parsing::kGreedy && length > 1 && length <= kLongestTried) {
      // How far the next two codes reach after a string of k pixels (the first found in codes),
      // each the longest the table has then, with the codes made on the way. A code made is seen
      // under its new number even where the table has its string already (after a shorter
      // string it often has): a match through it stops there. Within a run that keeps the look
      // ahead from cutting the run short, which pays; seeing the string as the table has it
      // made the files larger.
      std::array<TwoCodes, kLongestTried + 1> two;
      const auto reach = [&](size_t k, std::vector<uint32_t>& codes) {
        TwoCodes& after_k = two[k];
        const size_t q = p + k;
        const uint32_t first = FirstNumber(image, strings, q);
        after.Forget();
        after_k.keys[0] = scratch.codes[k] << 8 | first;
        after.Add(after_k.keys[0], s.next);
        const size_t next = Match(image, after, q, first, codes);
        const size_t q2 = q + next;
        after_k.reached[0] = after_k.reached[1] = q2;
        after_k.last = codes[next];
        if (q2 >= image.count) return next;
        const uint32_t second = FirstNumber(image, after, q2);
        after_k.keys[1] = codes[next] << 8 | second;
        after.Add(after_k.keys[1], s.next + 1);
        const size_t length_then = Match(image, after, q2, second, scratch.third);
        after_k.reached[1] = q2 + length_then;
        after_k.last = scratch.third[length_then];
        return next;
      };
      const size_t greedy_next = reach(length, scratch.next);
      size_t farthest = two[length].reached[1];
      for (size_t k = length - 1; k >= 1; --k) {
        reach(k, scratch.ahead);
        if (two[k].reached[1] > farthest) {
          farthest = two[k].reached[1];
          take = k;
        }
      }
      if (parsing == Parsing::kLookFarAhead) {
        take = LookFarAhead(image, strings, s, length, two, farthest, take, scratch);
      }
      // The next string, found already: the table will be as the look ahead saw it.
      if (take == length) {
        scratch.from = p + length;
        scratch.next_length = greedy_next;
      }
    }
    const size_t q = p + take;
    s.current = scratch.codes[take];
    s.start = FirstNumber(image, strings, q);
    Put(s, out, s.current);
    s.i = q + 1;
    if (choices) {
      const bool widens =
          s.next + 1 == (1u << s.width) && s.width >= kNarrowestChoice && s.width < kMaxCodeBits;
      const bool full = s.next >= kCodeLimit && s.codes_full++ % kFullLookEvery == 0;
      if (widens || full) {
        scratch.from = ~size_t{0};
        return Stop::kChoice;
      }
    }
    Extend(s);
    if (q >= stop_at) return Stop::kReached;
  }
}

// The bits from a choice at s on, over the pixels up to about horizon codes ahead, when the
// table is extended (first) and when it starts afresh (second).
std::pair<int64_t, int64_t> LookAhead(const Image& image, const State& s, StringTable& kept,
                                      StringTable& fresh, int64_t horizon, Scratch& scratch) {
  kept = *s.table;
  State extended = s;
  extended.table = &kept;
  Extend(extended);
  BitCounter extending;
  // Up to horizon codes of the extended table's, or the end.
  size_t reach = s.i;
  for (int64_t codes = 0; codes < horizon; ++codes) {
    if (Run(image, extended, extending, s.i, false, Parsing::kGreedy, scratch) == Stop::kEnd) {
      Put(extended, extending, extended.current);
      break;
    }
    reach = extended.i;
  }
  State restarted = s;
  restarted.table = &fresh;
  BitCounter restarting;
  Restart(image, restarted, restarting);
  if (Run(image, restarted, restarting, reach, false, Parsing::kGreedy, scratch) == Stop::kEnd) {
    Put(restarted, restarting, restarted.current);
  }
  return {extending.bits, restarting.bits};
}

// The pixels' runs of one number, cut at each start of a piece: per pixel, how many pixels from
// it on, up to the end of its piece, have its number.
std::vector<uint32_t> SameRuns(const uint8_t* pixels, size_t count,
                               const std::vector<size_t>& starts) {
  std::vector<uint32_t> same(count);
  auto next_start = starts.rbegin();
  for (size_t i = count; i-- > 0;) {
    while (next_start != starts.rend() && *next_start > i + 1) ++next_start;
    const bool piece_ends = next_start != starts.rend() && *next_start == i + 1;
    same[i] = i + 1 < count && !piece_ends && pixels[i + 1] == pixels[i] ? same[i + 1] + 1 : 1;
  }
  return same;
}

// The image's codes after its first pixel (in s.current), starting afresh where when_full says,
// up to the last string, whose code is the caller's to write. Returns whether the table filled.
// kept and fresh: tables for looking ahead, made at the first look.
bool CompressRest(const Image& image, State& s, CodeWriter& writer, FullTable when_full,
                  Parsing parsing, Scratch& scratch, std::optional<StringTable>& kept,
                  std::optional<StringTable>& fresh) {
  bool filled = false;
  while (Run(image, s, writer, image.count, true, parsing, scratch) == Stop::kChoice) {
    const bool full = s.next >= kCodeLimit;
    filled = filled || full;
    bool restart = full && when_full == FullTable::kClear;
    if (when_full == FullTable::kWhereItPays) {
      if (!kept) kept.emplace(), fresh.emplace();
      const auto [extending, restarting] =
          LookAhead(image, s, *kept, *fresh, full ? kFullLookAheadCodes : kLookAheadCodes, scratch);
      restart = restarting < extending;
    }
    if (restart) {
      Restart(image, s, writer);
    } else {
      Extend(s);
    }
  }
  return filled;
}

}  // namespace

bool CompressPieces(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                    std::string& out, const uint8_t* or_else, Parsing parsing,
                    const std::vector<size_t>& starts) {
  out.push_back(static_cast<char>(code_size));
  CodeWriter writer(out);
  const std::vector<uint32_t> same = SameRuns(pixels, count, starts);
  StringTable table;
  State s{&table, (1u << code_size) + 2, code_size + 1, 0, 1};
  Put(s, writer, 1u << code_size);
  bool filled = false;
  Scratch scratch;
  std::optional<StringTable> kept, fresh;  // for looking ahead, made at the first look
  size_t from = 0;
  for (size_t piece = 0; piece <= starts.size() && from < count; ++piece) {
    const size_t to = piece < starts.size() ? starts[piece] : count;
    const Image image{pixels + from, or_else != nullptr ? or_else + from : nullptr, to - from,
                      code_size, same.data() + from};
    if (piece > 0) Restart(image, s, writer);
    s.current = image.pixels[0];
    s.i = 1;
    scratch.from = ~size_t{0};
    filled = CompressRest(image, s, writer, when_full, parsing, scratch, kept, fresh) || filled;
    Put(s, writer, s.current);
    from = to;
  }
  Put(s, writer, (1u << code_size) + 1);
  writer.Finish();
  return filled;
}

// Where to start afresh, for an image whose table fills: the points, taken from a grid, that make
// the whole smallest when each piece keeps its table to its end, each piece's bits counted by
// compressing it greedily (one pass from each point gives the piece's bits to every later one).
// Deciding at each point from the pixels just ahead cannot see that a table kept a little past
// full, or given up a little before, pays over the piece after it. Empty when the table does not
// fill, or no split pays.
std::vector<size_t> PlanPieces(const uint8_t* pixels, size_t count, int code_size,
                               const uint8_t* or_else) {
  if (count == 0) return {};
  const std::vector<uint32_t> same = SameRuns(pixels, count, {});
  const Image whole{pixels, or_else, count, code_size, same.data()};
  Scratch scratch;
  StringTable table;
  // How far the table goes from the first pixel before it is full: the grid's scale.
  size_t full_at = 0;
  {
    State s{&table, whole.clear() + 2, code_size + 1, pixels[0], 1};
    BitCounter bits;
    while (Run(whole, s, bits, count, true, Parsing::kGreedy, scratch) == Stop::kChoice) {
      if (s.next >= kCodeLimit) {
        full_at = s.i;
        break;
      }
      Extend(s);
    }
  }
  if (full_at == 0) return {};
  const size_t step = std::max<size_t>(full_at / kPiecePointsPerTable, 1);
  const size_t longest = full_at + full_at / kPieceLongerThanFull;
  const size_t points = (count + step - 1) / step;  // point k at k * step; points is the end
  constexpr int64_t kNone = INT64_MAX;
  std::vector<int64_t> best(points + 1, kNone);
  std::vector<size_t> came_from(points + 1, 0);
  best[0] = 0;
  for (size_t a = 0; a < points; ++a) {
    if (best[a] == kNone) continue;
    const size_t start = a * step;
    const Image rest{pixels + start, or_else != nullptr ? or_else + start : nullptr, count - start,
                     code_size, same.data() + start};
    table.Clear();
    State s{&table, whole.clear() + 2, code_size + 1, rest.pixels[0], 1};
    BitCounter bits;
    scratch.from = ~size_t{0};
    for (size_t b = a + 1; b <= points; ++b) {
      const size_t end = std::min(b * step, count) - start;
      if (end > longest) break;
      // The last code may have reached past this point already.
      if (s.i - 1 < end &&
          Run(rest, s, bits, end, false, Parsing::kGreedy, scratch) == Stop::kEnd) {
        b = points;
        bits.bits += s.width;  // the last string's code
      }
      // The clear code (or the end code) that follows.
      const int64_t total = best[a] + bits.bits + s.width;
      if (total < best[b]) {
        best[b] = total;
        came_from[b] = a;
      }
    }
  }
  std::vector<size_t> starts;
  for (size_t b = points; b > 0; b = came_from[b]) {
    if (came_from[b] > 0) starts.push_back(came_from[b] * step);
  }
  std::reverse(starts.begin(), starts.end());
  return starts;
}

// CompressPieces' work for an image in one piece, kept apart: going through that function, with
// its runs counted piece by piece, made recordings at 640 x 480 up to a fifth slower.
bool CompressLzw(const uint8_t* pixels, size_t count, int code_size, FullTable when_full,
                 std::string& out, const uint8_t* or_else, Parsing parsing) {
  out.push_back(static_cast<char>(code_size));
  CodeWriter writer(out);
  std::vector<uint32_t> same(count);
  for (size_t i = count; i-- > 0;) {
    same[i] = i + 1 < count && pixels[i + 1] == pixels[i] ? same[i + 1] + 1 : 1;
  }
  const Image image{pixels, or_else, count, code_size, same.data()};
  StringTable table;
  State s{&table, image.clear() + 2, code_size + 1, 0, 1};
  Put(s, writer, image.clear());
  bool filled = false;
  if (count > 0) {
    s.current = pixels[0];
    Scratch scratch;
    std::optional<StringTable> kept, fresh;  // for looking ahead, made at the first look
    filled = CompressRest(image, s, writer, when_full, parsing, scratch, kept, fresh);
    Put(s, writer, s.current);
  }
  Put(s, writer, image.clear() + 1);
  writer.Finish();
  return filled;
}

void CompressImageData(const uint8_t* pixels, size_t count, int code_size, std::string& out,
                       const uint8_t* or_else) {
  const size_t start = out.size();
  bool filled = CompressLzw(pixels, count, code_size, FullTable::kWhereItPays, out, or_else,
                            Parsing::kGreedy);
  Parsing smallest = Parsing::kGreedy;
  std::string other;
  filled = CompressLzw(pixels, count, code_size, FullTable::kWhereItPays, other, or_else,
                       Parsing::kLookFarAhead) ||
           filled;
  if (other.size() < out.size() - start) {
    out.replace(start, std::string::npos, other);
    smallest = Parsing::kLookFarAhead;
  }
  // Where the table filled, the same parsing over planned pieces, where that is smaller. (Not on
  // its own: on noise, clearing before the codes widen, which the pieces' grid is too coarse to
  // match, wins.)
  if (!filled) return;
  const std::vector<size_t> starts = PlanPieces(pixels, count, code_size, or_else);
  if (starts.empty()) return;
  other.clear();
  CompressPieces(pixels, count, code_size, FullTable::kKeep, other, or_else, smallest, starts);
  if (other.size() < out.size() - start) out.replace(start, std::string::npos, other);
}

}  // namespace record
