// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor_window.h"

#include "battle_page.h"
#include "character_page.h"
#include "field_accessibility.h"
#include "field_controls.h"
#include "file_commands.h"
#include "item_storage_caption.h"
#include "limited_line_edit.h"
#include "message_box.h"
#include "open_file_dialog.h"
#include "page_shortcuts.h"
#include "pane_accessibility.h"
#include "recent_files.h"
#include "reversible_scroll_bar.h"
#include "save_state_document.h"
#include "spell_list_model.h"
#include "spell_pane.h"
#include "state/formats/zsnes_state.h"
#include "state/game/number_text.h"
#include "state_file_places.h"
#include "tab_strip.h"
#include "twips.h"
#include "ui/about/about_window.h"
#include "ui/help/help_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kClientWidth = 4305;
constexpr int kClientHeight = 4200;
constexpr int kStripLeft = 120;
constexpr int kStripTop = 120;
constexpr int kStripWidth = 4095;
constexpr int kStripHeight = 3975;
// Pixels left between the row of tabs and the pages, inside the frame.
constexpr int kTabRowMargin = 4;
constexpr int kShownPageLeft = 240;
constexpr int kPutAwayPageLeft = -20000;
constexpr int kPageTop = 480;
constexpr int kPageWidth = 3855;
constexpr int kPageHeight = 3495;
constexpr int kLargestByte = 255;

const QString kCaption = QStringLiteral("Quelmar Save State Editor v1.0");

// How long the title says "(saved)" after a save, or what a restore did,
// unless an edit comes first.
constexpr int kSavedNoteMilliseconds = 4000;

// The save-state files a drop may carry: exactly one local file.
QString droppedFile(const QMimeData* data)
{
    if (!data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

// The maker's logo in the sizes a window icon is drawn at (title bar, task
// bar, window switcher); the 32-pixel one is the icon proper. Every size is
// decoded and sent to the window system before the window shows, so the
// 256-pixel artwork, which would take most of that time, is left to the
// installed icon theme, where desktops look for large icons.
const char* const kIconPaths[] = {":/quelmar/logo-16.png", ":/quelmar/logo.png", ":/quelmar/logo-48.png",
                                  ":/quelmar/logo-64.png"};

// The layout is tiny (287 x 280 pixels), so its font is chosen to fit it: a
// narrow face at a fixed pixel size, the same on any screen resolution.
QFont controlFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    return font;
}

// Magic and speed are single bytes in the save state: a larger number,
// typed or loaded, is held to the largest byte at once.
void holdToLargestByte(QLineEdit* box)
{
    if (quelmar::leadingNumberValue(box->text().toStdString()) > kLargestByte)
        box->setText(QString::number(kLargestByte));
}

} // namespace

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(kCaption);
    QIcon icon;
    for (const char* path : kIconPaths) {
        if (QFile::exists(QLatin1String(path)))
            icon.addFile(QLatin1String(path));
    }
    if (!icon.isNull())
        setWindowIcon(icon);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("clientArea"));
    central->setFont(controlFont());
    central->setFixedSize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    setCentralWidget(central);

    createPages(central);

    m_openFileDialog = new OpenFileDialog(this);
    m_openFileDialog->setObjectName(QStringLiteral("OSdlg"));
    m_openFileDialog->setFilter(QStringLiteral("Zsnes Saved State Files (*.zs*)|*.zs*|"));
    m_openFileDialog->setMoreNameFilters(stateFileNameFilters());
    // "All supported save states": a player need not know which emulator
    // names its states how to see them the first time.
    m_openFileDialog->setStartingNameFilter(stateFileNameFilters().constFirst());

    m_document = new SaveStateDocument(this);
    connect(m_document, &SaveStateDocument::fileChangedOnDisk, this, &EditorWindow::onFileChangedOnDisk);
    connect(m_document, &SaveStateDocument::loadedBytesChanged, this, &EditorWindow::updateModified);
    m_fileCommands = new FileCommands(this, m_document, m_openFileDialog);
    connect(m_fileCommands, &FileCommands::loaded, this, &EditorWindow::showLoaded);
    connect(m_fileCommands, &FileCommands::fileSwitched, this, &EditorWindow::updateTitle);
    connect(m_fileCommands, &FileCommands::saved, this, &EditorWindow::noteSaved);
    connect(m_fileCommands, &FileCommands::fieldRefused, this, &EditorWindow::showField);
    connect(m_fileCommands, &FileCommands::keptEditsRestored, this, &EditorWindow::updateModified);
    createMenus();
    m_savedNoteTimer = new QTimer(this);
    m_savedNoteTimer->setSingleShot(true);
    m_savedNoteTimer->setInterval(kSavedNoteMilliseconds);
    connect(m_savedNoteTimer, &QTimer::timeout, this, [this] {
        m_savedNote.clear();
        updateTitle();
    });
    setAcceptDrops(true);

    chainFocusOrder();
    connectHandlers();
    addPageShortcuts(this, m_tabStrip);
    new FieldAccessibility(this);

    // Nothing in the window moves with its size, so the frame is fixed.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_tabStrip->setFocus();
    centreOnScreen();
}

