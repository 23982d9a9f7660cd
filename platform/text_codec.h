// text_codec.h: conversion between the programs' Windows-1251 texts and the UTF-8 of Linux.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every byte becomes its character; 0x98, which has none, becomes U+FFFD so that the loss shows.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Characters Windows-1251 cannot hold, and bytes that are not well-formed UTF-8, each become '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// True when the bytes are well-formed UTF-8 and at least one character lies outside ASCII. Pure
// ASCII is the same in both encodings and needs no conversion; a Windows-1251 text only rarely
// forms valid UTF-8 by chance, which is what lets a file edited on Linux be told apart.
bool IsUtf8WithNonAscii(std::string_view bytes);

}  // namespace platform
