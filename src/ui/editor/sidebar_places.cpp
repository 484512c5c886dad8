// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sidebar_places.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QEvent>
#include <QHash>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Where Qt's sidebar model keeps each place's folder (QUrlModel::UrlRole).
constexpr int kUrlRole = Qt::UserRole + 1;

// Shows an emulator's name for its folder. Qt's sidebar writes the folder's
// own name into the model whenever the folder's details change, so the name
// is put in at drawing time rather than into the model.
class PlaceNameDelegate : public QStyledItemDelegate {
public:
    PlaceNameDelegate(QHash<QUrl, QString> names, QObject* parent)
        : QStyledItemDelegate(parent), m_names(std::move(names))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (view && event->type() == QEvent::Show)
            widenFor(view);
        return QStyledItemDelegate::eventFilter(watched, event);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString name = m_names.value(index.data(kUrlRole).toUrl());
        if (!name.isEmpty())
            option->text = name;
    }

private:
    // Room for the longest name beside its icon, the frame and a scroll bar.
    void widenFor(QAbstractItemView* view) const
    {
        const int icon = view->iconSize().isValid() ? view->iconSize().width()
                                                    : view->style()->pixelMetric(QStyle::PM_SmallIconSize);
        int widest = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            const QString name = m_names.value(index.data(kUrlRole).toUrl());
            if (name.isEmpty())
                continue;
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.decorationSize = QSize(icon, icon);
            const int byHint = sizeHint(option, index).width();
            const int byText = view->fontMetrics().horizontalAdvance(name) + icon + 16;
            widest = std::max({widest, byHint, byText});
        }
        const int margins = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
        if (widest > 0)
            view->setMinimumWidth(std::max(view->minimumWidth(), widest + margins));
    }

    QHash<QUrl, QString> m_names;
};

} // namespace

SidebarPlaces::SidebarPlaces(QFileDialog* dialog, const QList<StatePlace>& places) : m_dialog(dialog)
{
    QList<QUrl> sidebar = dialog->sidebarUrls();
    QHash<QUrl, QString> names;
    for (const StatePlace& place : places) {
        names.insert(place.url, place.name);
        if (!sidebar.contains(place.url)) {
            sidebar << place.url;
            m_added << place.url;
        }
    }
    if (!m_added.isEmpty())
        dialog->setSidebarUrls(sidebar);
    auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (!view || !view->model() || names.isEmpty())
        return;
    auto* delegate = new PlaceNameDelegate(names, view);
    view->setItemDelegate(delegate);
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // A screen reader reads the emulator's name too.
        if (const QString name = names.value(index.data(kUrlRole).toUrl()); !name.isEmpty())
            model->setData(index, name, Qt::AccessibleTextRole);
    }
    // Widened once it is shown, when its font and icons are the ones it draws with.
    view->installEventFilter(delegate);
}

SidebarPlaces::~SidebarPlaces()
{
    if (m_added.isEmpty())
        return;
    // The user's own changes to the sidebar meanwhile are kept.
    QList<QUrl> kept = m_dialog->sidebarUrls();
    kept.removeIf([this](const QUrl& url) { return m_added.contains(url); });
    m_dialog->setSidebarUrls(kept);
}