EditorWindow::~EditorWindow() = default;

ContainerPane* EditorWindow::page(int index) const
{
    if (index == 2)
        return m_battlePage;
    return characterPage(index);
}

CharacterPage* EditorWindow::characterPage(int character) const
{
    if (character < 0 || character >= static_cast<int>(m_characterPages.size()))
        return nullptr;
    return m_characterPages[static_cast<std::size_t>(character)];
}

bool EditorWindow::itemStorageOn() const
{
    return isItemStorageOn(m_battlePage->itemStorageButton()->text());
}

void EditorWindow::createPages(QWidget* central)
{
    // Before any pane exists: a screen reader that is already running asks
    // for a pane's interface as soon as the pane is named.
    installPaneAccessibility();
    m_tabStrip = new TabStrip(central);
    m_tabStrip->setObjectName(QStringLiteral("tbsOptions"));
    m_tabStrip->setGeometry(twipsRect(kStripLeft, kStripTop, kStripWidth, kStripHeight));
    m_tabStrip->setTabRowHeight(twipsToPixels(kPageTop - kStripTop) - kTabRowMargin);
    m_tabStrip->addTab(tr("Character 1"));
    m_tabStrip->addTab(tr("Character 2"));
    m_tabStrip->addTab(tr("Battle"));

    // One list for all spell slots of both pages; it outlives them, being
    // the window's child and created after the client area that holds them.
    auto* spellList = new SpellListModel(this);
    for (int character = 0; character < 2; ++character)
        m_characterPages[static_cast<std::size_t>(character)] = new CharacterPage(character, spellList, central);
    m_battlePage = new BattlePage(central);
    // Pages take the colour of the framed area they lie on.
    QPalette pagePalette = central->palette();
    pagePalette.setColor(QPalette::Window, m_tabStrip->paneColor());
    for (int index = 0; index < kPageCount; ++index) {
        page(index)->setTwipsGeometry(kShownPageLeft, kPageTop, kPageWidth, kPageHeight);
        page(index)->setPalette(pagePalette);
        page(index)->setAccessibleName(m_tabStrip->tabText(index));
        // Only the first page is in front until a tab is chosen; the others
        // lie behind it, in place and enabled, but hidden.
        page(index)->setCovered(index != 0);
    }
    // All pages lie in front of the strip; the first page in front of the others.
    page(1)->stackUnder(page(0));
    page(2)->stackUnder(page(1));
}

