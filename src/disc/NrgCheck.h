#pragma once

#include <string>

namespace qorv {

// Checks a Nero .nrg image's structure before libcdio reads it: the footer
// and its offset, and a chain of chunks that each lie inside the file, have
// sizes their kind allows, and end in END!. False with the reason ("is ...")
// otherwise, so that no malformed chunk table reaches libcdio's reader.
bool CheckNrgImage(const std::string& path, std::string& error);

} // namespace qorv
