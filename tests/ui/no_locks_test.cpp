// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A save state on a file system that keeps no locks (a network mount
// without its lock service) is still saved, and the title says it was saved
// without a lock. This program runs with a library preloaded that makes the
// file systems below QUELMAR_NO_LOCKS_UNDER refuse every lock.
#include "file_test_support.h"

#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace editor_test;
using namespace file_test;

class NoLocksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
        QVERIFY(qputenv("QUELMAR_NO_LOCKS_UNDER", QFile::encodeName(QFileInfo(m_dir.path()).canonicalFilePath())));
    }

    void savingSaysTheFileWasNotLocked()
    {
        const QString sample = m_dir.filePath(QStringLiteral("sample.zst"));
        quelmar::fixture::writeSampleState(local(sample));
        // Without the preloaded library this test would prove nothing.
        const int fd = ::open(local(sample).c_str(), O_RDWR | O_CLOEXEC);
        QVERIFY(fd >= 0);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        const int locked = ::fcntl(fd, F_OFD_SETLK, &lock);
        const int error = errno;
        ::close(fd);
        QVERIFY2(locked == -1 && error == ENOLCK, "the library that refuses locks is not preloaded");

        const std::unique_ptr<EditorWindow> window = shownWindow();
        QVERIFY(window->openFile(sample));
        setFieldText(window.get(), QStringLiteral("txtLevel_0"), QStringLiteral("43"));
        ModalCatcher catcher;
        QVERIFY2(window->saveFile(), qPrintable(catcher.describe()));

        QVERIFY2(catcher.seen().isEmpty(), qPrintable(catcher.describe()));
        QCOMPARE(shownTitle(window.get()),
                 QStringLiteral("Quelmar Save State Editor v1.0 - sample.zst (saved without a lock: the file "
                                "system keeps none)"));
        QCOMPARE(quelmar::fixture::readBytes(local(sample))[10709], std::uint8_t{43});
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(NoLocksTest)
#include "no_locks_test.moc"
