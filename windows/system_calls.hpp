#pragma once
// Every system call the launcher makes goes through this one table, so that
// a test can stand in for a call whose failure the real system cannot be
// made to give (WaitForSingleObject's odd results, a clock without a time
// zone, GetModuleFileNameW returning 0, an absent standard handle, …).
// Outside tests the table holds the system's own functions.

#include "windows/windows_api.hpp"

namespace launcher::win {

struct SystemCalls {
    // start-up and standard streams
    decltype(&::SetErrorMode) SetErrorMode = &::SetErrorMode;
    decltype(&::SetConsoleCtrlHandler) SetConsoleCtrlHandler = &::SetConsoleCtrlHandler;
    decltype(&::GetStdHandle) GetStdHandle = &::GetStdHandle;
    decltype(&::SetHandleInformation) SetHandleInformation = &::SetHandleInformation;
    decltype(&::GetConsoleMode) GetConsoleMode = &::GetConsoleMode;
    decltype(&::ExitProcess) ExitProcess = &::ExitProcess;
    decltype(&::GetConsoleCP) GetConsoleCP = &::GetConsoleCP;

    // the run's own input
    decltype(&::GetModuleFileNameW) GetModuleFileNameW = &::GetModuleFileNameW;
    decltype(&::ReadFile) ReadFile = &::ReadFile;
    decltype(&::ReadConsoleW) ReadConsoleW = &::ReadConsoleW;

    // the agent's lookup, start and wait
    decltype(&::GetEnvironmentVariableW) GetEnvironmentVariableW = &::GetEnvironmentVariableW;
    decltype(&::GetFileAttributesExW) GetFileAttributesExW = &::GetFileAttributesExW;
    decltype(&::FindFirstFileW) FindFirstFileW = &::FindFirstFileW;
    decltype(&::FindClose) FindClose = &::FindClose;
    decltype(&::CreateFileW) CreateFileW = &::CreateFileW;
    decltype(&::GetFileInformationByHandle) GetFileInformationByHandle = &::GetFileInformationByHandle;
    decltype(&::GetEnvironmentStringsW) GetEnvironmentStringsW = &::GetEnvironmentStringsW;
    decltype(&::FreeEnvironmentStringsW) FreeEnvironmentStringsW = &::FreeEnvironmentStringsW;
    decltype(&::GetCurrentProcess) GetCurrentProcess = &::GetCurrentProcess;
    decltype(&::DuplicateHandle) DuplicateHandle = &::DuplicateHandle;
    decltype(&::CreateProcessW) CreateProcessW = &::CreateProcessW;
    decltype(&::WaitForSingleObject) WaitForSingleObject = &::WaitForSingleObject;
    decltype(&::GetExitCodeProcess) GetExitCodeProcess = &::GetExitCodeProcess;
    decltype(&::GetProcessTimes) GetProcessTimes = &::GetProcessTimes;
    decltype(&::CloseHandle) CloseHandle = &::CloseHandle;
    decltype(&::Sleep) Sleep = &::Sleep;

    // the process-start lock and the logger's lock
    decltype(&::AcquireSRWLockExclusive) AcquireSRWLockExclusive = &::AcquireSRWLockExclusive;
    decltype(&::ReleaseSRWLockExclusive) ReleaseSRWLockExclusive = &::ReleaseSRWLockExclusive;

    // the fatal log
    decltype(&::GetSystemTimeAsFileTime) GetSystemTimeAsFileTime = &::GetSystemTimeAsFileTime;
    decltype(&::GetTimeZoneInformation) GetTimeZoneInformation = &::GetTimeZoneInformation;
    decltype(&::FormatMessageW) FormatMessageW = &::FormatMessageW;
    decltype(&::WriteFile) WriteFile = &::WriteFile;
    decltype(&::WriteConsoleW) WriteConsoleW = &::WriteConsoleW;
};

SystemCalls& calls();

} // namespace launcher::win
