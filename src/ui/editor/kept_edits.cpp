// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "kept_edits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace KeptEdits {

namespace {

const QString kFileKey = QStringLiteral("file");
const QString kWhenKey = QStringLiteral("kept");
const QString kTextsKey = QStringLiteral("texts");
const QString kUnknownCodesKey = QStringLiteral("unknownCodes");
const QString kTickedKey = QStringLiteral("ticked");
const QString kItemStorageKey = QStringLiteral("fillItemStorage");

QString fromCore(const std::string& text)
{
    return QString::fromStdString(text);
}

// The ticked boxes by their field's name: "char1.max_exp", "enemy3.kill".
QJsonArray tickedNames(const quelmar::SaveRequest& request)
{
    QJsonArray names;
    for (int character = 0; character < quelmar::kCharacterCount; ++character) {
        if (request.maxExperience[static_cast<std::size_t>(character)])
            names.append(fromCore(quelmar::findFieldByControl("chkExp", character)->name));
    }
    for (int enemy = 0; enemy < quelmar::kEnemyCount; ++enemy) {
        if (request.killEnemy[static_cast<std::size_t>(enemy)])
            names.append(fromCore(quelmar::findFieldByControl("chkKill", enemy)->name));
    }
    return names;
}

void tick(quelmar::SaveRequest& request, const QString& name)
{
    const quelmar::Field* field = quelmar::findFieldByName(name.toStdString());
    if (!field || field->index < 0)
        return;
    const auto index = static_cast<std::size_t>(field->index);
    if (field->kind == quelmar::FieldKind::Experience && index < request.maxExperience.size())
        request.maxExperience[index] = true;
    else if (field->kind == quelmar::FieldKind::KillMarker && index < request.killEnemy.size())
        request.killEnemy[index] = true;
}

} // namespace

QString folder()
{
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative $XDG_STATE_HOME is ignored, as every desktop program ignores it.
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        stateHome = home + QStringLiteral("/.local/state");
    }
    return stateHome + QStringLiteral("/quelmar-editor/unsaved");
}

QString fileFor(const QString& statePath)
{
    const QString base = folder();
    if (base.isEmpty())
        return {};
    // The file's name, which a person browsing the folder recognises, then a
    // hash of its whole path, so two slot.zst in different folders keep
    // edits of their own.
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(statePath), QCryptographicHash::Sha256).toHex().left(16);
    return base + QLatin1Char('/') + QFileInfo(statePath).fileName() + QLatin1Char('-') + QString::fromLatin1(hash) +
           QStringLiteral(".json");
}

std::optional<QString> keep(const QString& statePath, const quelmar::SaveRequest& request)
{
    const QString path = fileFor(statePath);
    if (path.isEmpty())
        return QStringLiteral("there is no home folder to keep them in");
    QJsonObject texts;
    QJsonObject unknownCodes;
    for (const quelmar::FieldEdit& edit : request.edits) {
        texts.insert(fromCore(edit.field->name), fromCore(edit.text));
        if (edit.keptSpellCode)
            unknownCodes.insert(fromCore(edit.field->name), int(*edit.keptSpellCode));
    }
    const QJsonObject kept{{kFileKey, statePath},
                           {kWhenKey, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                           {kTextsKey, texts},
                           {kUnknownCodesKey, unknownCodes},
                           {kTickedKey, tickedNames(request)},
                           {kItemStorageKey, request.fillItemStorage}};
    // What the user typed is nobody else's business.
    if (!QDir().mkpath(folder()))
        return QStringLiteral("%1 cannot be made").arg(folder());
    QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The new file would get the usual 0666 less the umask; it is made the
    // owner's alone before a byte goes in.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return file.errorString();
    file.write(QJsonDocument(kept).toJson());
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<Kept> find(const QString& statePath)
{
    const QString path = fileFor(statePath);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
    // A hash names the file; the path inside says whose edits they are.
    if (kept.value(kFileKey).toString() != statePath)
        return std::nullopt;
    Kept result;
    result.when = QDateTime::fromString(kept.value(kWhenKey).toString(), Qt::ISODateWithMs);
    const QJsonObject texts = kept.value(kTextsKey).toObject();
    const QJsonObject unknownCodes = kept.value(kUnknownCodesKey).toObject();
    for (const quelmar::Field* field : quelmar::loadOrder()) {
        const QString name = fromCore(field->name);
        if (!texts.contains(name))
            continue;
        quelmar::FieldEdit edit{field, texts.value(name).toString().toStdString(), std::nullopt};
        const QJsonValue code = unknownCodes.value(name);
        if (code.isDouble() && code.toInt() >= 0 && code.toInt() <= 255)
            edit.keptSpellCode = static_cast<std::uint8_t>(code.toInt());
        result.request.edits.push_back(std::move(edit));
    }
    for (const QJsonValue& name : kept.value(kTickedKey).toArray())
        tick(result.request, name.toString());
    result.request.fillItemStorage = kept.value(kItemStorageKey).toBool();
    if (result.request.edits.empty() || !result.when.isValid())
        return std::nullopt;
    return result;
}

void discard(const QString& statePath)
{
    if (const QString path = fileFor(statePath); !path.isEmpty())
        QFile::remove(path);
}

} // namespace KeptEdits
