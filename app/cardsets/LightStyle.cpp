/*
 * Builds the style sheet of the light editor windows by filling pixel sizes into one fixed
 * template. Each size is scaled by s and truncated to whole pixels.
 */
#include "app/cardsets/LightStyle.h"

#include <algorithm>

QString lightStyle(double s)
{
    // Placeholders %3, %4, %5 and %7 recur in several rules; each arg() call fills every
    // occurrence of the lowest-numbered placeholder still left.
    static const char kTemplate[] =
        "QWidget{color:#111;font-family:'Segoe UI';font-size:%1px;}"
        "QLabel#title{font-weight:bold;font-size:%2px;}"
        "QLabel#hint{color:#555;}"
        "QLineEdit,QSpinBox,QDoubleSpinBox,QComboBox{background:#fff;border:1px solid #9a9a9a;border-radius:%3px;"
        "padding:%4px %5px;}"
        "QLineEdit:focus,QSpinBox:focus,QDoubleSpinBox:focus,QComboBox:hover{border:1px solid rgb(168,85,247);}"
        "QSpinBox::up-button,QSpinBox::down-button,QDoubleSpinBox::up-button,QDoubleSpinBox::down-button{"
        "width:0px;border:none;}"
        "QComboBox::drop-down{border:none;width:%6px;}"
        "QComboBox::down-arrow{width:0;height:0;border-left:%7px solid transparent;border-right:%7px solid "
        "transparent;border-top:%8px solid #222;}"
        "QComboBox QAbstractItemView{background:#fff;color:#111;border:1px solid #9a9a9a;outline:0;"
        "selection-background-color:rgb(168,85,247);selection-color:#fff;}"
        "QPushButton{background:#fff;border:1px solid #9a9a9a;border-radius:%3px;padding:%4px %9px;}"
        "QPushButton:hover{border:1px solid rgb(168,85,247);}"
        "QPushButton:checked,QPushButton#primary{background:rgb(168,85,247);border:1px solid rgb(168,85,247);"
        "color:#fff;}"
        "QPushButton:disabled{color:#aaa;border:1px solid #d0d0d0;}"
        "QListWidget,QTableWidget{background:#fff;border:1px solid #9a9a9a;border-radius:%3px;outline:0;"
        "gridline-color:#e2e2e2;}"
        "QListWidget::item{padding:%4px %5px;}"
        "QListWidget::item:selected,QTableWidget::item:selected{background:rgb(168,85,247);color:#fff;}"
        "QHeaderView::section{background:#ececec;border:none;border-bottom:1px solid #c8c8c8;padding:%4px %5px;"
        "font-weight:bold;}";
    // The combo arrow is drawn from borders. %7 is its half width and %8, one pixel more, is its
    // height. The floor of 3 keeps it visible at small scales: s 0.5 gives 3 and 4 instead of 2
    // and 3, and s 1 gives 5 and 6.
    const int arrow = std::max(3, int(5 * s));
    // One placeholder at a time, so that a filled-in number can never be read as a placeholder.
    return QString::fromLatin1(kTemplate)
        .arg(int(15 * s))
        .arg(int(17 * s))
        .arg(int(6 * s))
        .arg(int(3 * s))
        .arg(int(7 * s))
        .arg(int(20 * s))
        .arg(arrow)
        .arg(arrow + 1)
        .arg(int(12 * s));
}
