/*
 * Makes a uniquely named run-XXXXXX directory under the compiled-in SCRATCH_ROOT and deletes its
 * whole tree when the object is destroyed.
 */
#include "tests/console/scratch_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace launcher::console {

ScratchDir::ScratchDir()
{
    const std::filesystem::path root = SCRATCH_ROOT;
    std::filesystem::create_directories(root);
    std::string pattern = (root / "run-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created path.
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace launcher::console
