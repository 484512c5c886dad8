// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's main window: a tab strip over three stacked pages (one per
// party character, one for the current battle), the File and Help menus and
// the open-file dialog. The controls themselves hold the edited values; the
// load and save code finds them by object name ("txtHPL_0", "cboMagic2_15").
#pragma once

#include "state/formats/load_state.h"

#include <QMainWindow>

#include <array>

class AboutWindow;
class BattlePage;
class FileCommands;
class SaveStateDocument;
class CharacterPage;
class ContainerPane;
class HelpWindow;
class OpenFileDialog;
class QAction;
class RecentFiles;
class QTimer;
class TabStrip;

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;

    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override;

    [[nodiscard]] TabStrip* tabStrip() const { return m_tabStrip; }
    /// Page `index`: 0 and 1 are the characters' pages, 2 the Battle page.
    [[nodiscard]] ContainerPane* page(int index) const;
    /// The page of character 0 or 1.
    [[nodiscard]] CharacterPage* characterPage(int character) const;
    [[nodiscard]] BattlePage* battlePage() const { return m_battlePage; }
    [[nodiscard]] OpenFileDialog* openFileDialog() const { return m_openFileDialog; }

    /// Whether the item-storage switch is on, so that a save fills the storage.
    [[nodiscard]] bool itemStorageOn() const;

    /// The save state being edited: the last file that loaded. Empty before that.
    [[nodiscard]] QString currentFile() const;
    /// The open file's state beside the window: what was loaded, the watch on it.
    [[nodiscard]] SaveStateDocument* document() const { return m_document; }
    /// The File menu's commands on this window.
    [[nodiscard]] FileCommands* fileCommands() const { return m_fileCommands; }

    /// Ends the program at once, for a termination signal: a logout or a
    /// kill cannot wait for an answer. Unsaved edits are kept first (see
    /// kept_edits.h) and offered back when the file is next opened. Returns
    /// the exit status the program then ends with, 128 + `signal`.
    int endForSignal(int signal);

    /// FileCommands::openFile, saveFile and saveFileAs, on this window.
    bool openFile(const QString& path);
    bool saveFile();
    bool saveFileAs(const QString& path);

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onFileExit();
    void onHelpHelp();
    void onHelpAbout();

private:
    void createPages(QWidget* central);
    void createMenus();
    void chainFocusOrder();
    void connectHandlers();
    void centreOnScreen();

    void onTabChosen();
    void onScrollBarMoved(int index);
    void onMagicOrSpeedChanged(int character, bool magic);
    void onItemStorageClicked();

    [[nodiscard]] bool takesTabFocus(const QWidget* widget) const;
    void keepFocusOnShownPage();

    void showLoaded(const quelmar::LoadResult& loaded);
    /// File > Open Recent: asks about unsaved edits and opens `path`; a
    /// file that is gone is said so and taken off the list.
    void openRecentFile(const QString& path);
    void updateTitle();
    void updateModified();
    void onFileChangedOnDisk(const quelmar::LoadResult& now);
    void noteSaved(const QString& note);
    /// Brings a field's control to the user: its page to the front, the
    /// keyboard focus on it (a spell slot scrolls into view as it takes it).
    void showField(const quelmar::Field& field);

    TabStrip* m_tabStrip = nullptr;
    std::array<CharacterPage*, 2> m_characterPages{};
    BattlePage* m_battlePage = nullptr;
    OpenFileDialog* m_openFileDialog = nullptr;
    AboutWindow* m_aboutWindow = nullptr;
    HelpWindow* m_helpWindow = nullptr;
    SaveStateDocument* m_document = nullptr;
    FileCommands* m_fileCommands = nullptr;
    RecentFiles* m_recentFiles = nullptr;
    // While values are being put into the controls, their change signals
    // are not edits of the user's.
    bool m_showingValues = false;
    // A short "(saved)" in the title after a save, or what a restore did,
    // gone with the next edit.
    QString m_savedNote;
    QTimer* m_savedNoteTimer = nullptr;
    bool m_placed = false;
};
