#pragma once

#include <QDoubleSpinBox>
#include <QString>

// Reads a typed decimal number: blanks around it are ignored and a comma works like a point, whatever the
// UI language. Only the whole text counts, and only a finite result; on failure `out` stays as it was.
bool parseNum(QString text, double& out);

// The decimal spin box of the application: shows its value in the UI language and reads typed text with
// either separator.
class LocSpin : public QDoubleSpinBox {
public:
    explicit LocSpin(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    // Leaves the text as typed. The base drops the locale's group separator, and since either separator is a
    // decimal point here, 0,5 below the minimum would turn into 5 instead of being refused.
    void fixup(QString& text) const override;

private:
    // The text without the suffix and the prefix.
    QString bare(QString text) const;
};
