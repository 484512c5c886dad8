// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Helpers for the widget tests of opening, saving and the menu commands:
// answering the modal windows a command opens, taking a picture of every
// control's state, and comparing files byte by byte.
#pragma once

#include "editor_test_support.h"
#include "sample_state.h"

#include "state/game/field_map.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

namespace file_test {

/// What a modal window looked like when it came up.
struct SeenModal {
    QPointer<QWidget> widget;
    QString className;
    QString objectName;
    QString text;            ///< a message box's text
    QString informativeText; ///< a message box's informative text
    bool modal = false;
    bool busyPointer = false; ///< whether the busy pointer was still up over it
};

/// Answers the modal windows that come up while it lives. A command that
/// shows one waits in the window's own event loop, so the catcher looks for
/// it from a timer that keeps running inside that loop, notes what it shows
/// and hands it to the next answer, which must close it. Without answers
/// left, a dialog is rejected.
class ModalCatcher : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalCatcher(std::vector<Answer> answers = {}) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &ModalCatcher::poll);
        m_timer.start();
    }

    [[nodiscard]] const QList<SeenModal>& seen() const { return m_seen; }

    /// Whether exactly one modal window came up and it was a message box;
    /// if so, what it showed goes to `box`.
    [[nodiscard]] bool oneMessageBox(SeenModal* box) const
    {
        if (m_seen.size() != 1 || m_seen.front().objectName != QLatin1String("messageBox"))
            return false;
        *box = m_seen.front();
        return true;
    }

    /// Every modal window seen, for failure messages.
    [[nodiscard]] QString describe() const
    {
        QStringList lines;
        for (const SeenModal& modal : m_seen)
            lines << modal.className + QLatin1Char(' ') + modal.objectName + QLatin1String(": ") + modal.text;
        return QStringLiteral("%1 modal window(s): %2").arg(m_seen.size()).arg(lines.join(QLatin1String("; ")));
    }

    static void reject(QWidget* widget)
    {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        SeenModal seen;
        seen.widget = modal;
        seen.className = QString::fromLatin1(modal->metaObject()->className());
        seen.objectName = modal->objectName();
        seen.modal = modal->isModal();
        seen.busyPointer = QGuiApplication::overrideCursor() != nullptr;
        if (const auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.text = box->text();
            seen.informativeText = box->informativeText();
        }
        m_seen << seen;
        const Answer answer = m_next < m_answers.size() ? m_answers[m_next++] : Answer(&ModalCatcher::reject);
        answer(modal);
    }

    QTimer m_timer;
    std::vector<Answer> m_answers;
    std::size_t m_next = 0;
    QList<SeenModal> m_seen;
};

/// An answer that clicks a button of that object name ("overwriteButton");
/// with no name, or no such button, the window is rejected.
inline ModalCatcher::Answer clickButton(const QString& name)
{
    return [name](QWidget* modal) {
        auto* button = name.isEmpty() ? nullptr : modal->findChild<QAbstractButton*>(name);
        if (button)
            button->click();
        else
            ModalCatcher::reject(modal);
    };
}

/// An answer that clicks a standard button of a message box (Save, Discard, Cancel).
inline ModalCatcher::Answer clickStandard(QMessageBox::StandardButton which)
{
    return [which](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && box->button(which))
            box->button(which)->click();
        else
            ModalCatcher::reject(modal);
    };
}

/// An answer that chooses a file in a file dialog, as a user would by typing
/// its name, and confirms it.
inline ModalCatcher::Answer choose(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            ModalCatcher::reject(modal);
            return;
        }
        dialog->selectFile(path);
        // selectFile() leaves the file-name box alone while the box has the
        // focus, and whether it has it yet depends on how soon the dialog
        // became active (later on a first run, while caches are built): the
        // path is typed into the box, as a user would.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        // QFileDialog hides accept(); through QDialog it still checks the choice.
        static_cast<QDialog*>(dialog)->accept();
    };
}

/// Notes the request to quit that the application receives as an event.
class QuitWatcher : public QObject {
public:
    QuitWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    [[nodiscard]] bool requested() const { return m_requested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            m_requested = true;
        return false;
    }

private:
    bool m_requested = false;
};

/// Saves keep backups in the user's data folder: each test program keeps
/// them in a folder of its own, removed when it ends, never the real one.
class PrivateDataHome {
public:
    PrivateDataHome() { qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path())); }
    [[nodiscard]] QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

