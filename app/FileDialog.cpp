#include "app/FileDialog.h"

#include "app/cardsets/LightStyle.h"
#include "kit/Style.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// Over the light editor style: the dialog's own background, its file lists and tool buttons, and the menus it
// opens, so that nothing of the dark menu it belongs to shows through. Selections are a pale lilac under dark
// text, which stands out better than white on the lilac of the editor, and a disabled Open still reads as a
// word. %1 radius, %2 and %3 item padding.
constexpr char kDialogStyle[] =
    "QFileDialog{background:#f5f5f5;}"
    "QTreeView,QListView{background:#fff;color:#111;border:1px solid #9a9a9a;outline:0;}"
    "QTreeView,QListView,QComboBox QAbstractItemView,QLineEdit{selection-background-color:rgb(229,204,253);"
    "selection-color:#111;}"
    "QPushButton:disabled{color:#666;}"
    "QToolButton{background:transparent;border:1px solid transparent;border-radius:%1px;}"
    "QToolButton:hover{border:1px solid rgb(168,85,247);}"
    "QMenu{background:#fff;color:#111;border:1px solid #9a9a9a;}"
    "QMenu::item{padding:%2px %3px;}"
    "QMenu::item:selected{background:rgb(229,204,253);color:#111;}"
    "QMenu::item:disabled{color:#666;}";

// Light colours for whatever the style sheet leaves to the palette (scroll bars, splitter, frames), also under
// a dark desktop theme.
QPalette lightPalette(QPalette p)
{
    p.setColor(QPalette::Window, QColor(245, 245, 245));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Button, Qt::white);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(17, 17, 17));
    return p;
}

// Qt sized the dialog's icons and tool buttons for the font it had before the style sheet; they follow the
// unit now. The detail view's columns are as wide as their titles and entries, and the name takes the rest.
void fitParts(QFileDialog& dialog, double u)
{
    const QSize icon(int(16 * u), int(16 * u));
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
        view->setIconSize(icon);
    for (QComboBox* combo : dialog.findChildren<QComboBox*>())
        combo->setIconSize(icon);
    const int side = dialog.findChild<QLineEdit*>()->sizeHint().height();
    for (QToolButton* button : dialog.findChildren<QToolButton*>()) {
        button->setIconSize(icon);
        button->setFixedSize(side, side);
    }
    QHeaderView* header = dialog.findChild<QTreeView*>()->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// The places on the left as wide as their longest name, up to a third of the dialog; the files get the rest.
void fitPlaces(QFileDialog& dialog)
{
    dialog.layout()->activate();
    auto* splitter = dialog.findChild<QSplitter*>();
    auto* places = qobject_cast<QAbstractItemView*>(splitter->widget(0));
    const int total = splitter->width() - splitter->handleWidth();
    const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                       places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
    const int width = std::min(wanted, total / 3);
    splitter->setSizes({width, total - width});
}

// Back to Qt's own column handling, which the dialog keeps in the desktop's shared settings for other programs.
void releaseColumns(QFileDialog& dialog)
{
    QHeaderView* header = dialog.findChild<QTreeView*>()->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
}

} // namespace

QString askFile(QWidget* parent, FileAsk ask, const QString& title, const QString& start, const QString& filter,
                const QString& suffix)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(ask == FileAsk::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setAcceptMode(ask == FileAsk::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(suffix);

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const double u = orvik::U(screen);
    dialog.setPalette(lightPalette(dialog.palette()));
    dialog.setStyleSheet(lightStyle(u) +
                         QString::fromLatin1(kDialogStyle).arg(int(6 * u)).arg(int(4 * u)).arg(int(16 * u)));
    dialog.ensurePolished();
    fitParts(dialog, u);
    // As wide as its rows of labels and fields ask, as high as the unit gives: the file lists take any height.
    QSize size(std::max(int(860 * u), dialog.sizeHint().width()),
               std::max(int(540 * u), dialog.minimumSizeHint().height()));
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size);
    fitPlaces(dialog);

    const bool chosen = dialog.exec() == QDialog::Accepted;
    releaseColumns(dialog);
    return chosen ? dialog.selectedFiles().value(0) : QString();
}
