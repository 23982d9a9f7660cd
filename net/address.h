// address.h: where to find a host, as a player types it: ADDRESS[:PORT].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// The port a host listens on when nobody says otherwise.
inline constexpr uint16_t kDefaultPort = 47219;

struct HostAddress {
  std::string host;  // a name or an IPv4 address, as typed
  uint16_t port = kDefaultPort;
};

// "example.org", "192.168.1.20:47300" and the like. Empty hosts, ports outside 1..65535, ports that
// are not plain decimal digits, and names with characters no host name has are refused with a
// reason in `problem`.
std::optional<HostAddress> ParseHostAddress(std::string_view text, std::string& problem);

// A --port value: 1..65535 in plain decimal digits.
std::optional<uint16_t> ParsePort(std::string_view text);

}  // namespace net
