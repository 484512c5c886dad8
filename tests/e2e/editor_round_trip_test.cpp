// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The built editor in a real X window, driven as a user would drive it: File
// > Open through the dialog, a click on the "Character 2" tab, a new HP typed
// into its box, "Max Exp. Points" ticked, Ctrl+S, one more edit left unsaved,
// and File > Exit from the menu; and the two questions a save can ask, about
// a typo in a number box and about a file the emulator saved meanwhile.
// Clicks can miss without a word, so what happened is judged from the save
// state's bytes alone.
#include "editor_points.h"
#include "sample_state.h"
#include "state/game/field_map.h"
#include "x_session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// What ctest takes for "skipped" (SKIP_RETURN_CODE).
constexpr int kSkippedExitCode = 77;

const QString kEditorTitle = QStringLiteral("^Quelmar Save State Editor v1\\.0");
// A question over the editor carries the bare program name; the editor's own
// title goes on with the file's.
const QString kQuestionTitle = QStringLiteral("^Quelmar Save State Editor v1\\.0$");
// Qt's own open-file dialog, titled after the command.
const QString kOpenDialogTitle = QStringLiteral("^Open$");
const QString kStateName = QStringLiteral("slot.zst");

constexpr std::uint32_t kSavedHp = 4321;
constexpr std::uint32_t kMaxExperience = 9'999'999;

