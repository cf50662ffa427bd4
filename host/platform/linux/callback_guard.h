// Every callback that GLib, GTK or WebKit calls runs its body through guard_callback: an
// exception that escaped into the C libraries' frames would end the whole program and
// every open tab with it, so it stops here and is written to standard error.
#pragma once
#include <exception>
#include <iostream>

namespace lumvo {

template <typename Body>
void guard_callback(const char* where, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    std::cerr << "lumvo: " << where << " failed: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "lumvo: " << where << " failed" << std::endl;
  }
}

}  // namespace lumvo
