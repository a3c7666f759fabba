#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;
namespace orvik {
class IconButton;
}

// One line of the result table.
struct ResultRow {
    QString name;
    QString target;
    QString measured;
    QString deviation;
    QString deltaE;
    int state = -1;    // 1 passed, 0 failed, -1 not rated (greyed)
    double match = -1; // percent; below 0 = none
};

// Red at 0, amber at 50, green at 100 and above.
QColor scoreColor(double score);

// The sizes of the side-by-side blocks that a table of `rows` lines is split into (at most 14 lines each).
std::vector<int> resultBlocks(int rows);

// The overall match as a gauge from red to green with the score as text.
class ScoreBar : public QWidget {
public:
    ScoreBar(double score, double unit, QWidget* parent = nullptr);

    double score = 0; // percent

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The Auto-LUT result over the picture view: the field table, the overall score, the advice lines and
// the choice between going back to the marking and taking the result.
class ResultPanel : public QWidget {
public:
    ResultPanel();

    std::function<void()> onBack; // after the panel hid itself on "Back to the selection" or close
    std::function<void()> onUse;  // after the panel hid itself on "Use result"
    double scale = 1.0;
    orvik::IconButton* closeButton = nullptr;

    // Replaces the whole content; the caller places, shows and raises the panel.
    void build(double unit, const QList<ResultRow>& rows, double overall, const QString& headline,
               const QStringList& lines);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* tableBlock(const QList<ResultRow>& rows, int first, int count);
    void back();
    void use();
};
