#include "tests/support/child_process.hpp"

namespace launcher::testing {

namespace {

// Each entry and a zero unit, and one more zero unit at the end; an empty
// list still needs two, or the block would have no end.
std::wstring environmentBlock(const std::vector<std::wstring>& entries)
{
    std::wstring block;
    for (const std::wstring& e : entries) {
        block += e;
        block += L'\0';
    }
    if (entries.empty()) block += L'\0';
    block += L'\0';
    return block;
}

} // namespace

ChildProcess::ChildProcess(const ChildStart& start)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = start.input;
    startup.hStdOutput = start.output;
    startup.hStdError = start.error;
    std::wstring commandLine = start.commandLine; // CreateProcessW may write into it
    std::wstring block;
    if (start.environment) block = environmentBlock(*start.environment);
    DWORD flags = 0;
    if (start.environment) flags |= CREATE_UNICODE_ENVIRONMENT;
    // Suspended until it is in the job, so that nothing it starts escapes.
    if (start.ownJob) {
        flags |= CREATE_SUSPENDED;
        job_ = CreateJobObjectW(nullptr, nullptr);
    }

    PROCESS_INFORMATION info{};
    QueryPerformanceCounter(&begin_);
    if (!CreateProcessW(start.application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                        start.environment ? block.data() : nullptr,
                        start.workingDirectory.empty() ? nullptr : start.workingDirectory.c_str(), &startup, &info)) {
        startError_ = GetLastError();
        return;
    }
    process_ = info.hProcess;
    if (start.ownJob) {
        // A child outside the job still runs; terminate() then ends it alone.
        if (job_ && !AssignProcessToJobObject(job_, process_)) {
            CloseHandle(job_);
            job_ = nullptr;
        }
        ResumeThread(info.hThread);
    }
    CloseHandle(info.hThread);
}

ChildProcess::~ChildProcess()
{
    if (process_) CloseHandle(process_);
    if (job_) CloseHandle(job_);
}

bool ChildProcess::wait(DWORD timeoutMs, const std::function<void()>& meanwhile)
{
    DWORD result = WAIT_TIMEOUT;
    if (!meanwhile) {
        result = WaitForSingleObject(process_, timeoutMs);
    } else {
        const ULONGLONG deadline = timeoutMs == INFINITE ? 0 : GetTickCount64() + timeoutMs;
        while ((result = WaitForSingleObject(process_, 1)) == WAIT_TIMEOUT) {
            if (timeoutMs != INFINITE && GetTickCount64() >= deadline) break;
            meanwhile();
        }
    }
    if (result != WAIT_OBJECT_0) return false;
    QueryPerformanceCounter(&end_);
    return true;
}

void ChildProcess::terminate(DWORD exitCode)
{
    if (!job_ || !TerminateJobObject(job_, exitCode)) TerminateProcess(process_, exitCode);
    wait();
}

DWORD ChildProcess::exitCode() const
{
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

double ChildProcess::seconds() const
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(end_.QuadPart - begin_.QuadPart) / double(frequency.QuadPart);
}

} // namespace launcher::testing
