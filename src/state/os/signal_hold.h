// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Holding off the signals that could end a program while a save writes.
#pragma once

#include <csignal>

namespace quelmar {

/// While it lives, every signal that can be blocked and that the system does
/// not raise for the program's own fault waits in the calling thread instead
/// of acting: Ctrl-C, a closed terminal, a logout, a kill, but also SIGUSR1,
/// SIGALRM, a CPU time limit (SIGXCPU) and any other signal whose default is
/// to end the program. So nothing but SIGKILL (which no program can block)
/// or a crash stops a save between its backup, its writes and its sync. When
/// it goes, whatever arrived meanwhile acts as usual.
///
/// The mask is per thread: a program with other threads blocks the
/// termination signals in every thread from the start (see
/// blockTerminationSignals) and takes them in one place of its own choosing.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t m_previous{};
};

/// The signals a SignalHold holds off: all but the ones the system raises for
/// a fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
/// SIGSYS), which blocking would turn into a hang or a silent end.
[[nodiscard]] sigset_t heldSignals();

/// SIGINT, SIGTERM, SIGHUP and SIGQUIT: the ones that end a program at a
/// user's request, which a program with a window reads in its event loop.
[[nodiscard]] sigset_t terminationSignals();

/// Blocks the termination signals in the calling thread for good; threads
/// started afterwards inherit the block. For programs that read them from a
/// signalfd instead.
void blockTerminationSignals();

} // namespace quelmar
