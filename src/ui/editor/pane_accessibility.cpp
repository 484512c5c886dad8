// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pane_accessibility.h"

#include "container_pane.h"

namespace {

QAccessibleInterface* paneInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String("ContainerPane"))
        return nullptr;
    auto* pane = qobject_cast<ContainerPane*>(object);
    return pane ? new PaneAccessible(pane) : nullptr;
}

} // namespace

PaneAccessible::PaneAccessible(ContainerPane* pane) : QAccessibleWidget(pane, QAccessible::Pane)
{
}

bool PaneAccessible::covered() const
{
    const auto* pane = qobject_cast<const ContainerPane*>(object());
    return pane && pane->isCovered();
}

QAccessible::State PaneAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (covered())
        state.invisible = true;
    return state;
}

int PaneAccessible::childCount() const
{
    return covered() ? 0 : QAccessibleWidget::childCount();
}

QAccessibleInterface* PaneAccessible::child(int index) const
{
    return covered() ? nullptr : QAccessibleWidget::child(index);
}

int PaneAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return covered() ? -1 : QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* PaneAccessible::childAt(int x, int y) const
{
    return covered() ? nullptr : QAccessibleWidget::childAt(x, y);
}

void installPaneAccessibility()
{
    QAccessible::installFactory(paneInterface);
}
