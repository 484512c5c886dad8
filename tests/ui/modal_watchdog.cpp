// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Linked into every widget test: a modal window that nobody answers fails
// the running test within seconds instead of hanging it until ctest gives up.
//
// A command that shows a modal window waits in that window's own event loop,
// where timers keep running. Tests answer the windows they expect within
// milliseconds (file_test::ModalCatcher, or a timer of their own); one still
// up after the grace below was not expected. It is recorded as a failure of
// the test that is running and rejected, so the command returns and the test
// runs on to its end.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Far longer than any intended answer takes, even on a loaded machine.
constexpr int kGraceMilliseconds = 2000;
constexpr int kLookMilliseconds = 100;

class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(QObject* parent) : QObject(parent)
    {
        m_timer.setInterval(kLookMilliseconds);
        connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::look);
        m_timer.start();
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_watched = nullptr;
            return;
        }
        if (modal != m_watched) {
            m_watched = modal;
            m_shown.start();
            return;
        }
        if (m_shown.elapsed() < kGraceMilliseconds)
            return;
        m_watched = nullptr;
        QString what = QStringLiteral("An unexpected modal window stayed open for %1 ms: %2 \"%3\"")
                           .arg(m_shown.elapsed())
                           .arg(QString::fromLatin1(modal->metaObject()->className()), modal->objectName());
        if (const auto* box = qobject_cast<QMessageBox*>(modal))
            what += QStringLiteral(": ") + box->text() + QLatin1Char(' ') + box->informativeText();
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    QTimer m_timer;
    QPointer<QWidget> m_watched;
    QElapsedTimer m_shown;
};

void startModalWatchdog()
{
    // Owned by the application, so it watches for the whole run.
    new ModalWatchdog(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startModalWatchdog)