void store(std::vector<std::uint8_t>& bytes, const quelmar::Field& field, std::uint32_t value)
{
    for (int i = 0; i < field.size; ++i)
        bytes[static_cast<std::size_t>(field.offset() + i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

QString fieldAt(std::size_t offset)
{
    for (const quelmar::Field& field : quelmar::fieldTable()) {
        if (static_cast<std::int64_t>(offset) >= field.offset()
            && static_cast<std::int64_t>(offset) < field.offset() + field.size)
            return QString::fromStdString(field.label);
    }
    return QStringLiteral("outside every field");
}

// The first few bytes that differ, each with its field, for a failure
// message that says what the editor wrote where.
QString differences(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("the file is %1 bytes long, not %2").arg(actual.size()).arg(expected.size());
    QStringList lines;
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < expected.size(); ++offset) {
        if (expected[offset] == actual[offset])
            continue;
        if (++count <= 12)
            lines << QStringLiteral("offset %1 (%2): %3, expected %4")
                         .arg(offset)
                         .arg(fieldAt(offset))
                         .arg(actual[offset], 2, 16, QLatin1Char('0'))
                         .arg(expected[offset], 2, 16, QLatin1Char('0'));
    }
    if (count > 12)
        lines << QStringLiteral("... %1 bytes differ in all").arg(count);
    return lines.join(QLatin1Char('\n'));
}

// Polls `condition` until it holds or the step's bound has passed. Unlike
// QTRY_VERIFY it gives up at the bound, without waiting as long again to
// report how long the wait would have needed.
template <typename Condition>
bool becomesTrue(Condition condition)
{
    constexpr int kPollIntervalMs = 50;
    const QDeadlineTimer deadline(kStepBound);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(kPollIntervalMs);
    }
    return true;
}

std::vector<std::uint8_t> fileBytes(const QString& path)
{
    try {
        return quelmar::fixture::readBytes(path.toStdString());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// A step of the session that failed says why.
#define SESSION_STEP(step) QVERIFY2((step), qPrintable(m_session->errorString()))

class EditorRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editSaveAndQuitThroughTheWindow();
    void opensTheFileNamedOnTheCommandLine();
    void aSignalEndsItPromptlyAndKeepsUnsavedEdits_data();
    void aSignalEndsItPromptlyAndKeepsUnsavedEdits();
    void aTypoIsAskedAboutAndCancelWritesNothing();
    void theEmulatorsNewerValuesStayWhenOnlyMyChangesAreWritten();

private:
    std::optional<QString> openAndTypeIntoHp(const QString& statePath, const QString& text);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<XSession> m_session;
    QProcess* m_editor = nullptr;
};

void EditorRoundTripTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quelmar-e2e-XXXXXX"));
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
    m_session = std::make_unique<XSession>();
    SESSION_STEP(m_session->start(m_folder->filePath(QStringLiteral("session"))));
}

void EditorRoundTripTest::cleanup()
{
    if (QTest::currentTestFailed() && m_editor) {
        if (const QString output = QString::fromLocal8Bit(m_editor->readAll()).trimmed(); !output.isEmpty())
            qInfo().noquote() << "The editor's output:\n" << output;
    }
    // The session stops the editor and the server before the folder goes.
    m_editor = nullptr;
    m_session.reset();
    m_folder.reset();
}

void EditorRoundTripTest::editSaveAndQuitThroughTheWindow()
{
    const QString statePath = m_folder->filePath(kStateName);
    quelmar::fixture::writeSampleState(statePath.toStdString());

    std::vector<std::uint8_t> expected = quelmar::fixture::sampleStateBytes();
    store(expected, *quelmar::findFieldByName("char2.hp_left"), kSavedHp);
    store(expected, *quelmar::findFieldByControl("chkExp", 1), kMaxExperience);

    // Started in the folder of the state, which the dialog then shows first.
    m_editor = m_session->launch(QStringLiteral(QUELMAR_EDITOR), {}, m_folder->path());
    SESSION_STEP(m_editor);
    const std::optional<QString> window = m_session->waitForWindow(kEditorTitle);
    SESSION_STEP(window);
    const std::optional<QRect> geometry = m_session->windowGeometry(*window);
    SESSION_STEP(geometry);
    const EditorPoints points(geometry->size());

    // No window manager hands out the focus, so the user's first click does.
    SESSION_STEP(m_session->click(*window, points.emptySpot()));
    SESSION_STEP(m_session->focus(*window));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+o")}));
    const std::optional<QString> dialog = m_session->waitForWindow(kOpenDialogTitle);
    SESSION_STEP(dialog);
    SESSION_STEP(m_session->focus(*dialog));
    // The file-name box has the focus; a whole path there opens that file.
    SESSION_STEP(m_session->type(statePath));
    SESSION_STEP(m_session->keys({QStringLiteral("Return")}));
    // The title names the file once it has loaded.
    QVERIFY2(becomesTrue([&] { return m_session->windowTitle(*window).value_or(QString()).endsWith(kStateName); }),
             qPrintable(QStringLiteral("the editor did not load %1; its title is \"%2\"")
                            .arg(statePath, m_session->windowTitle(*window).value_or(QString()))));

    // The focus does not come back by itself when the dialog closes: these
    // clicks give it back, as they would for a user.
    SESSION_STEP(m_session->click(*window, points.characterTwoTab()));
    SESSION_STEP(m_session->click(*window, points.hpLeftBox()));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+a")}));
    SESSION_STEP(m_session->type(QString::number(kSavedHp)));
    SESSION_STEP(m_session->click(*window, points.maxExperienceBox()));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+s")}));
    QVERIFY2(becomesTrue([&] { return fileBytes(statePath) == expected; }),
             qPrintable(QStringLiteral("after Ctrl+S the file is not as expected:\n%1")
                            .arg(differences(expected, fileBytes(statePath)))));

    // An edit after the save, then File > Exit: the program asks about the
    // unsaved edit; told to discard it, it quits, and the edit must not
    // reach the file.
    SESSION_STEP(m_session->click(*window, points.hpLeftBox()));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+a")}));
    SESSION_STEP(m_session->type(QStringLiteral("999")));
    SESSION_STEP(m_session->keys({QStringLiteral("alt+f"), QStringLiteral("e")}));
    const std::optional<QString> question = m_session->waitForWindow(kQuestionTitle);
    SESSION_STEP(question);
    SESSION_STEP(m_session->focus(*question));
    SESSION_STEP(m_session->keys({QStringLiteral("alt+d")}));
    QVERIFY2(m_editor->waitForFinished(static_cast<int>(kStepBound.count())),
             "File > Exit did not end the editor");
    QCOMPARE(m_editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_editor->exitCode(), 0);
    const std::vector<std::uint8_t> saved = fileBytes(statePath);
    QVERIFY2(saved == expected, qPrintable(differences(expected, saved)));
}

// A file manager starts the editor with the save state to open; it loads as
// File > Open would, and the title says which file Save will write.
void EditorRoundTripTest::opensTheFileNamedOnTheCommandLine()
{
    const QString statePath = m_folder->filePath(kStateName);
    quelmar::fixture::writeSampleState(statePath.toStdString());

    m_editor = m_session->launch(QStringLiteral(QUELMAR_EDITOR), {statePath}, m_folder->path());
    SESSION_STEP(m_editor);
    const std::optional<QString> window = m_session->waitForWindow(kEditorTitle);
    SESSION_STEP(window);
    QVERIFY2(becomesTrue([&] { return m_session->windowTitle(*window).value_or(QString()).endsWith(kStateName); }),
             qPrintable(QStringLiteral("the editor did not open %1; its title is \"%2\"")
                            .arg(statePath, m_session->windowTitle(*window).value_or(QString()))));

    const std::optional<QRect> geometry = m_session->windowGeometry(*window);
    SESSION_STEP(geometry);
    SESSION_STEP(m_session->click(*window, EditorPoints(geometry->size()).emptySpot()));
    SESSION_STEP(m_session->keys({QStringLiteral("alt+f"), QStringLiteral("e")}));
    QVERIFY2(m_editor->waitForFinished(static_cast<int>(kStepBound.count())), "File > Exit did not end the editor");
    QCOMPARE(m_editor->exitCode(), 0);
    QVERIFY(fileBytes(statePath) == quelmar::fixture::sampleStateBytes());
}

void EditorRoundTripTest::aSignalEndsItPromptlyAndKeepsUnsavedEdits_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, a logout or shutdown") << SIGTERM;
    QTest::newRow("SIGHUP, a closed terminal") << SIGHUP;
    QTest::newRow("SIGINT, Ctrl-C") << SIGINT;
}

