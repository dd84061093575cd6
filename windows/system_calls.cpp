/*
 * Hands out the one shared table of system-call pointers.
 */
#include "windows/system_calls.hpp"

namespace launcher::win {

SystemCalls& calls()
{
    static SystemCalls table;
    return table;
}

} // namespace launcher::win
