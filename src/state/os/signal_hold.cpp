// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "signal_hold.h"

#include <initializer_list>
#include <pthread.h>

namespace quelmar {

sigset_t heldSignals()
{
    sigset_t signals;
    sigfillset(&signals);
    // Raised by the program's own fault: blocked, the kernel kills it anyway
    // (or, for SIGTRAP, a debugger would stop seeing it).
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
        sigdelset(&signals, fault);
    return signals;
}

sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&signals, signal);
    return signals;
}

SignalHold::SignalHold()
{
    // SIGKILL and SIGSTOP are in the set too; the system leaves them out.
    const sigset_t signals = heldSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &m_previous);
}

SignalHold::~SignalHold()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void blockTerminationSignals()
{
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace quelmar
