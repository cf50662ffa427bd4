// Benchmark: checking every signature of signed OFD documents of 1, 100 and 1,000 pages
// (made here with SM2 keys, SES version 4), and `lumvo --verify` on the 1,000-page one.
// Build: cmake --build build --target lumvo_signature_bench; run: build/lumvo_signature_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ses_builder.h"
#include "signatures/verifier.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
  double median, min;
};

template <typename F>
Timing measure(int runs, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(ms_since(start));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto pki = lumvo::testing::make_test_pki();
  std::printf("| pages | package KB | signatures | verdict | median ms | min ms |\n|---:|---:|---:|---|---:|---:|\n");
  std::string largest;
  for (const int pages : {1, 100, 1000}) {
    const std::string package = lumvo::testing::make_signed_package(lumvo::testing::valid_plan(pki, 4), pages);
    lumvo::signatures::DocumentReport report;
    const Timing t = measure(runs, [&] { report = lumvo::signatures::verify_package(package, {}); });
    std::printf("| %d | %.0f | %zu | %s | %.1f | %.1f |\n", pages, package.size() / 1024.0, report.signatures.size(),
                report.signatures.empty() ? "-" : report.signatures[0].verdict_text.c_str(), t.median, t.min);
    largest = package;
  }
  const char* lumvo = argc > 2 ? argv[2] : nullptr;
  if (!lumvo) return 0;
  const std::string path = "/tmp/lumvo-signature-bench.ofd";
  { std::ofstream(path, std::ios::binary) << largest; }
  const std::string command = std::string(lumvo) + " --verify " + path + " > /dev/null";
  int status = 0;
  const Timing t = measure(runs, [&] { status = std::system(command.c_str()); });
  std::printf("\n| command | exit | median ms | min ms |\n|---|---:|---:|---:|\n| lumvo --verify (1,000 pages) | %d | %.1f | %.1f |\n",
              WEXITSTATUS(status), t.median, t.min);
  std::remove(path.c_str());
  return 0;
}
