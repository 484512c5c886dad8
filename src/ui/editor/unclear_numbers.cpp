// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "unclear_numbers.h"

#include "limited_line_edit.h"

#include <QCoreApplication>
#include <QWidget>

QList<UnclearNumber> unclearNumbers(const QWidget* window, const quelmar::SaveRequest& request)
{
    QList<UnclearNumber> unclear;
    for (const quelmar::FieldEdit& edit : request.edits) {
        const std::optional<std::int64_t> stored = quelmar::storedNumber(edit);
        if (!stored)
            continue;
        const auto* box = window->findChild<LimitedLineEdit*>(QString::fromStdString(edit.field->objectName()));
        const bool cut = box && box->wasCut();
        if (!cut && quelmar::isPlainNumberText(edit))
            continue;
        unclear.append({edit.field, QString::fromStdString(edit.text), cut ? box->typedText() : QString(), *stored,
                        cut ? box->typingLimit() : 0});
    }
    return unclear;
}

QString unclearNumberLine(const UnclearNumber& number)
{
    const QString label = QString::fromStdString(number.field->label);
    QString line = QCoreApplication::translate("UnclearNumbers", "%1: \"%2\" will be stored as %3")
                       .arg(label, number.shown)
                       .arg(number.stored);
    if (!number.typed.isEmpty())
        line += QCoreApplication::translate("UnclearNumbers", " (you typed \"%1\"; the box takes %n characters)",
                                            nullptr, number.typingLimit)
                    .arg(number.typed);
    return line;
}
