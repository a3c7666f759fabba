#pragma once
// What a window shows cut off: its controls on screen that are narrower or lower than their size hint.

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QSize& size, std::ostream* os)
{
    *os << size.width() << "x" << size.height();
}

namespace cutoff {

inline std::string describe(const char* kind, const QString& text, QSize shown, QSize hint)
{
    // In one pass, so that a placeholder in the shown text is not filled in too.
    return QStringLiteral("%1 \"%2\" shown %3x%4, needs %5x%6")
        .arg(QString::fromLatin1(kind), text, QString::number(shown.width()), QString::number(shown.height()),
             QString::number(hint.width()), QString::number(hint.height()))
        .toStdString();
}

inline bool smaller(QSize shown, QSize hint)
{
    return shown.width() < hint.width() || shown.height() < hint.height();
}

// A header section is cut off when it is shorter than its text asks for; the header itself when it is thinner.
inline void headerCutOff(const QHeaderView& header, std::vector<std::string>& out)
{
    const bool across = header.orientation() == Qt::Horizontal;
    const QSize hint = header.sizeHint();
    if (across ? header.height() < hint.height() : header.width() < hint.width())
        out.push_back(describe("header", QString(), header.size(), hint));
    for (int i = 0; i < header.count(); ++i) {
        if (header.isSectionHidden(i))
            continue;
        const int need = header.sectionSizeHint(i);
        if (header.sectionSize(i) < need) {
            const QString text = header.model()->headerData(i, header.orientation()).toString();
            out.push_back(describe(across ? "column" : "row", text,
                                   across ? QSize(header.sectionSize(i), 0) : QSize(0, header.sectionSize(i)),
                                   across ? QSize(need, 0) : QSize(0, need)));
        }
    }
}

} // namespace cutoff

// One line for each label, edit field, spin box, drop-down, button and header section that `window` shows
// smaller than it asks for. A word-wrapped label needs the height its text takes at its width.
inline std::vector<std::string> cutOff(const QWidget& window)
{
    using namespace cutoff;
    std::vector<std::string> out;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        const auto check = [&](const char* kind, const QString& text, QSize hint) {
            if (smaller(w->size(), hint))
                out.push_back(describe(kind, text, w->size(), hint));
        };
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            check("label", label->text(),
                  label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->sizeHint());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // A spin box's own field is checked as the box.
            if (!qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()))
                check("field", edit->text(), edit->sizeHint());
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            check("spin box", spin->text(), spin->sizeHint());
        } else if (const auto* box = qobject_cast<const QComboBox*>(w)) {
            check("drop-down", box->currentText(), box->sizeHint());
        } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
            check("button", button->text(), button->sizeHint());
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            headerCutOff(*header, out);
        }
    }
    return out;
}
