// The signature check of the command line (see verify_mode.h).
#include "verify_mode.h"

#include <nlohmann/json.hpp>

#include "signatures/report_json.h"
#include "signatures/report_text.h"
#include "signatures/verifier.h"

namespace lumvo {

int run_verify_mode(const std::vector<std::string>& files, bool json, const std::vector<std::string>& roots,
                    std::ostream& out) {
  int status = 0;
  nlohmann::json reports = nlohmann::json::array();
  for (const auto& file : files) {
    const auto report = signatures::verify_file(file, roots);
    if (!report.error.empty())
      status = 2;
    else if (!signatures::all_valid(report) && status == 0)
      status = 1;
    if (json)
      reports.push_back(signatures::to_json(report));
    else
      signatures::print_report(report, out);
  }
  if (json) out << reports.dump(2) << "\n";
  return status;
}

}  // namespace lumvo
