#include "tests/e2e/road_support.hpp"

namespace launcher::e2e {

Launch launchOf(const Installation& inst, std::vector<std::string> pieces)
{
    Launch launch;
    launch.exe = inst.launcher;
    launch.pieces = std::move(pieces);
    return launch;
}

ReportFile::ReportFile() : path_(dir_ / L"report.txt") {}

std::string forkExecMessage(const std::wstring& program, const std::string& reason)
{
    return "fork/exec " + utf8(program) + ": " + reason;
}

} // namespace launcher::e2e
