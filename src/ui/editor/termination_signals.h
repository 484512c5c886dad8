// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Ctrl-C in the terminal, a logout's SIGTERM, a closed terminal's SIGHUP:
// taken in the event loop, between two commands, instead of in whichever
// thread the system picks, so that they can never cut a save short.
//
// The program blocks these signals in every thread before it starts any
// (quelmar::blockTerminationSignals at the top of main); this object then
// reads them from a signalfd in the main thread.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    /// Whether the signals can be read; false when the system refused a signalfd.
    [[nodiscard]] bool isListening() const { return m_fd >= 0; }

signals:
    /// One of the blocked termination signals arrived.
    void received(int signal);

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
