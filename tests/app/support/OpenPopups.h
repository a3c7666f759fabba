#pragma once
// Opening the program's pop-ups as the operator does and handing each to the test while it shows: file dialogs
// from a button, context menus from a right click, drop-down lists from a click, tooltips from a resting mouse.

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

// Clicks the button, hands the file dialog it opens to `look` once the dialog has read at least two entries of
// its folder, then cancels the dialog.
inline void withFileDialog(QAbstractButton* button, const std::function<void(QFileDialog&)>& look)
{
    ASSERT_TRUE(button);
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        auto* files = dialog->findChild<QTreeView*>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) >= 2; }));
        QCoreApplication::processEvents(); // the columns follow the entries just read
        look(*dialog);
        dialog->reject();
    });
    poll.start(5);
    button->click();
    EXPECT_TRUE(seen) << button->toolTip().toStdString();
}

// Right-clicks the widget, as far as Qt is concerned, and hands the menu that opens to `look`, then closes it.
inline void withContextMenu(QWidget* widget, const std::function<void(QMenu&)>& look)
{
    ASSERT_TRUE(widget);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(popup);
        seen = true;
        look(*popup);
        popup->close();
    });
    const QPoint at = widget->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &click);
    // A line edit's menu stays open after the click, a spin box's closes before it returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }));
}

// Opens the drop-down list with a click and hands it to `look`, then closes it.
inline void withDropDown(QComboBox* combo, const std::function<void(QAbstractItemView&)>& look)
{
    ASSERT_TRUE(combo);
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->view()->window()));
    look(*combo->view());
    combo->hidePopup();
}

// Rests the mouse on the widget, as far as Qt is concerned, and hands the tooltip that shows to `look`.
inline void withTooltip(QWidget* widget, const std::function<void(QLabel&)>& look)
{
    ASSERT_TRUE(widget);
    const QPoint at = widget->rect().center();
    QHelpEvent rest(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &rest);
    QLabel* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = qobject_cast<QLabel*>(w);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), widget->toolTip());
    look(*tip);
    tip->hide();
}