void EditorWindow::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("menuBar"));

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* open = file->addAction(tr("&Open"), m_fileCommands, &FileCommands::open);
    open->setObjectName(QStringLiteral("mnuFileOpen"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // "C": "R" is Restore Backup's.
    QMenu* recent = file->addMenu(tr("Open Re&cent"));
    recent->setObjectName(QStringLiteral("mnuFileRecent"));
    recent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    recent->setAccessibleName(tr("Open Recent"));
    m_recentFiles = new RecentFiles(recent);
    connect(m_recentFiles, &RecentFiles::chosen, this, &EditorWindow::openRecentFile);
    // Every file that loads goes first in the list, with the kind of state
    // it turned out to be (a reload after a save only moves it up again).
    connect(m_fileCommands, &FileCommands::loaded, this, [this](const quelmar::LoadResult& result) {
        m_recentFiles->add(currentFile(), QString::fromStdString(result.format.displayName()));
    });
    QAction* save = file->addAction(tr("&Save"), m_fileCommands, &FileCommands::saveFile);
    save->setObjectName(QStringLiteral("mnuFileSave"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs = file->addAction(tr("Save &As…"), m_fileCommands, &FileCommands::saveAs);
    saveAs->setObjectName(QStringLiteral("mnuFileSaveAs"));
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* restore = file->addAction(tr("&Restore Backup…"), m_fileCommands, &FileCommands::restoreBackup);
    restore->setObjectName(QStringLiteral("mnuFileRestoreBackup"));
    file->addSeparator()->setObjectName(QStringLiteral("mnuFileSep"));
    QAction* exit = file->addAction(tr("&Exit"), this, &EditorWindow::onFileExit);
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* helpWindow = help->addAction(tr("&Help"), this, &EditorWindow::onHelpHelp);
    helpWindow->setObjectName(QStringLiteral("mnuFileHelp"));
    helpWindow->setShortcut(QKeySequence(Qt::Key_F1));
    help->addSeparator()->setObjectName(QStringLiteral("mnuHelpSep"));
    QAction* about = help->addAction(tr("&About"), this, &EditorWindow::onHelpAbout);
    about->setObjectName(QStringLiteral("mnuFileAbout"));
}

void EditorWindow::chainFocusOrder()
{
    QList<TabStop> stops{{0, m_tabStrip}};
    for (const CharacterPage* characterPage : m_characterPages)
        stops += characterPage->tabStops();
    stops += m_battlePage->tabStops();
    std::sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.order < b.order; });
    for (qsizetype i = 0; i + 1 < stops.size(); ++i)
        QWidget::setTabOrder(stops[i].widget, stops[i + 1].widget);
}

void EditorWindow::connectHandlers()
{
    connect(m_tabStrip, &TabStrip::clicked, this, &EditorWindow::onTabChosen);
    for (CharacterPage* characterPage : m_characterPages) {
        const int character = characterPage->character();
        connect(characterPage->scrollBar(), &ReversibleScrollBar::changed, this, &EditorWindow::onScrollBarMoved);
        connect(characterPage->scrollBar(), &ReversibleScrollBar::scrolled, this, &EditorWindow::onScrollBarMoved);
        connect(characterPage->magicBox(), &QLineEdit::textChanged, this,
                [this, character] { onMagicOrSpeedChanged(character, true); });
        connect(characterPage->speedBox(), &QLineEdit::textChanged, this,
                [this, character] { onMagicOrSpeedChanged(character, false); });
    }
    connect(m_battlePage->itemStorageButton(), &QPushButton::clicked, this, &EditorWindow::onItemStorageClicked);
    FieldControls::watchEdits(this, this, [this] { updateModified(); });
}

void EditorWindow::centreOnScreen()
{
    adjustSize();
    if (const QScreen* current = screen()) {
        // The frame's size is known only once the window is on screen; until
        // then it is taken to be the client size.
        const QRect frame(QPoint(), frameGeometry().size());
        move(current->availableGeometry().center() - frame.center());
    }
}

void EditorWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        centreOnScreen();
    }
}

