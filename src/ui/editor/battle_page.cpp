// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "battle_page.h"

#include "control_name.h"
#include "item_storage_caption.h"
#include "limited_line_edit.h"
#include "twips.h"
#include "typing_limits.h"
#include "ui/about/maker_address.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kRowTop[BattlePage::kEnemyCount] = {120, 600, 1080};
constexpr int kEnemyHpTabOrder[BattlePage::kEnemyCount] = {75, 78, 79};
constexpr int kKillTabOrder[BattlePage::kEnemyCount] = {80, 81, 82};
constexpr int kFirstEnemyLabel = 14;
constexpr int kGoldLabel = 17;

} // namespace

BattlePage::BattlePage(QWidget* parent) : ContainerPane(parent)
{
    setObjectName(arrayElementName(u"picOptions", 2));

    for (int enemy = 0; enemy < kEnemyCount; ++enemy) {
        const int top = kRowTop[enemy];
        auto* label = new QLabel(tr("Enemy #%1 HP:").arg(enemy + 1), this);
        label->setObjectName(arrayElementName(u"lblEditor", kFirstEnemyLabel + enemy));
        label->setGeometry(twipsRect(120, top, 1035, 195));

        auto* hp = new LimitedLineEdit(this);
        hp->setObjectName(arrayElementName(u"txtHP", enemy));
        hp->setTypingLimit(typingLimit("txtHP"));
        hp->setGeometry(twipsRect(1320, top, 1215, 285));
        // Tells screen readers which box the label names.
        label->setBuddy(hp);
        m_enemyHp[static_cast<std::size_t>(enemy)] = hp;
        m_tabStops.append({kEnemyHpTabOrder[enemy], hp});

        auto* kill = new QCheckBox(tr("Kill it for me"), this);
        kill->setObjectName(arrayElementName(u"chkKill", enemy));
        kill->setGeometry(twipsRect(2640, top, 1095, 255));
        m_kill[static_cast<std::size_t>(enemy)] = kill;
        m_tabStops.append({kKillTabOrder[enemy], kill});
    }

    auto* goldLabel = new QLabel(tr("Gold Pieces:"), this);
    goldLabel->setObjectName(arrayElementName(u"lblEditor", kGoldLabel));
    goldLabel->setGeometry(twipsRect(120, 1680, 900, 195));

    m_gold = new LimitedLineEdit(this);
    m_gold->setObjectName(QStringLiteral("txtGP"));
    m_gold->setTypingLimit(typingLimit("txtGP"));
    m_gold->setGeometry(twipsRect(1080, 1680, 2655, 285));
    goldLabel->setBuddy(m_gold);
    m_tabStops.append({84, m_gold});

    m_itemStorage = new QPushButton(itemStorageOffCaption(), this);
    m_itemStorage->setObjectName(QStringLiteral("Command1"));
    m_itemStorage->setAutoDefault(false);
    // A switch, on or off: checkable, so that screen readers know it as a
    // toggle with its state (set before anything asks the button what it is).
    m_itemStorage->setCheckable(true);
    m_itemStorage->setGeometry(twipsRect(120, 2040, 3615, 375));
    m_tabStops.append({85, m_itemStorage});

    m_webAddress = new QLabel(QString::fromLatin1(kMakerWebAddress), this);
    m_webAddress->setObjectName(QStringLiteral("Label1"));
    m_webAddress->setTextFormat(Qt::PlainText);
    m_webAddress->setGeometry(twipsRect(1080, 3120, 2655, 255));
}
