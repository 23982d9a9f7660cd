// address.cpp: see address.h.
#include "net/address.h"

namespace net {

std::optional<uint16_t> ParsePort(std::string_view text) {
  // Checking the length first caps the value at 99999, so the sum cannot overflow. "00080" passes
  // as 80, while "65536", "0", signs and spaces are refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<HostAddress> ParseHostAddress(std::string_view text, std::string& problem) {
  HostAddress address;
  std::string_view host = text;
  // The last colon splits off the port. In "a:1:2" the host becomes "a:1", which the character
  // check then refuses. "host:" gives an empty port and is refused. Without a colon the port stays
  // kDefaultPort.
  if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    const std::optional<uint16_t> port = ParsePort(text.substr(colon + 1));
    if (!port) {
      problem = "the port must be a number from 1 to 65535";
      return std::nullopt;
    }
    address.port = *port;
  }
  if (host.empty()) {
    problem = "no host name or address";
    return std::nullopt;
  }
  // Letters, digits, dots and hyphens: a host name or a dotted IPv4 address, nothing a resolver
  // would read as something else.
  if (host.size() > 253) {
    problem = "the host name is too long";
    return std::nullopt;
  }
  // The check is character by character, so "-" or "1..2" passes here and fails only when the name
  // is resolved.
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) {
      problem = "the host name holds characters no host name has";
      return std::nullopt;
    }
  }
  address.host = std::string(host);
  return address;
}

}  // namespace net