void EditorWindow::onTabChosen()
{
    // Every page but the chosen one goes far off to the left, disabled and
    // hidden, so that neither the mouse nor the keyboard can reach its
    // controls and nothing of it shows. The chosen page comes first, so that
    // a focus leaving a page that goes finds the new one there.
    const int pageCount = std::min(m_tabStrip->tabCount(), kPageCount);
    const int chosen = m_tabStrip->selectedTab() - 1;
    if (chosen >= 0 && chosen < pageCount) {
        page(chosen)->setLeftTwips(kShownPageLeft);
        page(chosen)->setEnabled(true);
        page(chosen)->setCovered(false);
    }
    for (int index = 0; index < pageCount; ++index) {
        if (index == chosen)
            continue;
        ContainerPane* pane = page(index);
        pane->setLeftTwips(kPutAwayPageLeft);
        pane->setEnabled(false);
        pane->setCovered(true);
    }
    keepFocusOnShownPage();
}

void EditorWindow::onScrollBarMoved(int index)
{
    const CharacterPage* characterPage = this->characterPage(index);
    if (!characterPage)
        return;
    characterPage->spellPane()->setLeftTwips(characterPage->scrollBar()->scrollValue());
}

void EditorWindow::onMagicOrSpeedChanged(int character, bool magic)
{
    const CharacterPage* characterPage = this->characterPage(character);
    holdToLargestByte(magic ? characterPage->magicBox() : characterPage->speedBox());
}

void EditorWindow::onItemStorageClicked()
{
    QPushButton* button = m_battlePage->itemStorageButton();
    setItemStorageState(button, button->text() == itemStorageOffCaption());
    updateModified();
}

bool EditorWindow::takesTabFocus(const QWidget* widget) const
{
    if (widget->window() != this || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy()
        || !widget->isEnabled() || !widget->isVisibleTo(this))
        return false;
    // Until a tab is chosen all pages are enabled, stacked behind the first;
    // a control behind the page in front would take keys the user can't see.
    for (int index = 0; index < kPageCount; ++index) {
        if (index != m_tabStrip->selectedTab() - 1 && page(index)->isAncestorOf(widget))
            return false;
    }
    return true;
}

