// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_file_places.h"

#include "state/formats/state_finder.h"
#include "state/formats/state_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

QString patternText(const quelmar::StateFileFilter& filter)
{
    QStringList patterns;
    for (const std::string_view pattern : filter.patterns)
        patterns << QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size()));
    return patterns.join(QLatin1Char(' '));
}

} // namespace

QStringList stateFileNameFilters()
{
    QStringList perEmulator;
    QStringList everyPattern;
    for (const quelmar::StateFileFilter& filter : quelmar::stateFileFilters()) {
        const QString patterns = patternText(filter);
        const QString emulator = QString::fromUtf8(filter.emulator.data(), static_cast<qsizetype>(filter.emulator.size()));
        perEmulator << QCoreApplication::translate("OpenFileDialog", "%1 save states (%2)").arg(emulator, patterns);
        everyPattern << patterns;
    }
    return QStringList{QCoreApplication::translate("OpenFileDialog", "All supported save states (%1)")
                           .arg(everyPattern.join(QLatin1Char(' ')))}
        + perEmulator;
}

QString stateFileNameFilterFor(const QString& fileName)
{
    const QStringList filters = stateFileNameFilters();
    const std::vector<quelmar::StateFileFilter>& emulators = quelmar::stateFileFilters();
    for (std::size_t i = 0; i < emulators.size(); ++i) {
        // Matched as the dialog matches, so the entry chosen lists the file.
        if (QDir::match(patternText(emulators[i]).split(QLatin1Char(' ')), fileName))
            return filters.value(static_cast<qsizetype>(i) + 1); // after "All supported save states"
    }
    return {};
}

QList<StatePlace> emulatorStatePlaces()
{
    QList<StatePlace> places;
    QStringList emulators;
    for (const quelmar::StateFolder& folder : quelmar::emulatorStateFolders()) {
        // Cleaned, so that a folder configured as "states/" is the same
        // sidebar entry as "states".
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(QFile::decodeName(folder.path.c_str())));
        if (std::any_of(places.cbegin(), places.cend(), [&](const StatePlace& place) { return place.url == url; }))
            continue;
        QString emulator = QString::fromStdString(folder.emulator);
        // A Flatpak build keeps its folders under ~/.var/app, with the same
        // names as the native build's.
        if (url.toLocalFile().contains(QLatin1String("/.var/app/")))
            emulator = QCoreApplication::translate("OpenFileDialog", "%1 Flatpak").arg(emulator);
        places << StatePlace{url, emulator};
        emulators << emulator;
    }
    // An emulator with several folders: each named with the fewest last
    // parts of its path that tell it from the others.
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (emulators.count(emulators[i]) < 2)
            continue;
        const QStringList parts = places[i].url.toLocalFile().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (qsizetype taken = 1; taken <= parts.size(); ++taken) {
            const QString tail = parts.mid(parts.size() - taken).join(QLatin1Char('/'));
            bool unique = true;
            for (qsizetype j = 0; j < places.size(); ++j) {
                if (j != i && emulators[j] == emulators[i] &&
                    places[j].url.toLocalFile().endsWith(QLatin1Char('/') + tail))
                    unique = false;
            }
            if (unique || taken == parts.size()) {
                places[i].name = QStringLiteral("%1 (%2)").arg(emulators[i], tail);
                break;
            }
        }
    }
    return places;
}
