#pragma once

#include <QString>

class QWidget;

// The application's modal message box: warning or information icon, one OK button, the light box style.
void showMessage(QWidget* parent, const QString& title, const QString& text, bool warning);
