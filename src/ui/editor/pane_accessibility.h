// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What screen readers are told about the editor's pages.
//
// The pages lie on top of one another, and a page that is put away is only
// moved far to the left and disabled, never hidden (the window's layout
// depends on that). Qt would still report such a page and all its controls
// as showing, and a screen reader would read the boxes of all three pages at
// once. A covered page (ContainerPane::isCovered) is therefore reported as
// invisible and without children, so its controls can neither be read nor
// reached from the screen reader.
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
