// limit_text.h: the texts of the time-limit and frag-limit fields, and how typed text is repaired.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

// Hundredths of a second as "hh:mm:ss" (each part at least two digits; hundredths dropped). A
// negative value, which the game reads as "no time limit", shows as 00:00:00: that text saves as 0,
// which means the same, where the parts of a negative value would save as a positive limit.
std::string FormatTimeLimit(int32_t hundredths);

// The time field's repair: digits fill up to three parts, ':' moves to the next part (a third ':'
// ends the scan), everything else is dropped; a part above 23 (hours) or 59 (minutes, seconds) is
// replaced by that bound. Parts otherwise stay as typed, leading zeros and empty parts included.
std::string RepairTimeText(std::string_view text);

// The value saved for a time text: digit groups separated by ':' count as hours, minutes and
// seconds; other characters are skipped. 23:59:59 gives 8639900.
int32_t TimeTextValue(std::string_view text);

// The largest frag limit the field offers.
inline constexpr int32_t kMaxFragLimit = 9999;

// The frag field's check: the text to accept in place of `text`, or nothing when the field must go
// back to its last accepted text. A negative number becomes "0"; a plain decimal number from 0 to
// 9999 without sign or leading zeros is accepted as it is.
std::optional<std::string> CheckFragText(std::string_view text);

// The frag field's first text, from the text a file stores: a whole number (sign allowed) held to
// 0..kMaxFragLimit, so that what the window shows is what OK saves; anything else, as a missing
// key, shows `fallback`.
std::string StoredFragText(std::string_view stored, std::string_view fallback);

}  // namespace setup
