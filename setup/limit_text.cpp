// limit_text.cpp: the repair rules of the two limit fields.
#include "setup/limit_text.h"

#include <array>

namespace setup {
namespace {

// A digit run's value, held at `cap` once it passes it so that a long run cannot overflow.
int64_t DigitsValue(std::string_view digits, int64_t cap) {
  int64_t v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // Returns cap + 1 at the first digit that passes cap, so callers only test for "> cap": "123"
    // with cap 23 goes 1, 12, 123 and gives 24.
    if (v > cap) return cap + 1;
  }
  return v;
}

// Pads only single digits, so 7 becomes "07" while 100 hours stays "100".
std::string TwoDigits(int32_t part) {
  std::string s = std::to_string(part);
  return s.size() == 1 ? "0" + s : s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatTimeLimit(int32_t hundredths) {
  const int32_t v = hundredths < 0 ? 0 : hundredths;
  // 8639900 gives 23, then 359900 / 6000 = 59, then 5900 / 100 = 59, which is "23:59:59".
  return TwoDigits(v / 360000) + ":" + TwoDigits(v % 360000 / 6000) + ":" + TwoDigits(v % 6000 / 100);
}

std::string RepairTimeText(std::string_view text) {
  std::array<std::string, 3> parts;
  size_t current = 0;
  for (char c : text) {
    if (IsDigit(c)) {
      parts[current] += c;
    } else if (c == ':') {
      // A third ':' would index past the three parts, so the scan stops there.
      if (++current == parts.size()) break;
    }
  }
  constexpr std::array<int64_t, 3> kBounds = {23, 59, 59};
  for (size_t i = 0; i < parts.size(); ++i) {
    // An empty part reads as 0 and stays empty; minutes "75" become "59".
    if (DigitsValue(parts[i], kBounds[i]) > kBounds[i]) parts[i] = std::to_string(kBounds[i]);
  }
  return parts[0] + ":" + parts[1] + ":" + parts[2];
}

int32_t TimeTextValue(std::string_view text) {
  constexpr std::array<int64_t, 3> kUnits = {360000, 6000, 100};
  constexpr int64_t kLimit = INT32_MAX;
  int64_t total = 0;
  size_t group = 0;
  std::string digits;
  auto close_group = [&] {
    // Groups after the third count toward nothing. The product fits int64 even at cap + 1 times
    // 360000, and the total is held at INT32_MAX after each group.
    if (group < kUnits.size()) total += DigitsValue(digits, kLimit) * kUnits[group];
    if (total > kLimit) total = kLimit;
    ++group;
    digits.clear();
  };
  for (char c : text) {
    if (IsDigit(c)) {
      digits += c;
    } else if (c == ':') {
      close_group();
    }
  }
  // The last group has no ':' after it, so it is closed here: "1:2" gives 360000 + 12000 = 372000.
  close_group();
  return static_cast<int32_t>(total);
}

std::optional<std::string> CheckFragText(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t end = i;
  while (end < text.size() && IsDigit(text[end])) ++end;
  const int64_t magnitude = DigitsValue(text.substr(i, end - i), kMaxFragLimit);
  if (negative && magnitude > 0) return std::string("0");
  // Comparing with the number's own text rejects "", "007", "+5", "5a" and anything held at 10000.
  if (!negative && magnitude <= kMaxFragLimit && text == std::to_string(magnitude)) return std::string(text);
  return std::nullopt;
}

std::string StoredFragText(std::string_view stored, std::string_view fallback) {
  size_t i = 0;
  const bool negative = !stored.empty() && stored[0] == '-';
  if (!stored.empty() && (stored[0] == '+' || stored[0] == '-')) ++i;
  // An empty text or a lone sign is not a number.
  if (i == stored.size()) return std::string(fallback);
  for (size_t k = i; k < stored.size(); ++k) {
    if (!IsDigit(stored[k])) return std::string(fallback);
  }
  if (negative) return "0";
  // "007" shows as "7", and "123456" as 9999.
  return std::to_string(DigitsValue(stored.substr(i), kMaxFragLimit) > kMaxFragLimit
                            ? kMaxFragLimit
                            : DigitsValue(stored.substr(i), kMaxFragLimit));
}

}  // namespace setup
