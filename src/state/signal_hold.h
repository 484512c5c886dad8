// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Holding off the signals that end a program while a save writes.
#pragma once

#include <csignal>

namespace quelmar {

/// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT wait in the calling
/// thread instead of ending the program, so Ctrl-C, a closed terminal or a
/// logout cannot stop a save between its writes. When it goes, whatever
/// arrived meanwhile acts as usual.
///
/// The mask is per thread: a program with other threads blocks these signals
/// in every thread from the start (see blockTerminationSignals) and takes
/// them in one place of its own choosing.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t m_previous{};
};

/// The signals a SignalHold holds off.
[[nodiscard]] sigset_t terminationSignals();

/// Blocks the termination signals in the calling thread for good; threads
/// started afterwards inherit the block. For programs that read them from a
/// signalfd instead.
void blockTerminationSignals();

} // namespace quelmar
