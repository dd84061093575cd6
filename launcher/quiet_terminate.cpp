// The C++ library's default handler for an exception nobody catches prints
// the exception's type, and pulls a whole symbol demangler (about 75 KiB)
// into the program for it. The launcher catches what it can throw (running
// out of memory) and has no use for the printout, so a terminate ends the
// process the plain way.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
} // namespace __gnu_cxx
