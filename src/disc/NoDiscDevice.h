#pragma once

#include "disc/MciDevice.h"

namespace qorv {

// A drive with no disc in it: every command fails with "device not ready"
// (276) and leaves the answer empty. Stands in until a real device is wired.
class NoDiscDevice : public MciDevice {
public:
    std::uint32_t sendString(std::string_view command, char* answer, unsigned answerLength) override;
};

} // namespace qorv
