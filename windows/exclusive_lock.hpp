#pragma once
// A process-wide lock held for writing while an owner of it lives. It is
// taken and released through the table of system calls, so that a test can
// see where, and that each way out releases it.

#include "windows/system_calls.hpp"

namespace launcher::win {

class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { calls().AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { calls().ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& lock_;
};

} // namespace launcher::win
