/*
 * Answers each command alike, with an empty string and the not-ready error code.
 */
#include "disc/NoDiscDevice.h"

namespace qorv {

std::uint32_t NoDiscDevice::sendString(std::string_view, char* answer, unsigned answerLength)
{
    if (answer != nullptr && answerLength > 0)
        answer[0] = '\0';
    return mci_error::kDeviceNotReady;
}

} // namespace qorv
