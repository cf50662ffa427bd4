// The signatures an OFD package declares: OFD.xml names each document's signature list
// (Signatures.xml), which names each signature's description (Signature.xml).
#pragma once
#include <string>
#include <vector>

#include "package.h"

namespace lumvo::signatures {

struct StampPlace {
  std::string page_ref;  // the page's object ID
  int page_number = 0;   // 1-based position in the document, 0 when the ID names no page
  std::string boundary;  // "x y w h" in millimetres
};

struct SignedReference {
  std::string file;         // package name, resolved
  std::string check_value;  // the declared digest (decoded)
};

struct SignatureEntry {
  std::string id;
  std::string type = "Seal";  // "Seal" or "Sign"
  std::string description;    // the Signature.xml's package name
  std::string provider, method, date_time, check_method;
  std::vector<SignedReference> references;
  std::vector<StampPlace> stamps;
  std::string seal_file;   // Seal.esl, when the description names one
  std::string value_file;  // SignedValue.dat
  std::string error;       // why the description could not be read
};

struct SignatureListing {
  std::vector<SignatureEntry> entries;
  std::vector<std::string> list_files;  // every Signatures.xml
  std::string error;                    // why the package could not be read at all
};

SignatureListing list_signatures(const Package& package);

// The files of one signature (its description, value and seal): written after the files it
// covers, so it cannot cover them itself.
std::vector<std::string> signing_files(const SignatureEntry& entry);

}  // namespace lumvo::signatures
