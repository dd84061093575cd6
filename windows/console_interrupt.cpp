#include "windows/console_interrupt.hpp"

#include "windows/system_calls.hpp"

namespace launcher::win {

void allowPendingInterrupt()
{
    // A zero code page means no console is attached, so no pause is taken.
    if (calls().GetConsoleCP() != 0) calls().Sleep(interruptGraceMs);
}

} // namespace launcher::win
