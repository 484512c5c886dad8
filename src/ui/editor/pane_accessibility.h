// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers are told about the editor's pages.
//
// The pages lie on top of one another; a page that is not in front is
// hidden, and one put away is also moved far to the left and disabled. A
// covered page (ContainerPane::isCovered) is reported as invisible and
// without children, so that its controls can neither be read nor reached
// from the screen reader, whatever a reader makes of hidden widgets.
#pragma once

#include <QAccessibleWidget>

class ContainerPane;

class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(ContainerPane* pane);

    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;

private:
    [[nodiscard]] bool covered() const;
};

/// Makes every ContainerPane answer screen readers through PaneAccessible.
/// Safe to call more than once.
void installPaneAccessibility();
