// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "character_page.h"

#include "control_name.h"
#include "limited_line_edit.h"
#include "reversible_scroll_bar.h"
#include "spell_pane.h"
#include "twips.h"
#include "typing_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QWheelEvent>

namespace {

struct TwipsBox {
    int left;
    int top;
    int width;
    int height;
};

QRect pixels(const TwipsBox& box)
{
    return twipsRect(box.left, box.top, box.width, box.height);
}

// Each entry holds the value for Character 1's page, then Character 2's.
using PerPage = int[2];

struct LabelLayout {
    PerPage index; // labels are numbered across the whole window
    const char* caption;
    TwipsBox box;
    const char* buddy; // the text box the label names; the left one of a pair
};

struct TextBoxLayout {
    const char* arrayName;
    TwipsBox box;
};

constexpr LabelLayout kLabels[] = {
    {{0, 13}, "Level:", {120, 120, 435, 195}, "txtLevel"},  {{1, 12}, "HP:", {120, 480, 270, 195}, "txtHPL"},
    {{2, 11}, "MP:", {120, 840, 285, 195}, "txtMPL"},       {{6, 7}, "Guard:", {120, 1200, 480, 195}, "txtGuard"},
    {{3, 10}, "Power:", {2280, 120, 495, 195}, "txtPow"},   {{4, 9}, "Magic:", {2280, 480, 480, 195}, "txtMag"},
    {{5, 8}, "Speed:", {2280, 840, 510, 195}, "txtSpe"},
};

// In reading order, which is the order Tab visits them: the left column
// top to bottom, then the right one. The typing limits are in typing_limits.h.
constexpr TextBoxLayout kTextBoxes[] = {
    {"txtLevel", {720, 120, 975, 285}},  {"txtHPL", {720, 480, 615, 285}},   {"txtHPR", {1440, 480, 615, 285}},
    {"txtMPL", {720, 840, 615, 285}},    {"txtMPR", {1440, 840, 615, 285}},  {"txtGuard", {720, 1200, 975, 285}},
    {"txtPow", {2880, 120, 855, 285}},   {"txtMag", {2880, 480, 855, 285}},  {"txtSpe", {2880, 840, 855, 285}},
};

constexpr TwipsBox kMaxExperienceBox = {2280, 1200, 1575, 255};
// Where each page's controls begin in the window's focus order; they follow
// one another in reading order: the boxes, the check box, the spell slots
// as the pane shows them (down each column), then the scroll bar.
constexpr PerPage kFirstTabOrder = {2, 38};

constexpr PerPage kSpellPaneWidth = {5535, 5415};
constexpr int kSpellPaneTop = 1560;
constexpr int kSpellPaneHeight = 1695;

constexpr TwipsBox kScrollBarBox = {120, 3240, 3735, 135};
constexpr int kScrollLeftEnd = 0;
constexpr int kScrollRightEnd = -1500;
constexpr int kScrollSmallStep = 50;
constexpr int kScrollLargeStep = 200;

} // namespace

CharacterPage::CharacterPage(int character, QAbstractItemModel* spellList, QWidget* parent)
    : ContainerPane(parent), m_character(character)
{
    setObjectName(arrayElementName(u"picOptions", character));
    const auto page = static_cast<std::size_t>(character);

    QList<QLabel*> labels;
    for (const LabelLayout& place : kLabels) {
        auto* label = new QLabel(QString::fromLatin1(place.caption), this);
        label->setObjectName(arrayElementName(u"lblEditor", place.index[page]));
        label->setGeometry(pixels(place.box));
        labels.append(label);
    }

    for (const TextBoxLayout& place : kTextBoxes) {
        auto* box = new LimitedLineEdit(this);
        box->setObjectName(arrayElementName(QString::fromLatin1(place.arrayName), character));
        box->setTypingLimit(typingLimit(place.arrayName));
        box->setGeometry(pixels(place.box));
        addTabStop(box);
    }
    // Tells screen readers which box each label names.
    for (qsizetype i = 0; i < labels.size(); ++i)
        labels[i]->setBuddy(textBox(QString::fromLatin1(kLabels[i].buddy)));
    m_magic = textBox(u"txtMag");
    m_speed = textBox(u"txtSpe");

    m_maxExperience = new QCheckBox(tr("Max Exp. Points"), this);
    m_maxExperience->setObjectName(arrayElementName(u"chkExp", character));
    m_maxExperience->setGeometry(pixels(kMaxExperienceBox));
    addTabStop(m_maxExperience);

    m_spellPane = new SpellPane(character, spellList, this);
    m_spellPane->setTwipsGeometry(0, kSpellPaneTop, kSpellPaneWidth[page], kSpellPaneHeight);
    for (int slot = 0; slot < SpellPane::kSlotCount; ++slot)
        addTabStop(m_spellPane->slotBox(slot));

    // Created after the pane, so it lies in front where the two touch.
    m_scrollBar = new ReversibleScrollBar(character, this);
    m_scrollBar->setObjectName(arrayElementName(u"HScroll1", character));
    m_scrollBar->setScrollRange(kScrollLeftEnd, kScrollRightEnd);
    m_scrollBar->setSingleStep(kScrollSmallStep);
    m_scrollBar->setPageStep(kScrollLargeStep);
    m_scrollBar->setGeometry(pixels(kScrollBarBox));
    m_scrollBar->setAccessibleName(tr("Character %1 spell columns").arg(character + 1));
    m_scrollBar->setAccessibleDescription(tr("Moves the spell slots sideways."));
    addTabStop(m_scrollBar);

    connect(m_spellPane, &SpellPane::slotFocused, this, &CharacterPage::scrollSlotIntoView);
}

void CharacterPage::addTabStop(QWidget* control)
{
    m_tabStops.append({kFirstTabOrder[m_character] + static_cast<int>(m_tabStops.size()), control});
}

LimitedLineEdit* CharacterPage::textBox(QStringView arrayName) const
{
    return findChild<LimitedLineEdit*>(arrayElementName(arrayName, m_character), Qt::FindDirectChildrenOnly);
}

void CharacterPage::scrollSlotIntoView(int slot)
{
    // A slot that takes the focus must show whole, or the user would type
    // into a box they cannot see. The bar moves, and the pane follows it as
    // it follows any other move of the bar. A slot already in view stays put.
    const int scrolled = m_scrollBar->scrollValue();
    const int left = scrolled + SpellPane::slotLeftTwips(slot);
    const int right = scrolled + SpellPane::slotRightTwips(slot);
    const int margin = SpellPane::slotMarginTwips();
    if (left < 0)
        m_scrollBar->setScrollValue(scrolled - left + margin);
    else if (right > widthTwips())
        m_scrollBar->setScrollValue(scrolled - (right - widthTwips()) - margin);
}

void CharacterPage::wheelEvent(QWheelEvent* event)
{
    // A wheel turn over the spells that no focused box took scrolls them
    // sideways, as the scroll bar would.
    if (m_spellPane->geometry().contains(event->position().toPoint())) {
        QCoreApplication::sendEvent(m_scrollBar, event);
        return;
    }
    ContainerPane::wheelEvent(event);
}