// A logout, a shutdown or a kill cannot wait for an answer: with an edit
// unsaved the editor still ends within a second, writes nothing into the
// save state, and keeps the edit, which the next start offers back when
// the file opens again.
void EditorRoundTripTest::aSignalEndsItPromptlyAndKeepsUnsavedEdits()
{
    QFETCH(int, signal);
    const QString statePath = m_folder->filePath(kStateName);
    quelmar::fixture::writeSampleState(statePath.toStdString());
    const QString keptFolder = m_folder->filePath(QStringLiteral("session/state/quelmar-editor/unsaved"));

    m_editor = m_session->launch(QStringLiteral(QUELMAR_EDITOR), {statePath}, m_folder->path());
    SESSION_STEP(m_editor);
    const std::optional<QString> window = m_session->waitForWindow(kEditorTitle);
    SESSION_STEP(window);
    QVERIFY(becomesTrue([&] { return m_session->windowTitle(*window).value_or(QString()).endsWith(kStateName); }));
    const std::optional<QRect> geometry = m_session->windowGeometry(*window);
    SESSION_STEP(geometry);
    const EditorPoints points(geometry->size());
    SESSION_STEP(m_session->click(*window, points.emptySpot()));
    SESSION_STEP(m_session->click(*window, points.hpLeftBox()));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+a")}));
    SESSION_STEP(m_session->type(QString::number(kSavedHp)));
    QVERIFY2(becomesTrue([&] { return m_session->windowTitle(*window).value_or(QString()).endsWith(kStateName + QLatin1Char('*')); }),
             "the edit did not mark the window as holding unsaved changes");

    QElapsedTimer ended;
    ended.start();
    QCOMPARE(::kill(static_cast<pid_t>(m_editor->processId()), signal), 0);
    QVERIFY2(m_editor->waitForFinished(1000), "the editor was still running a second after the signal");
    qInfo("ended %lld ms after the signal", static_cast<long long>(ended.elapsed()));
    QCOMPARE(m_editor->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_editor->exitCode(), 128 + signal);
    QVERIFY(fileBytes(statePath) == quelmar::fixture::sampleStateBytes());
    QCOMPARE(QDir(keptFolder).entryList(QDir::Files).size(), 1);

    // Started again on the same file, the editor offers the edit back; restored
    // and saved, it reaches the file.
    m_editor = m_session->launch(QStringLiteral(QUELMAR_EDITOR), {statePath}, m_folder->path());
    SESSION_STEP(m_editor);
    // The question is the first window of this start: nothing hands it the
    // focus before the keys, unless the user clicks it (a slow start loses
    // them otherwise).
    const std::optional<QString> question = m_session->waitForWindow(kQuestionTitle);
    SESSION_STEP(question);
    SESSION_STEP(m_session->focus(*question));
    SESSION_STEP(m_session->keys({QStringLiteral("alt+r")}));
    const std::optional<QString> again = m_session->waitForWindow(kEditorTitle + QStringLiteral(".*\\*$"));
    SESSION_STEP(again);
    SESSION_STEP(m_session->click(*again, points.emptySpot()));
    SESSION_STEP(m_session->focus(*again));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+s")}));
    std::vector<std::uint8_t> expected = quelmar::fixture::sampleStateBytes();
    store(expected, *quelmar::findFieldByName("char1.hp_left"), kSavedHp);
    QVERIFY2(becomesTrue([&] { return fileBytes(statePath) == expected; }),
             qPrintable(differences(expected, fileBytes(statePath))));
    QCOMPARE(QDir(keptFolder).entryList(QDir::Files).size(), 0);
}