bool EditorWindow::focusNextPrevChild(bool next)
{
    QWidget* start = focusWidget() ? focusWidget() : this;
    for (QWidget* candidate = next ? start->nextInFocusChain() : start->previousInFocusChain(); candidate != start;
         candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
        if (takesTabFocus(candidate)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void EditorWindow::keepFocusOnShownPage()
{
    const QWidget* focused = focusWidget();
    if (!focused || !takesTabFocus(focused))
        m_tabStrip->setFocus(Qt::OtherFocusReason);
}

void EditorWindow::onFileExit()
{
    // With nothing unsaved, quits at once, as the menu promises.
    if (close())
        QApplication::quit();
}

void EditorWindow::onHelpHelp()
{
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(this);
    m_helpWindow->showBeside();
}

void EditorWindow::onHelpAbout()
{
    if (!m_aboutWindow)
        m_aboutWindow = new AboutWindow(this);
    m_aboutWindow->exec();
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    // The window is the program: closing it exits, as File > Exit does.
    if (m_fileCommands->maybeSaveChanges(tr("exiting")))
        event->accept();
    else
        event->ignore();
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void EditorWindow::dropEvent(QDropEvent* event)
{
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The question waits until the drop is over: a modal box inside the
    // drop would hold the dragging program too.
    QTimer::singleShot(0, this, [this, path] {
        if (m_fileCommands->maybeSaveChanges(tr("opening another file")))
            m_fileCommands->openFile(path);
    });
}

int EditorWindow::endForSignal(int signal)
{
    if (const std::optional<QString> error = m_fileCommands->keepUnsavedEdits())
        qWarning("quelmar-editor: the unsaved changes could not be kept: %s", qPrintable(*error));
    const int status = 128 + signal;
    // exit(), not quit(): quit() closes the windows first, and closing asks
    // about unsaved edits, which nobody is there to answer. A question open
    // now returns as cancelled.
    QCoreApplication::exit(status);
    return status;
}

QString EditorWindow::currentFile() const
{
    return m_document->path();
}

bool EditorWindow::openFile(const QString& path)
{
    return m_fileCommands->openFile(path);
}

bool EditorWindow::saveFile()
{
    return m_fileCommands->saveFile();
}

bool EditorWindow::saveFileAs(const QString& path)
{
    return m_fileCommands->saveFileAs(path);
}

void EditorWindow::openRecentFile(const QString& path)
{
    // Told before the question about unsaved edits, which would be asked
    // for nothing.
    if (!QFileInfo(path).isFile()) {
        m_recentFiles->remove(path);
        Messages::showNotice(this, tr("%1 is no longer there.").arg(QDir::toNativeSeparators(path)),
                             tr("It was moved, renamed or deleted since it was last opened, and is taken off "
                                "File > Open Recent. File > Open finds it where it is now."));
        return;
    }
    if (m_fileCommands->maybeSaveChanges(tr("opening another file")))
        m_fileCommands->openFile(path);
}

void EditorWindow::showLoaded(const quelmar::LoadResult& loaded)
{
    m_showingValues = true;
    FieldControls::showValues(this, loaded.values);
    m_showingValues = false;
    updateModified();
    updateTitle();
}

void EditorWindow::onFileChangedOnDisk(const quelmar::LoadResult& now)
{
    // Without unsaved edits the window simply follows the game; with them,
    // the title says so and Save asks what to do.
    if (isWindowModified()) {
        updateTitle();
        return;
    }
    m_document->adopt(now);
    showLoaded(now);
}

void EditorWindow::updateModified()
{
    if (m_showingValues)
        return;
    const quelmar::SaveRequest request = FieldControls::collectSaveRequest(this);
    // A ticked request is a change not yet saved even where the file holds
    // its bytes already: it is forgotten unless saved, so leaving without
    // saving must ask.
    const bool requested = request.fillItemStorage || std::ranges::count(request.maxExperience, true) > 0
                           || std::ranges::count(request.killEnemy, true) > 0;
    const bool modified = requested || m_document->wouldChange(request);
    if (modified && !m_savedNote.isEmpty()) {
        m_savedNote.clear();
        updateTitle();
    }
    setWindowModified(modified);
}

void EditorWindow::noteSaved(const QString& note)
{
    m_savedNote = note;
    m_savedNoteTimer->start();
    updateTitle();
}

void EditorWindow::showField(const quelmar::Field& field)
{
    auto* control = findChild<QWidget*>(QString::fromStdString(field.objectName()));
    if (!control)
        return;
    for (int index = 0; index < kPageCount; ++index) {
        if (page(index)->isAncestorOf(control) && m_tabStrip->selectedTab() != index + 1)
            m_tabStrip->setSelectedTab(index + 1);
    }
    // The message that named the field has just closed; the window takes
    // the keys back, where no window manager hands them over by itself.
    activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}

void EditorWindow::updateTitle()
{
    if (!m_document->isOpen()) {
        setWindowTitle(kCaption);
        return;
    }
    // One state of an archive of several is named after the file's name,
    // as the command line names it: "Quelmar.bsz: Quick/Slot 1".
    QString name = QFileInfo(currentFile()).fileName();
    if (const QString slot = m_document->slot(); !slot.isEmpty())
        name += QStringLiteral(": ") + slot;
    QString title = kCaption + QStringLiteral(" - ") + name + QStringLiteral("[*]");
    // A ZSNES state is the editor's own kind, which its slot names already
    // tell; any other emulator's is named, with its compression, since a
    // RetroArch ".state" may hold any core's data.
    if (const quelmar::StateFormat& format = m_document->loaded().format; format.name != quelmar::formats::kZsnesFormat)
        title += QStringLiteral(" [%1]").arg(QString::fromStdString(format.displayName()));
    if (m_document->isReadOnly())
        title += tr(" (read-only)");
    if (m_document->changedOnDisk())
        title += tr(" (changed on disk)");
    else if (!m_savedNote.isEmpty())
        title += QStringLiteral(" (%1)").arg(m_savedNote);
    setWindowTitle(title);
}
