// Unguessable names (see random_token.h).
#include "random_token.h"

#include <random>

namespace lumvo {

// Draws eight values from std::random_device and writes 32 bits of each as eight hex digits,
// lowest four bits first.
std::string random_token() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 8; ++i) {
    const unsigned v = rd();
    for (int k = 0; k < 8; ++k) token += hex[(v >> (4 * k)) & 0xF];
  }
  return token;
}

}  // namespace lumvo
