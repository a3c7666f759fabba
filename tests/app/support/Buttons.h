#pragma once
// Finding a window's controls by the text the user reads on them.

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

inline QPushButton* buttonIn(const QWidget& window, const QString& text)
{
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The first control that carries this tooltip.
inline QWidget* withTip(const QWidget& window, const QString& tip)
{
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->toolTip() == tip)
            return w;
    ADD_FAILURE() << "no control with the tooltip " << tip.toStdString();
    return nullptr;
}

// The combo box whose first item reads `first`.
inline QComboBox* comboIn(const QWidget& window, const QString& first)
{
    for (QComboBox* c : window.findChildren<QComboBox*>())
        if (c->count() > 0 && c->itemText(0) == first)
            return c;
    ADD_FAILURE() << "no combo starting with " << first.toStdString();
    return nullptr;
}
