// Benchmark: checking every signature of signed OFD documents of 1, 100 and 1,000 pages
// (made here with SM2 keys, SES version 4), `lumvo --verify` on the 1,000-page one, and
// `lumvo --verify` on crafted documents (time and peak memory of each run).
// Build: cmake --build build --target lumvo_signature_bench; run: build/lumvo_signature_bench [runs] [lumvo]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "forged_packages.h"
#include "ses_builder.h"
#include "signature_packages.h"
#include "signatures/verifier.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
  double median, min;
};

// Calls run the given number of times and keeps each wall time in milliseconds. At least one run
// is needed, since the median and the minimum are read from the list; main clamps its count to 1
// for this reason.
template <typename F>
Timing measure(int runs, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(ms_since(start));
  }
  std::sort(times.begin(), times.end());
  // With an even count this takes the upper of the two middle values: 5 runs read index 2, the
  // third smallest, and 4 runs also read index 2.
  return {times[times.size() / 2], times.front()};
}

// The defaults stand for a run without a usable exit status; peak_kb holds the kernel's ru_maxrss,
// which Linux counts in kilobytes.
struct Run {
  int status = -1;
  double ms = 0;
  long peak_kb = 0;
};

// `lumvo --verify FILE`, its output dropped: exit status, wall time, peak resident memory.
Run verify_once(const char* lumvo, const std::string& file) {
  // The child inherits a copy of the stdio buffer, and freopen would flush that copy, so table
  // rows still waiting here would be printed twice.
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execl(lumvo, lumvo, "--verify", file.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the parent's exit handlers or
    // flushing its buffers, and 127 is the status a shell gives for a command it can't run.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, while RUSAGE_CHILDREN would give the largest peak
  // of all children waited for so far.
  wait4(pid, &status, 0, &usage);
  // A child ended by a signal has no exit status and shows as -1. The time includes fork and exec.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ms_since(start), usage.ru_maxrss};
}

std::vector<std::pair<std::string, std::string>> crafted_documents() {
  namespace t = lumvo::testing;
  const auto pki = t::make_test_pki();
  const std::string made = t::make_signed_package(t::valid_plan(pki, 4));
  std::vector<std::pair<std::string, std::string>> out = {
      {"SignedValue.dat: SEQUENCE of 1.5 million NULLs", t::with_null_sequence_value(made, 1'500'000)},
      {"10,000 signatures, one 4 MB file", t::with_many_signatures(10'000, 4 << 20)},
      {"256 signatures, one 4 MB file", t::with_many_signatures(256, 4 << 20)},
  };
  const auto corpus = t::corpus_ofd_dir();
  const auto genuine = corpus / "SignScaleError.ofd";
  // The last three documents are built from a corpus file, so without it the table is shorter but
  // still printed.
  if (std::filesystem::exists(genuine)) {
    const std::string original = t::file_bytes(genuine);
    const std::string page = "Doc_0/Pages/Page_0/Content.xml";
    std::string error;
    // The forgeries below use this page's bytes plus one trailing space, which changes the digest
    // while the XML keeps its meaning.
    const std::string bytes = lumvo::signatures::Package::open(original, &error)->read(page).value();
    out.push_back({"a second page entry of the same name", t::with_duplicate_entry(original, "/" + page, bytes + " ")});
    out.push_back({"re-signed by another key, genuine seal", t::resigned_by_another(original, {{page, bytes + " "}}, pki.signer_key, pki.signer_cert)});
    out.push_back({"a decoy signature and document", t::with_decoy_document(original, bytes + " ")});
  } else {
    std::printf("(corpus not found at %s: the forgeries made from its documents are left out)\n", corpus.c_str());
  }
  return out;
}

void crafted_table(const char* lumvo) {
  std::printf("\n| crafted document | file KB | exit | ms | peak MB |\n|---|---:|---:|---:|---:|\n");
  const std::string path = "/tmp/lumvo-signature-crafted.ofd";
  // The inner braces close the stream, and so flush the file, before the child process opens it.
  // The same path is overwritten for each document.
  for (const auto& [what, bytes] : crafted_documents()) {
    { std::ofstream(path, std::ios::binary) << bytes; }
    const Run r = verify_once(lumvo, path);
    std::printf("| %s | %.0f | %d | %.0f | %.0f |\n", what.c_str(), bytes.size() / 1024.0, r.status, r.ms, r.peak_kb / 1024.0);
  }
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that isn't a number, which the clamp turns into one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto pki = lumvo::testing::make_test_pki();
  std::printf("| pages | package KB | signatures | verdict | median ms | min ms |\n|---:|---:|---:|---|---:|---:|\n");
  std::string largest;
  // The order matters: largest keeps the package of the last pass, which the command-line timing
  // below relies on for its 1,000 pages.
  for (const int pages : {1, 100, 1000}) {
    const std::string package = lumvo::testing::make_signed_package(lumvo::testing::valid_plan(pki, 4), pages);
    lumvo::signatures::DocumentReport report;
    // The package is built before the clock starts, so only verification is timed. The report of
    // the last run fills the table row.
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
  // These times include starting a shell as well as the program; status is that of the last run.
  const Timing t = measure(runs, [&] { status = std::system(command.c_str()); });
  std::printf("\n| command | exit | median ms | min ms |\n|---|---:|---:|---:|\n| lumvo --verify (1,000 pages) | %d | %.1f | %.1f |\n",
              WEXITSTATUS(status), t.median, t.min);
  std::remove(path.c_str());
  crafted_table(lumvo);
  return 0;
}
