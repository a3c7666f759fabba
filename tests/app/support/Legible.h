#pragma once
// Whether the texts of a window stand out from what lies behind them: the areas where the common widgets draw
// their texts, read from a shot of the window, against a contrast ratio of at least 4.5:1.

#include "kit/support/Pixels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace legible {

inline constexpr double kMinContrast = 4.5;

// The window as it shows, opaque, to measure in.
inline QImage shot(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A widget's rectangle in its window's coordinates.
inline QRect inWindow(const QWidget* w, QRect r)
{
    return r.translated(w->mapTo(w->window(), QPoint(0, 0)));
}

// The box a one-line text of this width takes, aligned in `room`.
inline QRect textBox(const QFontMetrics& fm, const QString& text, Qt::Alignment alignment, const QRect& room)
{
    const QSize size(fm.size(Qt::TextShowMnemonic, text).width(), fm.height());
    return QStyle::alignedRect(Qt::LeftToRight, alignment, size, room).intersected(room);
}

inline QRect labelArea(const QLabel* label)
{
    return inWindow(label, textBox(label->fontMetrics(), label->text(), label->alignment(), label->contentsRect()));
}

inline QRect buttonArea(const QPushButton* button)
{
    return inWindow(button, textBox(button->fontMetrics(), button->text(), Qt::AlignCenter, button->rect()));
}

// The field of a combo box without its drop-down arrow and icon.
inline QRect comboField(const QComboBox* combo)
{
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.currentText = combo->currentText();
    opt.currentIcon = combo->itemIcon(combo->currentIndex());
    opt.iconSize = combo->iconSize();
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    if (!opt.currentIcon.isNull())
        field.setLeft(field.left() + combo->iconSize().width() + 4);
    return field;
}

inline QRect comboArea(const QComboBox* combo)
{
    return inWindow(combo, textBox(combo->fontMetrics(), combo->currentText(), Qt::AlignLeft | Qt::AlignVCenter,
                                   comboField(combo)));
}

inline QRect lineEditArea(const QLineEdit* edit)
{
    return inWindow(edit, edit->rect().adjusted(3, 3, -3, -3));
}

// Where a header section draws its title: the style's label room, without the sort mark.
inline QRect sectionLabel(const QHeaderView* header, int section)
{
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.rect = QRect(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    opt.section = section;
    opt.orientation = header->orientation();
    opt.text = header->model()->headerData(section, header->orientation()).toString();
    return header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
}

inline QRect sectionArea(const QHeaderView* header, int section)
{
    const QString text = header->model()->headerData(section, header->orientation()).toString();
    return inWindow(header->viewport(), textBox(header->fontMetrics(), text, Qt::AlignLeft | Qt::AlignVCenter,
                                                sectionLabel(header, section)));
}

// An entry's text, right of its icon.
inline QRect itemArea(const QAbstractItemView* view, const QModelIndex& index)
{
    QRect room = view->visualRect(index);
    if (!index.data(Qt::DecorationRole).isNull())
        room.setLeft(room.left() + view->iconSize().width() + 4);
    return inWindow(view->viewport(),
                    textBox(view->fontMetrics(), index.data().toString(), Qt::AlignLeft | Qt::AlignVCenter, room));
}

inline QRect actionArea(const QMenu* menu, QAction* action)
{
    return inWindow(menu, menu->actionGeometry(action).adjusted(2, 1, -2, -1));
}

// Expects the text drawn in `area` of the shot to stand out from its background.
inline void expectReadable(const QImage& shot, const QRect& area, const std::string& what)
{
    const double ratio = pixels::textContrast(shot, area);
    EXPECT_GE(ratio, kMinContrast) << what;
}

// The part of a widget that its parents leave to show, in its window's coordinates: nothing of a list's cells
// scrolled out of view.
inline QRect shownPart(const QWidget* w)
{
    QRect shown = inWindow(w, w->rect());
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        shown &= inWindow(p, p->rect());
    return shown;
}

// Expects the texts of the window's labels, push buttons, drop-downs and fields to stand out in `picture`, which
// shows the window with its top left corner at `at`. Left out are texts that do not show whole and the widgets
// `except` names.
inline void expectTextsReadable(const QImage& picture, QWidget& window, QPoint at, const std::string& what,
                                const std::function<bool(const QWidget&)>& except = {})
{
    const auto expect = [&](const QWidget* w, const QRect& area, const char* kind, const QString& text) {
        if (w->isVisibleTo(&window) && !text.trimmed().isEmpty() && shownPart(w).contains(area) &&
            !(except && except(*w)))
            expectReadable(picture, area.translated(at), what + ", " + kind + " " + text.toStdString());
    };
    for (const QLabel* label : window.findChildren<QLabel*>())
        expect(label, labelArea(label), "label", label->text());
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        expect(button, buttonArea(button), "button", button->text());
    for (const QComboBox* combo : window.findChildren<QComboBox*>())
        expect(combo, comboArea(combo), "field", combo->currentText());
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        expect(edit, lineEditArea(edit), "field", edit->text());
}

// Expects every text of a pop-up menu to stand out.
inline void expectMenuReadable(QMenu& menu, const std::string& what)
{
    const QImage image = shot(menu);
    for (QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            expectReadable(image, actionArea(&menu, action), what + ": " + action->text().toStdString());
}

// Expects every entry of an open list to stand out, but the highlighted current one when `withCurrent` is
// false. A text of one thin glyph (a lone "/") reaches its full colour in no pixel and is left out.
inline void expectListReadable(QAbstractItemView& list, bool withCurrent, const std::string& what)
{
    const QImage image = shot(*list.window());
    const QAbstractItemModel* model = list.model();
    for (int row = 0; row < model->rowCount(list.rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, list.rootIndex());
        const QString text = index.data().toString();
        if ((withCurrent || index != list.currentIndex()) && text.size() > 1 && !list.visualRect(index).isEmpty())
            expectReadable(image, itemArea(&list, index), what + ": " + text.toStdString());
    }
}

} // namespace legible
