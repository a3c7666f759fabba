#pragma once
// Finding a window's push button by the text the user reads on it.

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