inline const PrivateDataHome privateDataHome;

/// Everything the user can see or set in the window, by object name, plus
/// the title and the current file: what a failed command must leave alone.
using Snapshot = std::map<QString, QString>;

inline Snapshot snapshot(const EditorWindow* window)
{
    Snapshot shot;
    shot[QStringLiteral("(title)")] = window->windowTitle();
    shot[QStringLiteral("(current file)")] = window->currentFile();
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QString state;
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            state = QStringLiteral("text=%1").arg(edit->text());
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            state = QStringLiteral("text=%1 index=%2").arg(combo->currentText()).arg(combo->currentIndex());
        else if (const auto* check = qobject_cast<const QCheckBox*>(widget))
            state = QStringLiteral("check=%1").arg(check->checkState());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            state = QStringLiteral("caption=%1").arg(button->text());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            state = QStringLiteral("tab=%1").arg(tabs->currentIndex());
        else if (const auto* bar = qobject_cast<const QScrollBar*>(widget))
            state = QStringLiteral("value=%1").arg(bar->value());
        state += QStringLiteral(" at=%1,%2 enabled=%3").arg(widget->x()).arg(widget->y()).arg(widget->isEnabled());
        // Whatever a control remembers on the side, such as a slot's loaded code.
        for (const QByteArray& property : widget->dynamicPropertyNames())
            state += QStringLiteral(" %1=%2").arg(QString::fromLatin1(property), widget->property(property).toString());
        shot[name] = state;
    }
    return shot;
}

/// The entries that differ between two snapshots, one line each.
inline QStringList differences(const Snapshot& before, const Snapshot& after)
{
    QStringList lines;
    for (const auto& [name, state] : before) {
        const auto found = after.find(name);
        const QString now = found == after.end() ? QStringLiteral("(gone)") : found->second;
        if (now != state)
            lines << QStringLiteral("%1: %2 -> %3").arg(name, state, now);
    }
    return lines;
}

/// A path as the system's file functions take it.
// Removes everything in a folder, links, FIFOs and sub-folders included, so
// that what one case leaves behind cannot leak into the next.
inline void emptyFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        const QString path = dir.filePath(name);
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
}

inline std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

/// 0-based offsets at which two files differ, the longer file's tail counted too.
inline std::vector<std::size_t> changedOffsets(const std::vector<std::uint8_t>& before,
                                               const std::vector<std::uint8_t>& after)
{
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i >= before.size() || i >= after.size() || before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}

inline QString offsetList(const std::vector<std::size_t>& offsets)
{
    QStringList list;
    for (std::size_t offset : offsets)
        list << QString::number(offset + 1);
    return QStringLiteral("positions ") + list.join(QLatin1Char(' '));
}

/// The field a control shows, by the control's object name ("txtHPL_1").
inline const quelmar::Field* fieldShownBy(const QString& objectName)
{
    for (const quelmar::Field* field : quelmar::loadOrder()) {
        if (QString::fromStdString(field->objectName()) == objectName)
            return field;
    }
    qFatal("no field is shown by %s", qPrintable(objectName));
    return nullptr;
}

/// The text of a field's control: a text box's text or a spell slot's edit text.
inline QString fieldText(const QWidget* window, const QString& objectName)
{
    if (const auto* box = window->findChild<QComboBox*>(objectName))
        return box->currentText();
    return window->findChild<QLineEdit*>(objectName)->text();
}

/// Puts text into a field's control the way the program itself would set it.
inline void setFieldText(const QWidget* window, const QString& objectName, const QString& text)
{
    if (auto* box = window->findChild<QComboBox*>(objectName))
        box->setEditText(text);
    else
        window->findChild<QLineEdit*>(objectName)->setText(text);
}

/// The unsigned little-endian number a field's bytes hold in a file image.
inline std::uint32_t storedNumber(const std::vector<std::uint8_t>& bytes, const quelmar::Field& field)
{
    std::uint32_t value = 0;
    for (int i = field.size; i-- > 0;)
        value = value << 8 | bytes.at(static_cast<std::size_t>(field.offset() + i));
    return value;
}

/// A menu command of the window, by the entry's object name.
inline QAction* menuAction(const EditorWindow* window, const char* name)
{
    auto* action = window->findChild<QAction*>(QLatin1String(name));
    if (!action)
        qFatal("no menu entry called %s", name);
    return action;
}

} // namespace file_test