// Opens the sample state named on the command line and types `text` into
// Character 1's left HP box; the window it leaves, or nothing on failure.
std::optional<QString> EditorRoundTripTest::openAndTypeIntoHp(const QString& statePath, const QString& text)
{
    quelmar::fixture::writeSampleState(statePath.toStdString());
    m_editor = m_session->launch(QStringLiteral(QUELMAR_EDITOR), {statePath}, m_folder->path());
    if (!m_editor)
        return std::nullopt;
    const std::optional<QString> window = m_session->waitForWindow(kEditorTitle);
    if (!window || !becomesTrue([&] { return m_session->windowTitle(*window).value_or(QString()).endsWith(kStateName); }))
        return std::nullopt;
    const std::optional<QRect> geometry = m_session->windowGeometry(*window);
    if (!geometry)
        return std::nullopt;
    const EditorPoints points(geometry->size());
    if (!m_session->click(*window, points.emptySpot()) || !m_session->click(*window, points.hpLeftBox()) ||
        !m_session->keys({QStringLiteral("ctrl+a")}) || !m_session->type(text))
        return std::nullopt;
    if (!becomesTrue([&] { return m_session->windowTitle(*window).value_or(QString()).endsWith(kStateName + QLatin1Char('*')); }))
        return std::nullopt;
    return window;
}

// "abc" in a number box would be stored as 0: Ctrl+S asks first, and the
// question's default, Cancel, writes nothing; asked again, Save Anyway stores
// the 0 the question named.
void EditorRoundTripTest::aTypoIsAskedAboutAndCancelWritesNothing()
{
    const QString statePath = m_folder->filePath(kStateName);
    const std::optional<QString> window = openAndTypeIntoHp(statePath, QStringLiteral("abc"));
    SESSION_STEP(window);
    const EditorPoints points(m_session->windowGeometry(*window).value_or(QRect()).size());

    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+s")}));
    std::optional<QString> question = m_session->waitForWindow(kQuestionTitle);
    SESSION_STEP(question);
    SESSION_STEP(m_session->focus(*question));
    SESSION_STEP(m_session->keys({QStringLiteral("Return")}));

    // Asked again, which also shows the first answer saved nothing: the
    // editor handles the second Ctrl+S only after the first has ended.
    SESSION_STEP(m_session->click(*window, points.emptySpot()));
    SESSION_STEP(m_session->focus(*window));
    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+s")}));
    question = m_session->waitForWindow(kQuestionTitle);
    SESSION_STEP(question);
    QVERIFY2(fileBytes(statePath) == quelmar::fixture::sampleStateBytes(),
             qPrintable(differences(quelmar::fixture::sampleStateBytes(), fileBytes(statePath))));
    SESSION_STEP(m_session->focus(*question));
    SESSION_STEP(m_session->keys({QStringLiteral("alt+s")}));
    std::vector<std::uint8_t> expected = quelmar::fixture::sampleStateBytes();
    store(expected, *quelmar::findFieldByName("char1.hp_left"), 0);
    QVERIFY2(becomesTrue([&] { return fileBytes(statePath) == expected; }),
             qPrintable(differences(expected, fileBytes(statePath))));
}

// The emulator saves the slot with new gold while the player edits HP: the
// question's default writes only the HP onto the emulator's file, and the
// newer gold stays.
void EditorRoundTripTest::theEmulatorsNewerValuesStayWhenOnlyMyChangesAreWritten()
{
    const QString statePath = m_folder->filePath(kStateName);
    const std::optional<QString> window = openAndTypeIntoHp(statePath, QString::number(kSavedHp));
    SESSION_STEP(window);

    std::vector<std::uint8_t> emulatorsSave = quelmar::fixture::sampleStateBytes();
    store(emulatorsSave, *quelmar::findFieldByName("gold"), 54321);
    quelmar::fixture::writeBytes(statePath.toStdString(), emulatorsSave);

    SESSION_STEP(m_session->keys({QStringLiteral("ctrl+s")}));
    const std::optional<QString> question = m_session->waitForWindow(kQuestionTitle);
    SESSION_STEP(question);
    SESSION_STEP(m_session->focus(*question));
    SESSION_STEP(m_session->keys({QStringLiteral("Return")}));
    std::vector<std::uint8_t> expected = emulatorsSave;
    store(expected, *quelmar::findFieldByName("char1.hp_left"), kSavedHp);
    QVERIFY2(becomesTrue([&] { return fileBytes(statePath) == expected; }),
             qPrintable(differences(expected, fileBytes(statePath))));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (const QStringList missing = XSession::missingTools(); !missing.isEmpty()) {
        const QByteArray tools = missing.join(QStringLiteral(", ")).toLocal8Bit();
        // On CI the tools are installed with the rest of the test packages,
        // so their absence there is a broken set-up, not a reason to skip.
        if (qEnvironmentVariable("CI") == QLatin1String("true")) {
            std::fprintf(stderr, "FAIL: %s not found; CI installs them from scripts/packages/test.txt\n",
                         tools.constData());
            return 1;
        }
        std::printf("SKIPPED: %s not found; install the packages xvfb and xdotool to run this test\n",
                    tools.constData());
        return kSkippedExitCode;
    }
    EditorRoundTripTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "editor_round_trip_test.moc"
