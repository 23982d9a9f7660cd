// text_codec.cpp: Windows-1251 <-> UTF-8 through a fixed table, with no dependency on locale data.
#include "platform/text_codec.h"

#include <cstdint>

namespace platform {
namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are the contiguous Cyrillic letters
// U+0410 to U+044F. Zero marks 0x98, the one byte without a character.
constexpr char32_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kUnrepresentable = '?';

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one character at pos and advances past it. Overlong forms, surrogates and values above
// U+10FFFF are rejected, as a strict reader must; on rejection pos moves by one byte only, so the
// caller resynchronises at the next byte.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& cp) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  if (lead < 0x80) {
    cp = lead;
    ++pos;
    return true;
  }
  size_t length = 0;
  char32_t min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, cp = lead & 0x07;
  } else {
    ++pos;
    return false;
  }
  if (text.size() - pos < length) {
    ++pos;
    return false;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += length;
  return true;
}

char EncodeCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<char>(0xC0 + (cp - 0x0410));
  for (int i = 0; i < 64; ++i) {
    if (kHighHalf[i] == cp) return static_cast<char>(0x80 + i);
  }
  return kUnrepresentable;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (const char c : cp1251) {
    const auto byte = static_cast<uint8_t>(c);
    char32_t cp = byte;
    if (byte >= 0xC0) {
      cp = 0x0410 + (byte - 0xC0);
    } else if (byte >= 0x80) {
      cp = kHighHalf[byte - 0x80];
      if (cp == 0) cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    out += DecodeUtf8(utf8, pos, cp) ? EncodeCp1251(cp) : kUnrepresentable;
  }
  return out;
}

bool IsUtf8WithNonAscii(std::string_view bytes) {
  bool nonAscii = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp = 0;
    if (!DecodeUtf8(bytes, pos, cp)) return false;
    if (cp >= 0x80) nonAscii = true;
  }
  return nonAscii;
}

}  // namespace platform
