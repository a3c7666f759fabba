#pragma once
// Finding a window's controls by the text the user reads on them.

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>

// The first control of type T that `fits`; a failure naming `what` when there is none.
template <typename T, typename Fits>
T* findIn(const QWidget& window, Fits fits, const std::string& what)
{
    for (T* w : window.findChildren<T*>())
        if (fits(*w))
            return w;
    ADD_FAILURE() << "no " << what;
    return nullptr;
}

inline QPushButton* buttonIn(const QWidget& window, const QString& text)
{
    return findIn<QPushButton>(
        window, [&](const QPushButton& b) { return b.text() == text; }, "button " + text.toStdString());
}

// The first control that carries this tooltip.
inline QWidget* withTip(const QWidget& window, const QString& tip)
{
    return findIn<QWidget>(
        window, [&](const QWidget& w) { return w.toolTip() == tip; },
        "control with the tooltip " + tip.toStdString());
}

// The combo box whose first item reads `first`.
inline QComboBox* comboIn(const QWidget& window, const QString& first)
{
    return findIn<QComboBox>(
        window, [&](const QComboBox& c) { return c.count() > 0 && c.itemText(0) == first; },
        "combo starting with " + first.toStdString());
}
